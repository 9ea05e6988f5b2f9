// Connecting through the dialog: the handshake's exact command sequence on every link, the identity
// and status bar, the refusals, a link lost mid-handshake, and closing.

#include "measure/functions.h"
#include "rig.h"

#include <QTableWidget>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
constexpr const char *kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

// Builds the exact command list a connected form should have sent: a fixed block, then the list
// set-up taken from the form's slots, then three closing queries. The form is read after
// connecting, so the list follows whatever slots the handshake left. For example, a SlotCount of 3
// gives ":NUMERIC:NUMBER 3", ":NUMERIC:NUMBER?", then ":NUMERIC:ITEM1 …" to ":NUMERIC:ITEM3 …",
// each with its slot function's InstrumentCode.
std::vector<std::string> ExpectedHandshake(const TZEMForm &form)
{
    // The comparison is element by element, so these strings must match the sent text exactly,
    // including mixed case such as ":DISPlAY:PAGE MEAS", and must keep this order.
    std::vector<std::string> lines{":INTEGRATE:STOP",
                                   ":INTEGRATE:RESET",
                                   "*CLS",
                                   "*IDN?",
                                   ":COMMUNICATE:HEADER 0",
                                   ":COMMUNICATE:VERBOSE 0",
                                   ":SYSTem:FIRMware:DATE?",
                                   ":DISPlAY:PAGE MEAS",
                                   ":MEASURE:MHOLD OFF",
                                   ":HOLD OFF",
                                   ":INTEGRATE:STOP",
                                   ":INTEGRATE:RESET",
                                   ":RECALL:FRAM?",
                                   ":SYSTem:LCD?"};
    // Taken from the form rather than fixed, so the expectation follows the slot count the
    // handshake settled on.
    const int count = form.list.SlotCount;
    lines.push_back(":NUMERIC:NUMBER " + std::to_string(count));
    lines.push_back(":NUMERIC:NUMBER?");
    // Slots are numbered from 1 to count inclusive, and SlotFunc is indexed the same way. Each
    // slot's function id has to be found by FindMeasFunction, because its InstrumentCode becomes
    // the item text.
    for (int slot = 1; slot <= count; ++slot)
        lines.push_back(
            ":NUMERIC:ITEM" + std::to_string(slot) + " "
            + std::string(zem::FindMeasFunction(form.list.SlotFunc[static_cast<std::size_t>(slot)])->InstrumentCode));
    lines.push_back(":NUMERIC:HEADER?");
    lines.push_back(":CAL:RECORD?");
    lines.push_back(":RECALL:WARN?");
    return lines;
}

// Counts whole-line matches only. The tests use it to tell how far a handshake got, for example
// one "*IDN?" once identification has gone out.
long CountOf(const std::vector<std::string> &lines, const std::string &text)
{
    return std::count(lines.begin(), lines.end(), text);
}

// Runs once for each kind of link given at the instantiation below.
class Handshake : public ::testing::TestWithParam<Link> {};

TEST_P(Handshake, IdentifiesTheMeterAndUnlocksTheWindow)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    const Link link = GetParam();
    ASSERT_TRUE(rig.connect(link)) << (rig.platform.messages().empty() ? "" : rig.platform.messages().front());
    TZEMForm &form = *rig.form;

    // Built after connecting, so the slot part reflects the form's final list.
    std::vector<std::string> expected = ExpectedHandshake(form);
    // Opening a GPIB device sends its own "*IDN?" before the handshake starts, so on that link the
    // meter hears the query twice.
    if (link == Link::GPIB)
        expected.insert(expected.begin(), "*IDN?"); // the probe when the device is opened
    EXPECT_EQ(rig.received(link), expected);
    EXPECT_EQ(form.list.SlotFunc[static_cast<std::size_t>(form.list.SlotCount)], 28);
    // The list the form records as sent must equal its own list; otherwise a later measurement
    // start would see a mismatch.
    EXPECT_EQ(form.list.SentSlotFunc, form.list.SlotFunc);

    EXPECT_EQ(form.identity.InstrumentModel, "ZEM-4410");
    EXPECT_EQ(form.identity.InstrumentSerial, "A1234567");
    EXPECT_EQ(form.identity.FirmwareVersion, "V1.06");
    const QString tail = QStringLiteral("  /  Serial No: A1234567  /  FW Version: V1.06");
    const QString head = QStringLiteral("PC Software Version:1.191004");
    // Indexed by the link's number minus one, so this order must follow the Link numbering from
    // one. Serial shows the baud rate, USB only the port, and LAN and GPIB their addresses.
    const QString statusByLink[] = {
        head + "  /  Com Port: 1  /  Baud Rate: 115200" + tail,
        head + "  /  Com Port: 1" + tail,
        head + "  /  LAN Address: 127.0.0.1" + tail,
        head + "  /  GPIB Address: 15" + tail,
    };
    EXPECT_EQ(form.statusText(), statusByLink[static_cast<int>(link) - 1]);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ZEM-4410 Series"));
    // Once connected, the connection settings menu is locked until the link goes off-line.
    EXPECT_FALSE(form.ui.ConnectionSettingMenu->menuAction()->isEnabled());
    EXPECT_TRUE(form.measure.MeasItemStartBtn->isEnabled());
    EXPECT_TRUE(form.measure.ListMeasureDataPanel->isEnabled());
    EXPECT_TRUE(form.sysConfig.SysConfigPanel->isEnabled());
    EXPECT_FALSE(form.measure.HarmonicsGraphPanel->isEnabled());
    // The report's reference instrument names the meter that answered, in the grids a result is
    // saved and printed from.
    for (QTableWidget *grid : {form.testReport.TestReportTempGrid, form.testReport.ReportResultConfigGrid,
                               form.testReport.ReportResultConfigGrid1}) {
        // Only row 11 is checked for null before the rows below are read. Rows 11 to 14 of column
        // 3 hold the model, serial, firmware and software version. The software version drops the
        // "PC Software " prefix that the status bar shows.
        ASSERT_NE(grid->item(11, 3), nullptr);
        EXPECT_EQ(grid->item(11, 3)->text(), QStringLiteral("ZEM-4410"));
        EXPECT_EQ(grid->item(12, 3)->text(), QStringLiteral("A1234567"));
        EXPECT_EQ(grid->item(13, 3)->text(), QStringLiteral("V1.06"));
        EXPECT_EQ(grid->item(14, 3)->text(), QStringLiteral("Version:1.191004"));
    }
    // A test can be started on the report page without leaving it.
    EXPECT_TRUE(form.testReport.TestReportStartBtn->isEnabled());
    EXPECT_FALSE(form.testReport.TestReportStopBtn->isEnabled());
    EXPECT_TRUE(rig.platform.messages().empty());

    // Closing hands the meter back to local operation and closes the link.
    const std::size_t before = rig.received(link).size();
    // Queues the reply to the leave question, so close() goes ahead instead of being refused.
    rig.platform.answers = {true};
    EXPECT_TRUE(form.close());
    std::vector<std::string> closing = rig.received(link);
    closing.erase(closing.begin(), closing.begin() + static_cast<std::ptrdiff_t>(before));
    // Compared exactly as sent, including "0FF".
    EXPECT_EQ(closing, (std::vector<std::string>{":MEASURE:MHOLD OFF", ":INTEGRATE:STOP", ":INTEGRATE:RESET", "*CLS",
                                                 ":COMMunicate:REMote 0FF"}));
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{"Warning|The system determines to leave ?"});
    // The TCP disconnect is checked on LAN only. The simulator may log it after close() returns,
    // hence the wait of up to 3 s.
    if (link == Link::LAN) {
        EXPECT_TRUE(rig.sim->waitForLog("tcp", '!', "disconnect", 3000ms));
    }
}

// Each instance is named by LinkName, so a failure shows which link it was.
INSTANTIATE_TEST_SUITE_P(Links, Handshake, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

// While the meter is asked who it is and what it is set to, the window keeps answering, shows the
// steps, and a user can cancel (here through the accessibility interface, as a screen reader
// would) or close the window.
class HandshakeUnderWay : public ::testing::TestWithParam<Link> {};

TEST_P(HandshakeUnderWay, TheWindowAnswersAndShowsTheSteps)
{
    Rig rig;
    // Uses the real waits, so the handshake lasts over a second and the ticker below has time to
    // measure the window's responsiveness.
    rig.platform.sleepScale = 1.0; // the protocol's real waits, the ones the window used to sit out
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    // Returns while the handshake is still going; the rest of the test watches it from the event
    // loop.
    rig.beginConnect(GetParam());
    ASSERT_TRUE(form.Handshaking);
    EXPECT_TRUE(form.ConnectProgress->isVisibleTo(&form));
    EXPECT_TRUE(form.ConnectCancelBtn->isVisibleTo(&form));
    EXPECT_FALSE(form.ui.ConnectionSettingMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form.measure.MeasItemStartBtn->isEnabled());

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longestGap = 0;
    std::vector<int> steps;
    // A 20 ms timer only fires when the event loop runs. The largest gap between ticks is
    // therefore the longest time the window was blocked. Each tick also records the progress value
    // whenever it differs from the last one recorded, as long as the handshake is still going.
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The first gap is measured from the clock's start, because last begins at 0.
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
        if (form.Handshaking && (steps.empty() || steps.back() != form.ConnectProgress->value()))
            steps.push_back(form.ConnectProgress->value());
    });
    ticker.start();
    ASSERT_TRUE(rig.waitConnected()) << (rig.platform.messages().empty() ? "" : rig.platform.messages().front());
    ticker.stop();
    // The handshake takes seconds (one second alone for the identification); the window never
    // stood still for a noticeable part of it.
    EXPECT_GT(clock.elapsed(), 1000);
    // For example, a tick at 980 ms followed by the next at 1520 ms is a 540 ms gap, and the test
    // fails.
    EXPECT_LT(longestGap, 500);
    // Progress must never step back, and at least three distinct values must have been seen.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << ::testing::PrintToString(steps);
    EXPECT_GE(steps.size(), 3u) << ::testing::PrintToString(steps);
    EXPECT_FALSE(form.ConnectProgress->isVisibleTo(&form));
    EXPECT_FALSE(form.ConnectCancelBtn->isVisibleTo(&form));
    EXPECT_TRUE(form.measure.MeasItemStartBtn->isEnabled());
    // These instances run over RS232 and LAN only, so there is no GPIB probe to prepend.
    EXPECT_EQ(rig.received(GetParam()), ExpectedHandshake(form));
}

TEST_P(HandshakeUnderWay, CancelEndsOffLineAfterTheStepAndTheNextConnectionWorks)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    rig.beginConnect(GetParam());
    // Waits for step 1 so that the cancel lands in the middle of a step rather than before one.
    ASSERT_TRUE(rig.waitUntil([&] { return form.ConnectProgress->value() == 1; }, 10000));
    QAccessibleInterface *cancel = QAccessible::queryAccessibleInterface(form.ConnectCancelBtn);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("Cancel"));
    cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Pressing cancel shows the cancelling status at once and disables the button, so it cannot be
    // pressed a second time.
    EXPECT_EQ(form.statusText(), QStringLiteral(" Connecting: cancelling "));
    EXPECT_FALSE(form.ConnectCancelBtn->isEnabled());

    EXPECT_FALSE(rig.waitConnected());
    EXPECT_FALSE(form.link.Connected);
    EXPECT_TRUE(rig.platform.messages().empty()) << rig.platform.messages().front();
    EXPECT_EQ(form.statusText(),
              GetParam() == Link::LAN ? QStringLiteral(" LAN Off-Line ") : QStringLiteral(" ComPort Off-Line "));
    EXPECT_TRUE(form.ui.ConnectionSettingMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form.ConnectProgress->isVisibleTo(&form));
    // The step under way ran to its end; nothing of the steps after it went out.
    const std::vector<std::string> cancelled = rig.received(GetParam());
    ASSERT_FALSE(cancelled.empty());
    // ":SYSTem:LCD?" closes the fixed block of the handshake. Ending there shows that the step
    // under way finished and that no list set-up was sent.
    EXPECT_EQ(cancelled.back(), ":SYSTem:LCD?");

    // Clears the records, so the retry is judged only by its own messages.
    rig.platform.clearRecords();
    ASSERT_TRUE(rig.connect(GetParam())) << (rig.platform.messages().empty() ? "" : rig.platform.messages().front());
    EXPECT_EQ(form.identity.InstrumentSerial, "A1234567");
}

TEST_P(HandshakeUnderWay, ClosingWaitsForTheStepThenHandsTheMeterBack)
{
    Rig rig;
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    TZEMForm &form = *rig.form;
    rig.beginConnect(GetParam());
    ASSERT_TRUE(form.Handshaking);
    // A single "*IDN?" means the handshake is inside its first step, since these links send no
    // probe.
    ASSERT_TRUE(rig.waitUntil([&] { return CountOf(rig.received(GetParam()), "*IDN?") == 1; }, 5000));
    rig.platform.answers = {true};
    EXPECT_TRUE(form.close());
    const std::vector<std::string> lines = rig.received(GetParam());
    // Guards the slice of the last five lines against a shorter log.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{":MEASURE:MHOLD OFF", ":INTEGRATE:STOP", ":INTEGRATE:RESET", "*CLS",
                                        ":COMMunicate:REMote 0FF"}));
    EXPECT_EQ(CountOf(lines, "*IDN?"), 1);
    EXPECT_EQ(CountOf(lines, ":RECALL:FRAM?"), 0); // the steps after the first never ran
}

INSTANTIATE_TEST_SUITE_P(Links, HandshakeUnderWay, ::testing::Values(Link::RS232, Link::LAN),
                         [](const auto &info) { return LinkName(info.param); });

// One refused connection. name becomes the test suffix, idn and date are the simulator's replies
// to identification and firmware date, fault is an optional simulator fault (empty for none), and
// message is the expected warning without its "Warning|" prefix.
struct Refusal {
    const char *name;
    const char *idn;
    const char *date;
    const char *fault;
    const char *message;
};

class HandshakeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(HandshakeRefusal, LeavesTheWindowOffLineWithItsMessage)
{
    const Refusal &r = GetParam();
    SimOptions options;
    options.idn = r.idn;
    options.fwDate = r.date;
    // An empty fault string injects nothing.
    if (*r.fault)
        options.faults = {r.fault};
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    EXPECT_FALSE(rig.connect(Link::LAN));
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{std::string("Warning|") + r.message});
    EXPECT_FALSE(rig.form->link.Connected);
    EXPECT_EQ(rig.form->statusText(), QStringLiteral(" LAN Off-Line "));
    EXPECT_TRUE(rig.form->ui.ConnectionSettingMenu->menuAction()->isEnabled());
    EXPECT_FALSE(rig.form->measure.MeasItemStartBtn->isEnabled());
}

const Refusal kRefusals[] = {
    {"WrongModel", "VALMORA,ZEM-4400,A1,V1.06", "20190801", "", "The Software for ZEM-4410 !"},
    {"TwoCommas", "VALMORA,ZEM-4410,A1", "20190801", "", "The firmware version is wrong !"},
    {"Version104", "VALMORA,ZEM-4410,A1,V1.04", "20190801", "", "The firmware version is wrong !"},
    {"DateDayBefore", "VALMORA,ZEM-4410,A1,V1.05", "20181008", "", "The firmware version is wrong !"},
    {"DateSevenCharacters", "VALMORA,ZEM-4410,A1,V1.05", "2018101", "", "The firmware version is wrong !"},
    {"DateNineCharacters", "VALMORA,ZEM-4410,A1,V1.05", "201810090", "", "The firmware version is wrong !"},
    {"NoIdentification", "VALMORA,ZEM-4410,A1,V1.06", "20190801", "silence@*IDN?",
     "''ZEM-4410'' Connection Off-Line !"},
    {"LostAtFirmwareDate", "VALMORA,ZEM-4410,A1,V1.06", "20190801", "close-on=:SYSTEM:FIRMWARE:DATE?",
     "''ZEM-4410'' Connection Off-Line !"},
    {"SilentAtSetupRecord", "VALMORA,ZEM-4410,A1,V1.06", "20190801", "silence-on=:RECALL:FRAM?",
     "''ZEM-4410'' Connection Off-Line !"},
};

INSTANTIATE_TEST_SUITE_P(Cases, HandshakeRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(HandshakeAcceptance, LowerCaseModelWithBlankAndTheOldestFirmwarePass)
{
    SimOptions options;
    // The model is upper-cased and its trailing blank dropped, while the serial "SN 77" keeps its
    // space.
    options.idn = "valmora,zem-4410 ,SN 77,V1.05";
    options.fwDate = "20181009";
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    ASSERT_TRUE(rig.connect(Link::LAN));
    EXPECT_EQ(rig.form->identity.InstrumentModel, "ZEM-4410");
    EXPECT_EQ(rig.form->identity.InstrumentSerial, "SN 77");
    EXPECT_EQ(rig.form->identity.FirmwareVersion, "V1.05");
}

TEST(HandshakeAcceptance, AnOpenTcpConnectionFromAFailedAttemptIsReused)
{
    SimOptions options;
    options.idn = "VALMORA,ZEM-4400,A1,V1.06";
    Rig rig(options);
    ASSERT_TRUE(rig.start()) << rig.sim->lastError();
    EXPECT_FALSE(rig.connect(Link::LAN));
    ASSERT_TRUE(rig.sim->control("set idn=VALMORA,ZEM-4410,A1,V1.06"));
    rig.platform.clearRecords();
    ASSERT_TRUE(rig.connect(Link::LAN));
    // Only one TCP connect is logged across both attempts, so the second attempt used the
    // connection the refused one left open.
    const auto log = rig.sim->wireLog();
    const auto connects = std::count_if(log.begin(), log.end(), [](const WireEntry &e) {
        // rfind from position 0 is a prefix test on the logged text.
        return e.link == "tcp" && e.dir == '!' && e.text.rfind("connect", 0) == 0;
    });
    EXPECT_EQ(connects, 1);
}

} // namespace
