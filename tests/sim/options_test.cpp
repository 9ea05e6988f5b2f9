// zem-sim's command line.

#include "options.h"

#include <gtest/gtest.h>

using namespace zem::sim;

namespace {

// Parses one command line holding every option. The --idn and --fw-date values come back as
// settings placed ahead of the --set pairs. Settings and faults both keep their command-line
// order, and port 0 is accepted as written.
TEST(CommandLine, AcceptsEveryLinkAndSetting)
{
    std::string error;
    const auto config = parseCommandLine({"--tcp", "127.0.0.1:0", "--serial", "COM3", "--data-root", "/tmp/d",
                                          "--no-pace", "--gpib", "/tmp/g.sock", "--gpib-address", "22", "--control",
                                          "/tmp/c.sock", "--log", "/tmp/w.log", "--ready-file", "/tmp/r", "--idn",
                                          "A,B,C,D", "--fw-date", "20181008", "--set", "header=1", "--set", "vh7=4.5", "--fault",
                                          "split=3@*IDN?", "--fault", "drop#2"},
                                         error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->tcpHost, "127.0.0.1");
    EXPECT_EQ(config->tcpPort, 0);
    EXPECT_EQ(config->serialName, "COM3");
    EXPECT_EQ(config->dataRoot, "/tmp/d");
    EXPECT_FALSE(config->pace);
    EXPECT_EQ(config->gpibSocket, "/tmp/g.sock");
    EXPECT_EQ(config->gpibAddress, 22);
    EXPECT_EQ(config->faults, (std::vector<std::string>{"split=3@*IDN?", "drop#2"}));
    using Setting = std::pair<std::string, std::string>;
    EXPECT_EQ(config->settings, (std::vector<Setting>{{"idn", "A,B,C,D"}, {"fw-date", "20181008"}, {"header", "1"}, {"vh7", "4.5"}}));
}

TEST(CommandLine, TcpAddressForms)
{
    std::string error;
    // The port follows the colon after the host. A bracketed IPv6 host comes back without its
    // brackets, and a name such as localhost is kept as given.
    EXPECT_EQ(parseCommandLine({"--tcp", "0.0.0.0:23"}, error)->tcpPort, 23);
    EXPECT_EQ(parseCommandLine({"--tcp", "[::1]:0"}, error)->tcpHost, "::1");
    EXPECT_EQ(parseCommandLine({"--tcp", "localhost:5025"}, error)->tcpHost, "localhost");
}

TEST(CommandLine, RefusesWrongUse)
{
    // Each of these is refused: an empty line, --log with no link, a missing or out-of-range port,
    // an empty host, a serial name alone or one that climbs out of --data-root, GPIB address 31,
    // an unknown fault or option, and a --set with no '=' or with a bad value.
    const std::vector<std::vector<std::string>> wrong{
        {},
        {"--log", "/tmp/w.log"},
        {"--tcp"},
        {"--tcp", "127.0.0.1"},
        {"--tcp", "127.0.0.1:70000"},
        {"--tcp", ":23"},
        {"--serial", "COM1"},
        {"--serial", "../COM1", "--data-root", "/tmp"},
        {"--gpib", "/tmp/g", "--gpib-address", "31"},
        {"--tcp", "127.0.0.1:0", "--fault", "explode"},
        {"--tcp", "127.0.0.1:0", "--set", "header"},
        {"--tcp", "127.0.0.1:0", "--set", "header=maybe"},
        {"--tcp", "127.0.0.1:0", "--set", "volts=-1"},
        {"--tcp", "127.0.0.1:0", "--set", "vh14=3"},
        {"--tcp", "127.0.0.1:0", "--frobnicate"},
    };
    for (const auto &args : wrong) {
        std::string error;
        // Every refusal must also explain itself in error, which starts empty for each case.
        EXPECT_FALSE(parseCommandLine(args, error)) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
