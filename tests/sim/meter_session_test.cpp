// The application's conversations with the meter over each link, line for line: the connect-time
// handshake, the list screen mirror and the closing sequence, then the polling cycle with its
// error status, harmonics and waveform blocks, and the faults that cycle has to survive.

#include "gpib_protocol.h"
#include "link_clients.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

extern "C" {
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eosmode);
int ibconfig(int ud, int option, int setting);
int ibwrt(int ud, const void *buf, long count);
int ibrd(int ud, void *buf, long count);
int ibonl(int ud, int onl);
int ThreadIbcnt(void);
}

using namespace zem::test;
using namespace std::chrono_literals;

namespace {

enum class Link { Serial, Tcp, Gpib };

std::string linkName(Link link) { return link == Link::Serial ? "serial" : link == Link::Tcp ? "tcp" : "gpib"; }

// One link as the application uses it: a command line out, then a reply line or a block of a
// known size back.
class Session {
public:
    virtual ~Session() = default;
    virtual void send(const std::string &command) = 0;
    // Everything that arrived until `count` bytes were there or the time ran out.
    virtual std::string read(std::size_t count, std::chrono::milliseconds timeout) = 0;
    virtual std::string readLine(std::chrono::milliseconds timeout = 3s) = 0;
};

class StreamSession : public Session {
public:
    StreamSession(LinkClient client, std::string terminator)
        : client_(std::move(client)), terminator_(std::move(terminator))
    {
    }
    bool valid() const { return client_.valid(); }
    void send(const std::string &command) override { EXPECT_TRUE(client_.send(command + terminator_)); }
    std::string read(std::size_t count, std::chrono::milliseconds timeout) override
    {
        std::string all;
        for (const auto &chunk : client_.readChunks(count, timeout))
            all += chunk.bytes;
        return all;
    }
    std::string readLine(std::chrono::milliseconds timeout) override { return client_.readUntil("\n", timeout); }

private:
    LinkClient client_;
    std::string terminator_;
};

class GpibSession : public Session {
public:
    GpibSession() : ud_(ibdev(0, 15, 0, 12 /* 3 s */, 1, 0)) {}
    ~GpibSession() override
    {
        if (ud_ >= 0)
            ibonl(ud_, 0);
    }
    bool valid() const { return ud_ >= 0; }
    void send(const std::string &command) override
    {
        const std::string line = command + "\r\n";
        EXPECT_EQ(ibwrt(ud_, line.data(), static_cast<long>(line.size())), zem::gpib::CMPL) << command;
    }
    // Reads go on until the count is there or a read ends in a time-out (nothing more to come).
    // A short wait uses the driver's 300 ms time-out instead of its 3 s.
    std::string read(std::size_t count, std::chrono::milliseconds timeout) override
    {
        constexpr int IbcTMO = 3, T300ms = 10, T3s = 12;
        const bool shortWait = timeout < 1s;
        if (shortWait)
            ibconfig(ud_, IbcTMO, T300ms);
        std::string all;
        while (all.size() < count) {
            std::string buffer(count - all.size(), '\0');
            const int sta = ibrd(ud_, buffer.data(), static_cast<long>(buffer.size()));
            all += buffer.substr(0, static_cast<std::size_t>(std::max(0, ThreadIbcnt())));
            if ((sta & zem::gpib::ERR) != 0)
                break;
        }
        if (shortWait)
            ibconfig(ud_, IbcTMO, T3s);
        return all;
    }
    std::string readLine(std::chrono::milliseconds) override
    {
        std::string all;
        while (all.empty() || all.back() != '\n') {
            char buffer[1024];
            const int sta = ibrd(ud_, buffer, sizeof buffer);
            all.append(buffer, static_cast<std::size_t>(std::max(0, ThreadIbcnt())));
            if ((sta & zem::gpib::ERR) != 0)
                break;
        }
        return all;
    }

private:
    int ud_;
};

class MeterSession : public ::testing::TestWithParam<Link> {
protected:
    void SetUp() override
    {
        SimOptions o;
        o.tcp = GetParam() == Link::Tcp;
        o.serial = GetParam() == Link::Serial;
        o.gpib = GetParam() == Link::Gpib;
        sim_ = std::make_unique<SimProcess>(o);
        ASSERT_TRUE(sim_->start()) << sim_->lastError();
        switch (GetParam()) {
        case Link::Tcp: {
            // The application's write-line adds its own CR LF after the command's.
            auto s = std::make_unique<StreamSession>(connectTcp(sim_->tcpPort()), "\r\n\r\n");
            ASSERT_TRUE(s->valid());
            session_ = std::move(s);
            break;
        }
        case Link::Serial: {
            auto s = std::make_unique<StreamSession>(openSerial(sim_->comPortLink().string(), B115200), "\r\n");
            ASSERT_TRUE(s->valid());
            session_ = std::move(s);
            break;
        }
        case Link::Gpib: {
            sim_->exportGpibEnvironment();
            auto s = std::make_unique<GpibSession>();
            ASSERT_TRUE(s->valid());
            session_ = std::move(s);
            break;
        }
        }
    }

    void TearDown() override
    {
        session_.reset();
        ::unsetenv("ZEM_SIM_GPIB");
        if (sim_) {
            sim_->stop();
            EXPECT_TRUE(sim_->exitedCleanly()) << sim_->output();
        }
    }

    // Sends the command; when a reply is expected, returns it without its CR LF (which must be
    // there).
    std::string ask(const std::string &command)
    {
        session_->send(command);
        const std::string reply = session_->readLine();
        EXPECT_GE(reply.size(), 2u) << command;
        if (reply.size() < 2)
            return reply;
        EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n") << command;
        return reply.substr(0, reply.size() - 2);
    }

    std::string link() const { return linkName(GetParam()); }

    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<Session> session_;
};

std::size_t countOf(const std::string &text, char c) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), c)); }

// The application's slot table for its start-up list: the listed functions, the ones it always
// needs, and 19 to 28, in code order.
const char *slotCodes[] = {"U",    "I",    "P",  "S",   "Q",   "LAMB", "FU",  "FI",   "UTHD", "ITHD",
                           "TIME", "WH",   "WHP", "WHM", "AH", "AHP",  "AHM", "URAN", "IRAN", "WARN"};
const std::string slotHeaders = "Urms,Irms,P,S,Q,PF,fU,fI,Uthd,Ithd,Time,WP,WP+,WP-,q,q+,q-,URange,IRange,WARN";

TEST_P(MeterSession, HandshakeListMirrorAndClosingAsTheApplicationSendsThem)
{
    // Commands without a reply are followed by nothing: a stray reply would show up as the
    // answer to the next query.
    struct Step {
        std::string command;
        std::optional<std::string> reply; // nullopt: no reply; "*" plus a check below
    };
    std::vector<Step> steps{
        {":INTEGRATE:STOP", {}},
        {":INTEGRATE:RESET", {}},
        {"*CLS", {}},
        {"*IDN?", "VALMORA,ZEM-4410,A1234567,V1.06"},
        {":COMMUNICATE:HEADER 0", {}},
        {":COMMUNICATE:VERBOSE 0", {}},
        {":SYSTem:FIRMware:DATE?", "20190801"},
        {":DISPlAY:PAGE MEAS", {}},
        {":MEASURE:MHOLD OFF", {}},
        {":HOLD OFF", {}},
        {":INTEGRATE:STOP", {}},
        {":INTEGRATE:RESET", {}},
        {":RECALL:FRAM?", "*setup"},
        {":NUMERIC:NUMBER 20", {}},
        {":NUMERIC:NUMBER?", "20"},
    };
    for (int k = 1; k <= 20; ++k)
        steps.push_back({":NUMERIC:ITEM" + std::to_string(k) + " " + slotCodes[k - 1], {}});
    steps.insert(steps.end(), {
                                  {":NUMERIC:HEADER?", slotHeaders},
                                  {":CAL:RECORD?", "*calibration"},
                                  {":RECALL:WARN?", "0000"},
                                  {":DISPLAY:ITEM3 UTHD", {}},
                                  {":DISPLAY:ITEM3?", "UTHD"},
                                  {":DISPlAY:PAGE?", "MEAS"},
                                  {":STATUS:ERROR?", "No Error"},
                                  {":MEASURE:MHOLD OFF", {}},
                                  {":INTEGRATE:STOP", {}},
                                  {":INTEGRATE:RESET", {}},
                                  {"*CLS", {}},
                                  {":COMMunicate:REMote 0FF", {}},
                              });

    std::vector<std::string> sent;
    for (const Step &step : steps) {
        sent.push_back(step.command);
        if (!step.reply) {
            session_->send(step.command);
            continue;
        }
        const std::string reply = ask(step.command);
        if (*step.reply == "*setup") {
            ASSERT_EQ(reply.size(), 597u) << reply;
            EXPECT_EQ(reply.find_first_not_of("0123456789"), std::string::npos) << reply;
            EXPECT_EQ(reply.substr(3 * 72, 3), "002") << "measure mode AC";
        } else if (*step.reply == "*calibration") {
            EXPECT_EQ(countOf(reply, ','), 53u) << reply;
            EXPECT_EQ(reply.find_first_not_of("0123456789.,"), std::string::npos) << reply;
        } else {
            EXPECT_EQ(reply, *step.reply) << step.command;
        }
    }
    // Nothing is left over after the closing commands.
    EXPECT_EQ(session_->read(1, 300ms), "");
    ASSERT_TRUE(sim_->waitForReceived(":COMMunicate:REMote 0FF", 3s));
    EXPECT_EQ(sim_->received(link()), sent);
}

TEST_P(MeterSession, PollingCycleRepliesAndTheFaultsItHasToSurvive)
{
    session_->send(":NUMERIC:NUMBER 20");
    for (int k = 1; k <= 20; ++k)
        session_->send(":NUMERIC:ITEM" + std::to_string(k) + " " + slotCodes[k - 1]);
    ASSERT_EQ(ask(":NUMERIC:HEADER?"), slotHeaders);

    const std::string values = ask(":NUMERIC:VALUE?");
    EXPECT_EQ(countOf(values, ','), 19u) << values;
    EXPECT_EQ(values.substr(values.size() - 4), "0000") << values;
    EXPECT_EQ(ask(":STATUS:ERROR?"), "No Error");
    const std::string harmonics = ask(":RECALL:THD:ALL?");
    EXPECT_EQ(countOf(harmonics, ','), 25u) << harmonics;
    EXPECT_EQ(harmonics.substr(0, 3), "V_S");
    EXPECT_EQ(harmonics.substr(harmonics.size() - 3), "A_E");

    // Waveform blocks: raw words on RS232 (one block) and on LAN (two), hexadecimal text on GPIB.
    struct Block {
        const char *query;
        std::size_t length;
    };
    std::vector<Block> blocks;
    if (GetParam() == Link::Serial)
        blocks = {{":RECALL:PROCESSOR:AD:ALL?", 1938}, {":RECALL:PROCESSOR:AD:VOLTAGE?", 970},
                  {":RECALL:PROCESSOR:AD:CURRENT?", 970}};
    else if (GetParam() == Link::Tcp)
        blocks = {{":RECALL:PROCESSOR:AD:VOLTAGE?", 970}, {":RECALL:PROCESSOR:AD:CURRENT?", 970}};
    else
        blocks = {{":RECALL:PROCESSOR:AD:VOLTAGE?", 1932}, {":RECALL:PROCESSOR:AD:CURRENT?", 1932}};
    for (const Block &b : blocks) {
        session_->send(b.query);
        const std::string block = session_->read(b.length, 5s);
        ASSERT_EQ(block.size(), b.length) << b.query;
        EXPECT_EQ(block.substr(block.size() - 2), "\r\n") << b.query;
        EXPECT_EQ(session_->read(1, 200ms), "") << b.query << ": nothing after the block";
        EXPECT_EQ(ask(":STATUS:ERROR?"), "No Error");
    }

    // One numeric reply a field short, one error status, one reply cut into pieces; then the
    // meter answers as before.
    ASSERT_TRUE(sim_->control("fields=-1@:NUMERIC:VALUE?#1"));
    ASSERT_TRUE(sim_->control("status=-221 Settings conflict#1"));
    ASSERT_TRUE(sim_->control("split=4,gap=40@:NUMERIC:VALUE?#1"));
    EXPECT_EQ(countOf(ask(":NUMERIC:VALUE?"), ','), 18u);
    EXPECT_EQ(ask(":STATUS:ERROR?"), "-221 Settings conflict");
    EXPECT_EQ(ask(":STATUS:ERROR?"), "No Error");
    EXPECT_EQ(countOf(ask(":NUMERIC:VALUE?"), ','), 19u);
    EXPECT_EQ(countOf(ask(":NUMERIC:VALUE?"), ','), 19u);
    EXPECT_TRUE(sim_->waitForLog(link(), '!', "fault fields=-1@:NUMERIC:VALUE?#1 on :NUMERIC:VALUE?", 2s));

    // Records of the wrong size for the handshake's refusal paths.
    ASSERT_TRUE(sim_->control("length=-1@:RECALL:FRAM?#1"));
    ASSERT_TRUE(sim_->control("length=+1@:RECALL:FRAM?#1"));
    ASSERT_TRUE(sim_->control("fields=-1@:CAL:RECORD?#1"));
    EXPECT_EQ(ask(":RECALL:FRAM?").size(), 596u);
    EXPECT_EQ(ask(":RECALL:FRAM?").size(), 598u);
    EXPECT_EQ(ask(":RECALL:FRAM?").size(), 597u);
    EXPECT_EQ(countOf(ask(":CAL:RECORD?"), ','), 52u);
    EXPECT_EQ(countOf(ask(":CAL:RECORD?"), ','), 53u);
}

INSTANTIATE_TEST_SUITE_P(Links, MeterSession, ::testing::Values(Link::Serial, Link::Tcp, Link::Gpib),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
