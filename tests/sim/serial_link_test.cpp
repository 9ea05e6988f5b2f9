// zem-sim over the serial link: the application opens DATA_ROOT/ports/COMn, a pseudo-terminal
// behind it.

#include "link_clients.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace zem::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Starts the simulator as a separate process with only its serial side on, and talks to it through
// the COM link, a symbolic link in the data folder that points at the pseudo-terminal the
// simulator opened. The fixture owns at most one SimProcess per test. TearDown stops it and
// requires a clean exit, printing its output otherwise. Each test opens the link at a chosen baud
// rate, sends lines ending in CR LF and checks what comes back, the simulator's own per-link logs,
// the link itself or the timing of reads, with faults passed as option strings tied to a command.
const std::string idnReply = "VALMORA,ZEM-4410,A1234567,V1.06\r\n";

// Turns the TCP side off so every exchange goes over the pseudo-terminal; faults defaults to none.
SimOptions serialOnly(std::vector<std::string> faults = {})
{
    SimOptions o;
    o.tcp = false;
    o.serial = true;
    o.comPort = "COM4";
    o.faults = std::move(faults);
    return o;
}

class SerialLink : public ::testing::Test {
protected:
    // Made but not started, for tests that prepare the data folder first.
    SimProcess &makeSim(SimOptions options)
    {
        sim_ = std::make_unique<SimProcess>(std::move(options));
        return *sim_;
    }

    SimProcess &startSim(SimOptions options)
    {
        // A failed start is only a non-fatal expectation here, so each caller still asserts
        // running() before using the process.
        makeSim(std::move(options));
        EXPECT_TRUE(sim_->start()) << sim_->lastError();
        return *sim_;
    }

    void TearDown() override
    {
        if (sim_) {
            sim_->stop();
            EXPECT_TRUE(sim_->exitedCleanly()) << sim_->output();
        }
    }

    std::unique_ptr<SimProcess> sim_;
};

// Processor time the process has used so far (user + system), from /proc/PID/stat.
std::chrono::milliseconds cpuTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name sits in parentheses and may itself hold spaces or ')', so the last ')' is
    // searched and two characters, the ')' and the space after it, are skipped, leaving the state
    // field first.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    // After the command name: state is field 3, utime 14 and stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stol(field);
    // Clock ticks become milliseconds through the kernel's tick rate, e.g. 37 ticks at 100 per
    // second give 370 ms.
    return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::string ask(LinkClient &port, const std::string &command, std::chrono::milliseconds timeout = 2s)
{
    // Appends the CR LF terminator and returns what arrives up to the first newline; the silence
    // test relies on this being empty when nothing arrives within the timeout.
    EXPECT_TRUE(port.send(command + "\r\n"));
    return port.readUntil("\n", timeout);
}

TEST_F(SerialLink, ComLinkLeadsToThePtyAndAnswersIdentity)
{
    SimProcess &sim = startSim(serialOnly());
    ASSERT_TRUE(sim.running());
    // The link must be a symbolic link whose target is exactly the pty path, and rfind at position
    // 0 tests only that the path starts with /dev/pts/.
    ASSERT_TRUE(fs::is_symlink(sim.comPortLink()));
    EXPECT_EQ(fs::read_symlink(sim.comPortLink()).string(), sim.ptyPath());
    EXPECT_EQ(sim.ptyPath().rfind("/dev/pts/", 0), 0u);

    LinkClient port = openSerial(sim.comPortLink().string(), B115200);
    ASSERT_TRUE(port.valid());
    EXPECT_EQ(ask(port, "*IDN?"), idnReply);
    // The simulator logs lines per link without their CR LF terminator.
    EXPECT_EQ(sim.received("serial"), std::vector<std::string>{"*IDN?"});
    EXPECT_EQ(sim.sent("serial"), std::vector<std::string>{"VALMORA,ZEM-4410,A1234567,V1.06"});
}

TEST_F(SerialLink, PortSurvivesTheApplicationClosingAndReopeningIt)
{
    SimProcess &sim = startSim(serialOnly());
    ASSERT_TRUE(sim.running());
    // Each round's LinkClient is destroyed at the end of the iteration, closing the port, so every
    // later round reopens a port the simulator has seen closed.
    for (int round = 0; round < 3; ++round) {
        LinkClient port = openSerial(sim.comPortLink().string(), B115200);
        ASSERT_TRUE(port.valid()) << round;
        EXPECT_EQ(ask(port, ":SYST:FIRM:DATE?"), "20190801\r\n") << round;
    }
}

TEST_F(SerialLink, SimulatorIdlesWhileTheApplicationHasThePortClosed)
{
    SimProcess &sim = startSim(serialOnly());
    ASSERT_TRUE(sim.running());
    {
        LinkClient port = openSerial(sim.comPortLink().string(), B115200);
        EXPECT_EQ(ask(port, "*IDN?"), idnReply);
    }
    // Half a second with the port closed must cost next to no processor time; a simulator that
    // spins on the hung-up pty crosses the limit early.
    const auto before = cpuTime(sim.pid());
    const auto deadline = Clock::now() + 500ms;
    auto used = 0ms;
    // Polls every 20 ms and stops as soon as 100 ms of processor time is used, so a spinning
    // simulator fails without waiting out the full half second.
    while (Clock::now() < deadline && used < 100ms) {
        std::this_thread::sleep_for(20ms);
        used = cpuTime(sim.pid()) - before;
    }
    EXPECT_LT(used, 100ms) << "zem-sim spins while the port is closed";
}

TEST_F(SerialLink, OutputIsPacedAtTheBaudRateTheApplicationSet)
{
    // 200 characters at 9600 baud, ten bits each, take about 208 ms on a real line.
    const std::string longIdentity = "VALMORA,ZEM-4410,A1234567," + std::string(174, 'V');
    SimOptions o = serialOnly();
    o.idn = longIdentity;
    SimProcess &sim = startSim(o);
    ASSERT_TRUE(sim.running());
    LinkClient port = openSerial(sim.comPortLink().string(), B9600);
    ASSERT_TRUE(port.valid());
    ASSERT_TRUE(port.send("*IDN?\r\n"));
    // At 9600 baud and ten bits a character, the 202 bytes with CR LF should take about 210 ms;
    // each read is timestamped so the spread can be checked.
    const auto chunks = port.readChunks(longIdentity.size() + 2, 5s);
    ASSERT_FALSE(chunks.empty());
    std::string all;
    for (const auto &c : chunks)
        all += c.bytes;
    EXPECT_EQ(all, longIdentity + "\r\n");
    // Measured from the first read to the last, so the wait before the first byte, including the
    // command's turnaround, stays out of the span.
    const auto span = chunks.back().at - chunks.front().at;
    EXPECT_GE(span, 150ms);
    EXPECT_LE(span, 350ms) << "slower than the line would be";
}

TEST_F(SerialLink, SplitReplyArrivesInPieces)
{
    // The fault is tied to *IDN?; the test expects the reply in at least two reads with a pause of
    // 150 ms or more between some pair of them.
    SimProcess &sim = startSim(serialOnly({"split=2,gap=200@*IDN?"}));
    ASSERT_TRUE(sim.running());
    LinkClient port = openSerial(sim.comPortLink().string(), B115200);
    ASSERT_TRUE(port.send("*IDN?\r\n"));
    const auto chunks = port.readChunks(idnReply.size(), 3s);
    std::string all;
    for (const auto &c : chunks)
        all += c.bytes;
    EXPECT_EQ(all, idnReply);
    ASSERT_GE(chunks.size(), 2u);
    // Pacing may hand a piece over in several reads; the gap shows between the two halves.
    Clock::duration longest{};
    for (std::size_t i = 1; i < chunks.size(); ++i)
        longest = std::max(longest, chunks[i].at - chunks[i - 1].at);
    EXPECT_GE(longest, 150ms);
}

TEST_F(SerialLink, CloseFaultPullsTheDeviceAndReplugBringsItBack)
{
    SimProcess &sim = startSim(serialOnly({"close@*IDN?#1"}));
    ASSERT_TRUE(sim.running());
    LinkClient port = openSerial(sim.comPortLink().string(), B115200);
    ASSERT_TRUE(port.send("*IDN?\r\n"));
    EXPECT_TRUE(port.waitClosed(2s));
    // symlink_status looks at the link itself rather than its target, so a link left dangling
    // would still count as existing and fail this check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.comPortLink())));
    EXPECT_FALSE(openSerial(sim.comPortLink().string(), B115200).valid());

    // The replug control must bring the link back before the port is opened again.
    ASSERT_TRUE(sim.control("replug"));
    ASSERT_TRUE(fs::is_symlink(sim.comPortLink()));
    LinkClient again = openSerial(sim.comPortLink().string(), B115200);
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(ask(again, "*IDN?"), idnReply);
}

TEST_F(SerialLink, SilenceGivesNoReply)
{
    SimProcess &sim = startSim(serialOnly({"silence@*IDN?"}));
    ASSERT_TRUE(sim.running());
    LinkClient port = openSerial(sim.comPortLink().string(), B115200);
    // The short timeout keeps the test quick; the next query shows that a silenced command leaves
    // the link able to answer.
    EXPECT_EQ(ask(port, "*IDN?", 400ms), "");
    EXPECT_EQ(ask(port, ":SYST:FIRM:DATE?"), "20190801\r\n");
}

TEST_F(SerialLink, StaleLinkIsReplacedAndTheLinkGoesWithTheSimulator)
{
    SimProcess &sim = makeSim(serialOnly());
    // Plants a dangling link to a nonexistent pty before start; start must point the link at its
    // own pty and stop must remove it.
    fs::create_directories(sim.comPortLink().parent_path());
    fs::create_symlink("/dev/pts/no-such-pty", sim.comPortLink());

    ASSERT_TRUE(sim.start()) << sim.lastError();
    EXPECT_EQ(fs::read_symlink(sim.comPortLink()).string(), sim.ptyPath());
    sim.stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(sim.comPortLink())));
}

TEST_F(SerialLink, ErrorsQueuedOnOneLinkAreReadOnAnother)
{
    SimOptions o = serialOnly();
    o.tcp = true;
    SimProcess &sim = startSim(o);
    ASSERT_TRUE(sim.running());
    LinkClient lan = connectTcp(sim.tcpPort());
    ASSERT_TRUE(lan.send("BOGUS?\r\n"));
    // Waiting until the simulator has logged the TCP line keeps the serial error query from
    // overtaking it; reading the error on the serial link shows the error queue is shared between
    // links.
    ASSERT_TRUE(sim.waitForReceived("BOGUS?", 2s));
    LinkClient port = openSerial(sim.comPortLink().string(), B115200);
    EXPECT_EQ(ask(port, ":STATUS:ERROR?"), "-113,\"Undefined header\"\r\n");
}

} // namespace
