// The integrator over the LAN link on a scaled clock: a timed run ends at its set time within a
// second of real time, and a manual run's values follow power and current times simulated time.

#include "link_clients.h"
#include "sim_process.h"

#include <gtest/gtest.h>

#include <thread>

using namespace zem::test;
using namespace std::chrono_literals;

namespace {

// 230 V and 1.5 A, 60 degrees apart, without harmonics or noise: 172.5 W. An hour of simulated
// time per real second.
const std::vector<std::string> source{"--set", "noise=0",  "--set", "volts=230", "--set", "amps=1.5",
                                      "--set", "phase=60", "--set", "vh3=0",     "--set", "vh5=0",
                                      "--set", "ih3=0",    "--set", "ih5=0",     "--set", "integ-scale=3600"};
constexpr double watts = 172.5, amps = 1.5;

class IntegratorRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim_.start()) << sim_.lastError();
        client_ = connectTcp(sim_.tcpPort());
        ASSERT_TRUE(client_.valid());
        tell(":NUMERIC:NUMBER 7");
        const char *codes[] = {"TIME", "WH", "WHP", "WHM", "AH", "AHP", "AHM"};
        for (int k = 0; k < 7; ++k)
            tell(":NUMERIC:ITEM" + std::to_string(k + 1) + " " + codes[k]);
    }

    void TearDown() override
    {
        client_.close();
        sim_.stop();
        EXPECT_TRUE(sim_.exitedCleanly()) << sim_.output();
    }

    void tell(const std::string &command) { ASSERT_TRUE(client_.send(command + "\r\n\r\n")); }

    std::string ask(const std::string &command)
    {
        EXPECT_TRUE(client_.send(command + "\r\n\r\n"));
        std::string reply = client_.readUntil("\r\n", 2s);
        EXPECT_TRUE(reply.ends_with("\r\n")) << command << ": " << reply;
        return reply.substr(0, reply.size() - std::min<std::size_t>(2, reply.size()));
    }

    // Time, WP, WP+, WP-, q, q+, q- of one reading.
    std::vector<std::string> readings()
    {
        std::vector<std::string> fields;
        std::string reply = ask(":NUMERIC:VALUE?");
        for (std::size_t at = 0; at <= reply.size();) {
            const auto comma = std::min(reply.find(',', at), reply.size());
            fields.push_back(reply.substr(at, comma - at));
            at = comma + 1;
        }
        EXPECT_EQ(fields.size(), 7u) << reply;
        fields.resize(7);
        return fields;
    }

    bool waitForState(const std::string &state, std::chrono::milliseconds timeout)
    {
        const auto deadline = Clock::now() + timeout;
        while (ask(":INTEGRATE:STATE?") != state) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    SimProcess sim_{{.extraArgs = source}};
    LinkClient client_;
};

TEST_F(IntegratorRun, TimedRunEndsAtItsSetTimeWithPowerAndCurrentTimesThatTime)
{
    tell(":INTEGRATE:MODE STAN");
    tell(":INTEGRATE:TIMER 0,30,0");
    EXPECT_EQ(ask(":INTEGRATE:TIMER?"), "0,30,0");
    const auto started = Clock::now();
    tell(":INTEGRATE:START");
    ASSERT_TRUE(waitForState("TIMEOUT", 5s));
    EXPECT_GE(Clock::now() - started, 400ms); // half an hour at an hour a second
    EXPECT_EQ(readings(), (std::vector<std::string>{"1800", "+86.250E+00", "+86.250E+00", "+0.0000E+00", "+750.00E-03",
                                                    "+750.00E-03", "+0.0000E+00"}));
    // Fields 60 to 65 of the set-up record: standard, watt, 0 hours, 30 minutes, 0 seconds.
    EXPECT_EQ(ask(":RECALL:FRAM?").substr(180, 18), "002001000000030000");
    tell(":INTEGRATE:RESET");
    EXPECT_EQ(readings()[0], "0");
}

TEST_F(IntegratorRun, ManualRunFollowsTheScaleSetAtRunTime)
{
    tell(":INTEGRATE:START");
    ASSERT_TRUE(waitForState("RUNNING", 2s));
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(sim_.control("set integ-scale=0"));
    const auto frozen = readings();
    const double seconds = std::stod(frozen[0]);
    EXPECT_GE(seconds, 0.3 * 3600);
    // Time is whole seconds of the elapsed time the values were integrated over.
    for (const auto &[field, rate] : {std::pair{1, watts}, {2, watts}, {4, amps}, {5, amps}}) {
        const double over = std::stod(frozen[static_cast<std::size_t>(field)]) * 3600 / rate - seconds;
        EXPECT_GT(over, -0.05) << frozen[static_cast<std::size_t>(field)];
        EXPECT_LT(over, 1.05) << frozen[static_cast<std::size_t>(field)];
    }
    EXPECT_EQ(frozen[3], "+0.0000E+00");
    EXPECT_EQ(frozen[6], "+0.0000E+00");
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(readings(), frozen);

    // Time moves again, then stands still once stopped.
    ASSERT_TRUE(sim_.control("set integ-scale=3600"));
    const auto deadline = Clock::now() + 2s;
    while (std::stod(readings()[0]) < seconds + 60 && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    tell(":INTEGRATE:STOP");
    EXPECT_EQ(ask(":INTEGRATE:STATE?"), "STOP");
    const auto stopped = readings();
    EXPECT_GE(std::stod(stopped[0]), seconds + 60);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(readings(), stopped);
}

} // namespace
