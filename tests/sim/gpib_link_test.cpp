// zem-sim over GPIB through the test libgpib.so.0, called exactly as the application calls the
// driver.

#include "gpib_protocol.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

extern "C" {
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eosmode);
int ibclr(int ud);
int ibconfig(int ud, int option, int setting);
int ibwrt(int ud, const void *buf, long count);
int ibrd(int ud, void *buf, long count);
int ibloc(int ud);
int ibonl(int ud, int onl);
int ThreadIbsta(void);
int ThreadIberr(void);
int ThreadIbcnt(void);
}

using namespace zem::gpib;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string idnReply = "VALMORA,ZEM-4410,A1234567,V1.06\r\n";
// Timeout codes and ibconfig option numbers as the driver calls take them; the timeout test shows
// that 18 is refused as a timeout.
constexpr int T300ms = 10, T1s = 11, T3s = 12;
constexpr int IbcTMO = 3, IbcEOT = 4;

// A record of one ibrd call: the status it returned, iberr, ibcnt and the bytes it read.
struct Read {
    int sta;
    int err;
    int cnt;
    std::string data;
};

// iberr and ibcnt are read straight after the call on the same thread, because the tests show
// these words belong to the calling thread; the data is cut to ibcnt, with a negative count
// treated as zero.
Read readFrom(int ud, long count = 512)
{
    std::string buffer(static_cast<std::size_t>(count), '\0');
    const int sta = ibrd(ud, buffer.data(), count);
    Read r{sta, ThreadIberr(), ThreadIbcnt(), {}};
    EXPECT_EQ(ThreadIbsta(), sta);
    r.data = buffer.substr(0, static_cast<std::size_t>(std::max(0, r.cnt)));
    return r;
}

// Sends exactly the bytes of the text, with no terminator added, so each test chooses whether a
// newline ends the command.
int writeTo(int ud, const std::string &text) { return ibwrt(ud, text.data(), static_cast<long>(text.size())); }

class GpibLink : public ::testing::Test {
protected:
    // The simulator listens only on GPIB, at the given primary address, and exportGpibEnvironment
    // lets ibdev find it; TearDown removes ZEM_SIM_GPIB again.
    void startSim(std::vector<std::string> faults = {}, int address = 15)
    {
        SimOptions o;
        o.tcp = false;
        o.gpib = true;
        o.gpibAddress = address;
        o.faults = std::move(faults);
        sim_ = std::make_unique<SimProcess>(o);
        ASSERT_TRUE(sim_->start()) << sim_->lastError();
        sim_->exportGpibEnvironment();
    }

    int open(int pad = 15, int timo = T3s)
    {
        // Board 0, no secondary address, EOI sent with the last byte and no EOS mode; any
        // descriptor it gets is recorded so TearDown takes it offline.
        const int ud = ibdev(0, pad, 0, timo, 1, 0);
        if (ud >= 0)
            uds_.push_back(ud);
        return ud;
    }

    void TearDown() override
    {
        // Descriptors go offline before the simulator stops, and the variable is cleared so the
        // next test cannot reach a stale socket.
        for (int ud : uds_)
            ibonl(ud, 0);
        ::unsetenv("ZEM_SIM_GPIB");
        if (sim_) {
            sim_->stop();
            EXPECT_TRUE(sim_->exitedCleanly()) << sim_->output();
        }
    }

    std::unique_ptr<SimProcess> sim_;
    std::vector<int> uds_;
};

TEST_F(GpibLink, IdentityExchangeWithEndOnTheLastByte)
{
    startSim();
    const int ud = open();
    ASSERT_GE(ud, 0);
    EXPECT_EQ(ThreadIbsta(), CMPL);
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    // ibcnt counts the six bytes written, newline included.
    EXPECT_EQ(ThreadIbcnt(), 6);
    const Read r = readFrom(ud);
    EXPECT_EQ(r.sta, END | CMPL);
    EXPECT_EQ(r.cnt, static_cast<int>(idnReply.size()));
    EXPECT_EQ(r.data, idnReply);
    // The simulator logs the command without its newline and the reply without its CR LF.
    EXPECT_EQ(sim_->received("gpib"), std::vector<std::string>{"*IDN?"});
    EXPECT_EQ(sim_->sent("gpib"), std::vector<std::string>{"VALMORA,ZEM-4410,A1234567,V1.06"});
}

TEST_F(GpibLink, EoiEndsACommandWithoutNewlineOnlyWhenSent)
{
    startSim();
    const int ud = open(15, T300ms);
    ASSERT_GE(ud, 0);
    // With EOI on the last byte, a command without a newline still ends and gets a reply.
    EXPECT_EQ(writeTo(ud, ":SYST:FIRM:DATE?"), CMPL);
    EXPECT_EQ(readFrom(ud).data, "20190801\r\n");

    // With EOT turned off no EOI goes out, so *IDN? stays unfinished and the read times out with
    // EABO.
    ASSERT_EQ(ibconfig(ud, IbcEOT, 0), CMPL);
    EXPECT_EQ(writeTo(ud, "*IDN?"), CMPL);
    const Read none = readFrom(ud);
    EXPECT_EQ(none.sta, ERR | TIMO);
    EXPECT_EQ(none.err, EABO);
    // The rest of the line completes the command.
    EXPECT_EQ(writeTo(ud, "\n"), CMPL);
    EXPECT_EQ(readFrom(ud).data, idnReply);
}

TEST_F(GpibLink, ReadStopsAtTheCountAndContinuesWithTheRest)
{
    startSim();
    const int ud = open();
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    // The read stops at seven bytes without END, since more of the reply is waiting; the next read
    // returns the rest with END.
    const Read first = readFrom(ud, 7);
    EXPECT_EQ(first.sta, CMPL);
    EXPECT_EQ(first.data, "VALMORA");
    const Read rest = readFrom(ud);
    EXPECT_EQ(rest.sta, END | CMPL);
    EXPECT_EQ(first.data + rest.data, idnReply);
}

TEST_F(GpibLink, ReadWithNothingToSayTimesOutAfterTheDeviceTimeout)
{
    startSim();
    const int ud = open(15, T1s);
    // The timeout set by ibconfig replaces the one given to ibdev, so the read gives up in about
    // 300 ms rather than a second; the bounds allow for scheduling.
    ASSERT_EQ(ibconfig(ud, IbcTMO, T300ms), CMPL);
    const auto begun = Clock::now();
    const Read r = readFrom(ud);
    const auto took = Clock::now() - begun;
    EXPECT_EQ(r.sta, ERR | TIMO);
    EXPECT_EQ(r.err, EABO);
    EXPECT_EQ(r.cnt, 0);
    EXPECT_GE(took, 250ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(ibconfig(ud, IbcTMO, 18), ERR);
    EXPECT_EQ(ThreadIberr(), EARG);
}

TEST_F(GpibLink, SplitReplyIsReadPieceByPieceWhenTheTimeoutFallsBetween)
{
    startSim({"split=2,gap=800@*IDN?"});
    const int ud = open(15, T300ms);
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    const Read first = readFrom(ud);
    EXPECT_EQ(first.sta, ERR | TIMO);
    EXPECT_EQ(first.err, EABO);
    // The 800 ms gap is longer than the 300 ms timeout, so the read returns only the first piece:
    // (33 + 1) / 2 = 17 bytes of the 33-byte reply.
    EXPECT_EQ(first.data, idnReply.substr(0, (idnReply.size() + 1) / 2));

    // With a longer timeout the second piece arrives, carrying END.
    ASSERT_EQ(ibconfig(ud, IbcTMO, T3s), CMPL);
    const Read second = readFrom(ud);
    EXPECT_EQ(second.sta, END | CMPL);
    EXPECT_EQ(first.data + second.data, idnReply);
}

TEST_F(GpibLink, SilentMeterLetsTheReadTimeOut)
{
    // Only the first *IDN? is ignored, so the second one is answered.
    startSim({"silence@*IDN?#1"});
    const int ud = open(15, T300ms);
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    const Read r = readFrom(ud);
    EXPECT_EQ(r.sta, ERR | TIMO);
    EXPECT_EQ(r.err, EABO);
    EXPECT_EQ(r.cnt, 0);
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    EXPECT_EQ(readFrom(ud).data, idnReply);
}

TEST_F(GpibLink, IblocReturnsCmplUnlessTheFaultSaysOtherwise)
{
    startSim();
    const int ud = open();
    // 0x100 is the status ibloc returns with no fault set; the injected status has no count, so it
    // stays until clear.
    EXPECT_EQ(ibloc(ud), 0x100);
    ASSERT_TRUE(sim_->control("ibloc=0x2100"));
    EXPECT_EQ(ibloc(ud), 0x2100);
    EXPECT_EQ(ThreadIbsta(), 0x2100);
    EXPECT_EQ(ibloc(ud), 0x2100);
    ASSERT_TRUE(sim_->control("clear"));
    EXPECT_EQ(ibloc(ud), 0x100);
}

struct CallFailure {
    const char *call;
    int error;
};

TEST_F(GpibLink, EachCallFailsOnceWithTheInjectedError)
{
    startSim();
    // Each call is paired with the iberr value it is made to fail with once.
    const CallFailure cases[] = {{"ibdev", EDVR}, {"ibclr", EBUS}, {"ibwrt", ENOL}, {"ibrd", EABO}, {"ibloc", ECIC}};
    const int ud = open();
    ASSERT_GE(ud, 0);
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    ASSERT_EQ(readFrom(ud).data, idnReply);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        // The error is given as a number with #1, so the call fails on attempt 0 and succeeds on
        // attempt 1.
        ASSERT_TRUE(sim_->control("gpib-fail=" + std::string(c.call) + ":" + std::to_string(c.error) + "#1"));
        const std::string call = c.call;
        if (call == "ibrd") {
            // Something to read once the failure has been used up.
            ASSERT_EQ(ibclr(ud), CMPL);
            ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            int sta = 0;
            if (call == "ibdev") {
                const int fresh = open();
                EXPECT_EQ(fresh < 0, attempt == 0);
                sta = ThreadIbsta();
            } else if (call == "ibclr") {
                sta = ibclr(ud);
            } else if (call == "ibwrt") {
                sta = writeTo(ud, "*IDN?\n");
            } else if (call == "ibrd") {
                sta = readFrom(ud).sta;
            } else {
                sta = ibloc(ud);
            }
            if (attempt == 0) {
                EXPECT_NE(sta & ERR, 0);
                EXPECT_EQ(ThreadIberr(), c.error);
                // TIMO is set along with ERR only when the injected error is EABO.
                EXPECT_EQ(sta & TIMO, c.error == EABO ? TIMO : 0);
            } else {
                EXPECT_EQ(sta & ERR, 0) << "the fault was to act once";
            }
        }
    }
}

TEST_F(GpibLink, DeviceClearDiscardsTheUnreadReply)
{
    // The 200 ms delay keeps the identity reply on its way while the date reply is already waiting
    // when ibclr runs.
    startSim({"delay=200@*IDN?"});
    const int ud = open(15, T300ms);
    ASSERT_EQ(writeTo(ud, ":SYST:FIRM:DATE?\n"), CMPL);
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    ASSERT_TRUE(sim_->waitForReceived("*IDN?", 2s));
    EXPECT_EQ(ibclr(ud), CMPL);
    // Neither the reply already waiting nor the one still on its way comes out.
    const Read r = readFrom(ud);
    EXPECT_EQ(r.sta, ERR | TIMO);
    EXPECT_EQ(r.cnt, 0);
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    EXPECT_EQ(readFrom(ud).data, idnReply);
}

TEST_F(GpibLink, OtherAddressGetsADescriptorButNoListener)
{
    startSim({}, 22);
    const int ud = open(15);
    ASSERT_GE(ud, 0);
    // A descriptor opens for address 15 even though the simulator is on 22, but writing to it
    // fails with ENOL because nothing listens there.
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), ERR);
    EXPECT_EQ(ThreadIberr(), ENOL);
    EXPECT_EQ(readFrom(ud).err, ENOL);
    const int right = open(22);
    EXPECT_EQ(writeTo(right, "*IDN?\n"), CMPL);
    EXPECT_EQ(readFrom(right).data, idnReply);
}

TEST_F(GpibLink, NoSimulatorMeansNoDriver)
{
    ::unsetenv("ZEM_SIM_GPIB");
    // Without the variable, and with a socket path that does not exist, ibdev returns -1 with
    // EDVR; a descriptor that was never opened fails the same way.
    EXPECT_EQ(ibdev(0, 15, 0, T3s, 1, 0), -1);
    EXPECT_EQ(ThreadIbsta() & ERR, ERR);
    EXPECT_EQ(ThreadIberr(), EDVR);

    ::setenv("ZEM_SIM_GPIB", "/nonexistent/zem-sim-gpib.sock", 1);
    EXPECT_EQ(ibdev(0, 15, 0, T3s, 1, 0), -1);
    EXPECT_EQ(ThreadIberr(), EDVR);

    EXPECT_EQ(ibwrt(12345, "x", 1), ERR);
    EXPECT_EQ(ThreadIberr(), EDVR);
}

TEST_F(GpibLink, PulledDeviceFailsEveryCallWithEnolUntilReplugged)
{
    // The close on the first reply stands for a pulled device: the read, the later writes and even
    // a new descriptor fail with ENOL until the replug control.
    startSim({"close@*IDN?#1"});
    const int ud = open();
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    EXPECT_EQ(readFrom(ud).err, ENOL);
    EXPECT_EQ(writeTo(ud, ":SYST:FIRM:DATE?\n"), ERR);
    EXPECT_EQ(ThreadIberr(), ENOL);

    const int reopened = open();
    ASSERT_GE(reopened, 0);
    EXPECT_EQ(writeTo(reopened, "*IDN?\n"), ERR);
    EXPECT_EQ(ThreadIberr(), ENOL);

    ASSERT_TRUE(sim_->control("replug"));
    const int replugged = open();
    EXPECT_EQ(writeTo(replugged, "*IDN?\n"), CMPL);
    EXPECT_EQ(readFrom(replugged).data, idnReply);
}

TEST_F(GpibLink, StoppedSimulatorFailsCallsWithEnol)
{
    startSim();
    const int ud = open();
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    // Stopping the simulator after the write leaves the reply unread, so the read fails with ERR
    // and ENOL.
    sim_->stop();
    const Read r = readFrom(ud);
    EXPECT_EQ(r.sta & ERR, ERR);
    EXPECT_EQ(r.err, ENOL);
}

TEST_F(GpibLink, StatusWordsBelongToTheCallingThread)
{
    // The 300 ms delay keeps the reader thread waiting while this thread makes its failing ibloc
    // call.
    startSim({"delay=300@*IDN?"});
    const int ud = open();
    ASSERT_EQ(writeTo(ud, "*IDN?\n"), CMPL);
    Read background{};
    std::thread reader([&] { background = readFrom(ud); });
    // While the reader waits, this thread fails a call of its own.
    EXPECT_EQ(ibloc(9999), ERR);
    reader.join();
    EXPECT_EQ(background.sta, END | CMPL);
    EXPECT_EQ(background.data, idnReply);
    // After the join this thread still sees its own failure, while the reader recorded END with
    // CMPL.
    EXPECT_EQ(ThreadIbsta(), ERR);
    EXPECT_EQ(ThreadIberr(), EDVR);
}

TEST_F(GpibLink, OfflineReleasesTheDescriptor)
{
    startSim();
    // ibdev is called directly so the descriptor is not put in uds_, and TearDown does not take it
    // offline a second time.
    const int ud = ibdev(0, 15, 0, T3s, 1, 0);
    ASSERT_GE(ud, 0);
    EXPECT_EQ(ibonl(ud, 0), CMPL);
    EXPECT_EQ(writeTo(ud, "*IDN?\n"), ERR);
    EXPECT_EQ(ThreadIberr(), EDVR);
}

} // namespace
