// The link primitives when the meter misbehaves: replies in pieces or without their end, nothing at
// all, a lost connection or device, and every way a GPIB device can fail while it is set up.

#include "rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;
// The simulator's identification reply when no idn option is given.
constexpr const char *kIdentity = "VALMORA,ZEM-4410,A1234567,V1.06";
constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

// zem-sim and a window with the link opened directly (no handshake).
struct OpenLink {
    // The faults are passed straight to the simulator's options.
    explicit OpenLink(std::vector<std::string> faults = {})
    {
        SimOptions options;
        options.faults = std::move(faults);
        rig = std::make_unique<Rig>(options);
        // The pieces of a reply are timed against the protocol's own waits.
        rig->platform.sleepScale = 1.0;
    }
    // Opens one link without a handshake, so each test drives SendCommand and ReadResponse itself.
    // GPIB success is judged by a non-zero device handle, and USB goes through the serial open
    // like RS232.
    bool open(Link link)
    {
        if (!rig->start())
            return false;
        TZEMForm &form = *rig->form;
        form.link.LinkType = static_cast<int>(link);
        form.SetBaudIndex(4);
        if (link == Link::LAN)
            return form.ConnectLan("127.0.0.1");
        if (link == Link::GPIB) {
            form.OpenGpibDevice(15);
            return form.link.GpibDevice != 0;
        }
        return form.OpenSerialPort(1);
    }
    std::unique_ptr<Rig> rig;
};

TEST(LinkFaults, AReplyInThreePiecesIsJoined)
{
    // The pieces arrive after the wait, one during each of the first extra reads.
    OpenLink f({"delay=150@*IDN?", "split=3@*IDN?,gap=70"});
    ASSERT_TRUE(f.open(Link::RS232)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    form.SendCommand("*IDN?");
    EXPECT_EQ(form.ReadResponse(), kIdentity);
    EXPECT_EQ(form.link.LastReply, kIdentity);
    // Confirms the split fault actually fired, so the join was really tested.
    EXPECT_TRUE(f.rig->sim->waitForLog("", '!', "split", 2000ms));
}

TEST(LinkFaults, AReplyWithoutItsEndIsReturnedAfterFourExtraReads)
{
    // Pieces 1500 ms apart mean the second one arrives after the reader has given up.
    OpenLink f({"split=2@*IDN?,gap=1500"});
    ASSERT_TRUE(f.open(Link::RS232)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    form.SendCommand("*IDN?");
    // Cleared after the send, so only the read's own sleeps are counted.
    f.rig->platform.clearRecords();
    // Only a prefix of the identity comes back, after four 50 ms extra reads. LastReply stays
    // empty for a reply that never reached its end.
    const std::string partial = form.ReadResponse();
    EXPECT_FALSE(partial.empty());
    EXPECT_EQ(std::string(kIdentity).rfind(partial, 0), 0u) << partial;
    EXPECT_LT(partial.size(), std::string(kIdentity).size());
    EXPECT_EQ(form.link.LastReply, "");
    EXPECT_EQ(f.rig->platform.sleeps(), (std::vector<int>{50, 50, 50, 50}));
}

TEST(LinkFaults, NothingArrivingIsReadAsEmptyAfterOneExtraRead)
{
    OpenLink f;
    ASSERT_TRUE(f.open(Link::RS232)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    form.SendCommand("*CLS"); // a command, no reply
    f.rig->platform.clearRecords();
    // With nothing to read, one 50 ms extra read is made and the result is empty.
    EXPECT_EQ(form.ReadResponse(), "");
    EXPECT_EQ(f.rig->platform.sleeps(), (std::vector<int>{50}));
}

TEST(LinkFaults, AClosedConnectionIsReportedAndNothingIsSent)
{
    OpenLink f;
    ASSERT_TRUE(f.open(Link::LAN)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    // The simulator drops the connection on the first "*IDN?".
    ASSERT_TRUE(f.rig->sim->control("close@*IDN?#1"));
    form.SendCommand("*IDN?");
    EXPECT_EQ(form.ReadResponse(), "");
    // This send finds the link closed: it raises one off-line warning and writes nothing, as the
    // received list shows.
    form.SendCommand(":SYSTem:FIRMware:DATE?");
    EXPECT_EQ(f.rig->platform.messages(), std::vector<std::string>{kOffLine});
    EXPECT_EQ(form.statusText(), QStringLiteral(" LAN Off-Line "));
    EXPECT_EQ(f.rig->received(Link::LAN), std::vector<std::string>{"*IDN?"});
}

TEST(LinkFaults, APulledSerialDeviceTakesAConnectedWindowOffLine)
{
    OpenLink f;
    ASSERT_TRUE(f.open(Link::USB)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    // Marked connected by hand, so that losing the device has a connected state to take off-line.
    form.link.Connected = true;
    ASSERT_TRUE(f.rig->sim->control("close@*IDN?#1"));
    form.SendCommand("*IDN?");
    // The off-line warning is waited for rather than checked at once, since it comes after the
    // send returns.
    ASSERT_TRUE(f.rig->waitUntil([&] { return !f.rig->platform.messages().empty(); }, 5000));
    EXPECT_EQ(f.rig->platform.messages(), std::vector<std::string>{kOffLine});
    EXPECT_FALSE(form.link.Connected);
    EXPECT_EQ(form.statusText(), QStringLiteral(" ComPort Off-Line "));
}

TEST(LinkFaults, AGpibDeviceNotAnsweringGoToLocalWithPlainCompleteIsLost)
{
    OpenLink f;
    ASSERT_TRUE(f.open(Link::GPIB)) << f.rig->sim->lastError();
    TZEMForm &form = *f.rig->form;
    // Lines received so far, which is the probe sent when the device was opened.
    const std::size_t probe = f.rig->received(Link::GPIB).size();
    ASSERT_TRUE(f.rig->sim->control("ibloc=0x2100")); // END set beside CMPL
    form.SendCommand("*IDN?");
    EXPECT_EQ(f.rig->platform.messages(), std::vector<std::string>{kOffLine});
    // Nothing beyond the probe reached the meter; the device handle is released and the window
    // goes off-line.
    EXPECT_EQ(f.rig->received(Link::GPIB).size(), probe);
    EXPECT_EQ(form.statusText(), QStringLiteral(" GPIB Off-Line "));
    EXPECT_EQ(form.link.GpibDevice, 0);
}

// call becomes the test suffix. fault makes the simulator fail one driver call with the given
// mnemonic. error and mnemonic are the iberr number and name the message must show.
struct SetupFailure {
    const char *call;
    const char *fault;
    const char *message;
    int error;
    const char *mnemonic;
};

class GpibSetup : public ::testing::TestWithParam<SetupFailure> {};

TEST_P(GpibSetup, EachFailedStepIsReportedAndTheDeviceReleased)
{
    const SetupFailure &s = GetParam();
    OpenLink f({s.fault});
    EXPECT_FALSE(f.open(Link::GPIB));
    TZEMForm &form = *f.rig->form;
    const auto messages = f.rig->platform.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The status word is the driver's; it must carry ERR.
    const std::string head = std::string("Warning|Error : ") + s.message + "\n ibsta = 0x";
    const std::string tail = " iberr = " + std::to_string(s.error) + "(" + s.mnemonic + ")\n";
    const std::string &m = messages[0];
    ASSERT_EQ(m.rfind(head, 0), 0u) << m;
    // Makes sure at least one hex digit lies between head and tail before they are cut apart.
    ASSERT_GT(m.size(), head.size() + tail.size()) << m;
    EXPECT_EQ(m.substr(m.size() - tail.size()), tail) << m;
    const std::string hex = m.substr(head.size(), m.size() - head.size() - tail.size());
    // For example, a hex part of "8000" parses to 0x8000, whose ERR bit is set, so it passes.
    EXPECT_NE(std::stoul(hex, nullptr, 16) & 0x8000u, 0u) << m;
    EXPECT_EQ(form.link.GpibDevice, 0);
    EXPECT_EQ(form.statusText(), QStringLiteral(" GPIB Off-Line "));
    // Even after a failed step, the device is sent back to local before release, which the
    // simulator logs within 3 s.
    EXPECT_TRUE(f.rig->sim->waitForLog("gpib", '!', "go to local", 3000ms));
}

const SetupFailure kSetupFailures[] = {
    {"Clear", "gpib-fail=ibclr:EABO", "Unable to clear device", 6, "EABO"},
    {"Write", "gpib-fail=ibwrt:ENOL", "Unable to write to identification query", 2, "ENOL"},
    {"Read", "gpib-fail=ibrd:EABO", "Unable to read data from the device", 6, "EABO"},
};

INSTANTIATE_TEST_SUITE_P(Steps, GpibSetup, ::testing::ValuesIn(kSetupFailures),
                         [](const auto &info) { return std::string(info.param.call); });

TEST(GpibOpen, NoDeviceOrNoDriverGivesTheOpenFailure)
{
    // Both ways of failing below must give this same message, with no blank before "iberr".
    const std::string expected = "Warning|Unable to open device \n ibsta = 0x8000iberr = 0\n";
    {
        OpenLink f({"gpib-fail=ibdev:EDVR"});
        EXPECT_FALSE(f.open(Link::GPIB));
        EXPECT_EQ(f.rig->platform.messages(), std::vector<std::string>{expected});
        EXPECT_EQ(f.rig->form->statusText(), QStringLiteral(" GPIB Off-Line "));
    }
    {
        // A machine without the driver: the program keeps running and says why the link failed.
        OpenLink f;
        // Gives the driver loader only this library name; the open then fails with the open
        // message and no driver is loaded.
        f.rig->platform.gpibNames = {QStringLiteral("libgpib-not-installed.so.0")};
        EXPECT_FALSE(f.open(Link::GPIB));
        EXPECT_EQ(f.rig->platform.messages(), std::vector<std::string>{expected});
        EXPECT_FALSE(f.rig->form->gpib.loaded());
    }
}

} // namespace
