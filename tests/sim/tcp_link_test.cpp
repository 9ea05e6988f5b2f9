// zem-sim over the LAN link, driven as the application drives it: raw TCP, commands ended with
// CR LF CR LF.

#include "link_clients.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zem::test;
using namespace std::chrono_literals;

namespace {

// The identity reply as it comes off the wire, CR LF included. Tests compare whole replies with it
// and read the split reply by its length.
const std::string idnReply = "VALMORA,ZEM-4410,A1234567,V1.06\r\n";

// Each test starts its own simulator. TearDown then requires an exit with status 0, so a crash or
// sanitizer report fails the test that caused it.
class TcpLink : public ::testing::Test {
protected:
    // ASSERT in a helper returns only from the helper, so after a failed start the test body still
    // runs and fails on its own checks.
    void startSim(SimOptions options = {})
    {
        sim_ = std::make_unique<SimProcess>(std::move(options));
        ASSERT_TRUE(sim_->start()) << sim_->lastError();
        client_ = connectTcp(sim_->tcpPort());
        ASSERT_TRUE(client_.valid());
    }

    // Ends each command with CR LF CR LF, as the application does, so the wire log also holds an
    // empty received line per command. Only the first reply line is read, and the silence tests
    // expect "" when none comes within the timeout.
    std::string ask(const std::string &command, std::chrono::milliseconds timeout = 2s)
    {
        EXPECT_TRUE(client_.send(command + "\r\n\r\n"));
        return client_.readUntil("\n", timeout);
    }

    void TearDown() override
    {
        client_.close();
        if (sim_) {
            sim_->stop();
            EXPECT_TRUE(sim_->exitedCleanly()) << sim_->output();
        }
    }

    std::unique_ptr<SimProcess> sim_;
    LinkClient client_;
};

TEST_F(TcpLink, IdentityExchangeIsInTheWireLogInOrderWithTimestamps)
{
    startSim();
    EXPECT_EQ(ask("*IDN?"), idnReply);
    EXPECT_EQ(ask(":SYSTem:FIRMware:DATE?"), "20190801\r\n");
    // The empty line after the last command may still be on its way.
    ASSERT_TRUE(sim_->waitUntil(
        [](const std::vector<WireEntry> &log) {
            // Two commands, each followed by its empty line, make four received entries.
            return std::count_if(log.begin(), log.end(), [](const WireEntry &e) { return e.dir == '<'; }) >= 4;
        },
        2s));

    // withEmpty keeps the empty lines from the double line ending. Sent entries are logged without
    // their CR LF.
    EXPECT_EQ(sim_->received("tcp", true), (std::vector<std::string>{"*IDN?", "", ":SYSTem:FIRMware:DATE?", ""}));
    EXPECT_EQ(sim_->received("tcp"), (std::vector<std::string>{"*IDN?", ":SYSTem:FIRMware:DATE?"}));
    EXPECT_EQ(sim_->sent("tcp"), (std::vector<std::string>{"VALMORA,ZEM-4410,A1234567,V1.06", "20190801"}));

    std::vector<WireEntry> tcp;
    for (const auto &e : sim_->wireLog())
        if (e.link == "tcp")
            tcp.push_back(e);
    // At least the connect event, four received lines and two replies.
    ASSERT_GE(tcp.size(), 7u);
    EXPECT_EQ(tcp[0].dir, '!');
    // rfind at position 0 is a starts-with test: the first event names the client's address.
    EXPECT_EQ(tcp[0].text.rfind("connect 127.0.0.1:", 0), 0u) << tcp[0].text;
    EXPECT_EQ(tcp[1].dir, '<');
    EXPECT_EQ(tcp[2].dir, '>');
    // Timestamps never go backwards along the log.
    for (std::size_t i = 1; i < tcp.size(); ++i)
        EXPECT_LE(tcp[i - 1].seconds, tcp[i].seconds);
    EXPECT_GT(tcp[0].seconds, 0.0);
}

TEST_F(TcpLink, SplitReplyArrivesInPiecesOnlyForTheNamedCommand)
{
    // The date query first shows that the split rule leaves other commands alone.
    startSim({.faults = {"split=3,gap=150@*IDN?"}});
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "20190801\r\n");

    // Sent with a single CR LF. readChunks collects until all reply bytes are in and keeps each
    // chunk's arrival time.
    ASSERT_TRUE(client_.send("*IDN?\r\n"));
    const auto chunks = client_.readChunks(idnReply.size(), 3s);
    std::string all;
    for (const auto &c : chunks)
        all += c.bytes;
    EXPECT_EQ(all, idnReply);
    ASSERT_EQ(chunks.size(), 3u);
    // 100 ms instead of the configured 150 leaves room for scheduling delays.
    EXPECT_GE(chunks[1].at - chunks[0].at, 100ms);
    EXPECT_GE(chunks[2].at - chunks[1].at, 100ms);
    EXPECT_TRUE(sim_->waitForLog("tcp", '!', "fault split=3,gap=150@*IDN?", 1s));
}

TEST_F(TcpLink, CloseOnCommandEndsTheConnectionButTheMeterStaysReachable)
{
    startSim({.faults = {"close-on=:SYSTEM:FIRMWARE:DATE?#1"}});
    EXPECT_EQ(ask("*IDN?"), idnReply);
    ASSERT_TRUE(client_.send(":SYST:FIRM:DATE?\r\n"));
    EXPECT_TRUE(client_.waitClosed(2s));
    EXPECT_TRUE(sim_->waitForLog("tcp", '!', "closed by fault", 1s));

    // A new connection on the same port is still served, and the same command is answered this
    // time.
    client_ = connectTcp(sim_->tcpPort());
    ASSERT_TRUE(client_.valid());
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "20190801\r\n");
}

TEST_F(TcpLink, CloseInsteadOfReplyAtRunTime)
{
    startSim();
    // Rules can also be added at run time. control() is true only for an "ok" answer.
    ASSERT_TRUE(sim_->control("close@*IDN?"));
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "20190801\r\n");
    ASSERT_TRUE(client_.send("*IDN?\r\n"));
    EXPECT_TRUE(client_.waitClosed(2s));
}

TEST_F(TcpLink, SilentMeterNeitherAnswersNorExecutesUntilCleared)
{
    startSim();
    ASSERT_TRUE(sim_->control("silence"));
    EXPECT_EQ(ask("*IDN?", 400ms), "");
    // Heard on the wire, but the meter did nothing with it: no error gets queued.
    ASSERT_TRUE(client_.send("NO:SUCH:COMMAND\r\n"));
    // Waiting until the command is logged makes sure it arrived before the clear, so the empty
    // error queue shows it was never executed.
    ASSERT_TRUE(sim_->waitForReceived("NO:SUCH:COMMAND", 2s));
    ASSERT_TRUE(sim_->control("clear"));
    EXPECT_EQ(ask(":STATUS:ERROR?"), "No Error\r\n");
    EXPECT_EQ(ask("*IDN?"), idnReply);
}

TEST_F(TcpLink, SilenceOnTriggerStopsAnswersFromThatCommandOn)
{
    startSim({.faults = {"silence-on=:SYST:FIRM:DATE?"}});
    EXPECT_EQ(ask("*IDN?"), idnReply);
    // The triggering command itself goes unanswered, and so does every command after it.
    EXPECT_EQ(ask(":SYST:FIRM:DATE?", 300ms), "");
    EXPECT_EQ(ask("*IDN?", 300ms), "");
}

TEST_F(TcpLink, DropLosesExactlyTheCountedReplies)
{
    startSim({.faults = {"drop#2@*IDN?"}});
    // Four commands in one write: the first two identity replies are lost, so the stream starts
    // with the date reply and then the third identity reply.
    ASSERT_TRUE(client_.send("*IDN?\r\n*IDN?\r\n:SYST:FIRM:DATE?\r\n*IDN?\r\n"));
    EXPECT_EQ(client_.readUntil(idnReply, 2s), "20190801\r\n" + idnReply);
    // Nothing further is pending after the counted drops.
    EXPECT_EQ(client_.readUntil("\n", 300ms), "");
}

TEST_F(TcpLink, GarbledAndDelayedReplies)
{
    startSim({.faults = {"garble#1", "delay=400@:SYSTEM:FIRMWARE:DATE?"}});
    const std::string garbled = ask("*IDN?");
    EXPECT_NE(garbled, idnReply);
    // Only the shape is checked: one byte shorter and without CR.
    EXPECT_EQ(garbled.size(), idnReply.size() - 1);
    EXPECT_EQ(garbled.find('\r'), std::string::npos);

    const auto asked = Clock::now();
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "20190801\r\n");
    // 350 ms against the configured 400 allows for timer granularity.
    EXPECT_GE(Clock::now() - asked, 350ms);
}

TEST_F(TcpLink, ControlSocketSetsIdentityAndRefusesNonsense)
{
    startSim({.idn = "VALMORA,ZEM-4410,B0000001,V1.04", .fwDate = "20181008"});
    EXPECT_EQ(ask("*IDN?"), "VALMORA,ZEM-4410,B0000001,V1.04\r\n");
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "20181008\r\n");

    // The value is passed through as given, here one digit longer than the default, and the meter
    // answers with it unchanged.
    EXPECT_EQ(sim_->controlReply("set fw-date=201908011"), "ok");
    EXPECT_EQ(ask(":SYST:FIRM:DATE?"), "201908011\r\n");
    EXPECT_EQ(sim_->controlReply("set idn=VALMORA,ZEM-4410,A1234567,V1.06"), "ok");
    EXPECT_EQ(ask("*IDN?"), idnReply);

    // Unknown commands, a set without a value and unknown keys are all answered with a line
    // starting "error ".
    EXPECT_EQ(sim_->controlReply("split=1").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_->controlReply("set nothing").rfind("error ", 0), 0u);
    EXPECT_EQ(sim_->controlReply("set voltage=3").rfind("error ", 0), 0u);
    // The control socket still answers after the refused requests.
    EXPECT_EQ(sim_->controlReply("ping"), "ok");
}

TEST_F(TcpLink, OneMeterStateForEveryConnection)
{
    startSim();
    ASSERT_TRUE(client_.send("NO:SUCH\r\n"));
    ASSERT_TRUE(sim_->waitForReceived("NO:SUCH", 2s));
    client_.close();
    // Waiting for the disconnect ensures the next connection is a new one.
    ASSERT_TRUE(sim_->waitForLog("tcp", '!', "disconnect", 2s));

    client_ = connectTcp(sim_->tcpPort());
    ASSERT_TRUE(client_.valid());
    // The error queued by the first connection is read on the second, and the next read finds the
    // queue empty.
    EXPECT_EQ(ask(":STAT:ERR?"), "-113,\"Undefined header\"\r\n");
    EXPECT_EQ(ask(":STAT:ERR?"), "No Error\r\n");
}

TEST_F(TcpLink, StoppedMeterDropsTheConnectionAndStartsAgainOnTheSamePort)
{
    startSim();
    const int port = sim_->tcpPort();
    sim_->stop();
    EXPECT_TRUE(client_.waitClosed(2s));
    // Nothing listens on the port while the meter is stopped.
    EXPECT_FALSE(connectTcp(port).valid());

    ASSERT_TRUE(sim_->start()) << sim_->lastError();
    // start() reuses the port kept from the previous run.
    EXPECT_EQ(sim_->tcpPort(), port);
    client_ = connectTcp(port);
    EXPECT_EQ(ask("*IDN?"), idnReply);
}

} // namespace
