// The System Configuration page against a meter on a loopback link, across lost links, reconnects and
// every input path: what the page shows must be what the meter does.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/meter_window.h"
#include "link/setup_record.h"
#include "measure/slot_table.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using zem::RangeKind;
const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";

void Toggle(QAbstractButton *button)
{
    DoAction(button, QAccessibleActionInterface::toggleAction());
}

// Chooses an item of a radio group as a screen reader does.
void Choose(RadioGroup *group, int item)
{
    DoAction(group->button(item), QAccessibleActionInterface::toggleAction());
}

bool Sent(const Lines &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The set-up record's text with the given fields (all others 000), as the meter sends it.
std::string RecordText(const std::map<int, int> &fields)
{
    std::string text;
    for (int n = 0; n < zem::kSetupFieldCount; ++n) {
        const auto it = fields.find(n);
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", it == fields.end() ? 0 : it->second);
        text += digits;
    }
    return text;
}

// A meter in AC with fixed 600 V and 20 A ranges under CF3, harmonics off, averaging 2, everything
// else off, the screen showing the start-up list.
std::map<int, int> PlainMeter()
{
    return {{40, 1}, {41, 2}, {42, 1},  {43, 2},  {44, 2},  {45, 3},  {46, 2},  {48, 1},
            {51, 2}, {53, 1}, {60, 1},  {61, 1},  {70, 6},  {71, 12}, {72, 2},  {73, 0},
            {74, 4}, {75, 8}, {76, 11}, {77, 17}, {78, 13}, {79, 12}, {80, 18}, {81, 2}};
}

class ConfigSync : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        meter.answer(":RECALL:WARN?", "0000");
        meter.answer(":VOLTAGE:RANGE?", "600.0E+0");
        meter.answer(":CURRENT:RANGE?", "20.000E+0");
        // The headers of the default list's numeric output.
        std::array<int, zem::ListItemArraySize> items{};
        const int codes[] = {0, 3, 6, 9, 15, 11, 10, 16};
        std::copy(std::begin(codes), std::end(codes), items.begin() + 1);
        const zem::SlotTable table = zem::BuildSlotTable(items, 8);
        answerHeaders(std::span(table.SlotFunc).subspan(1, static_cast<std::size_t>(table.SlotCount)));
        Connect(PlainMeter());
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    }

    // Connects through the dialog's Ok as a user does, to a meter with this set-up record whose screen
    // switch answers lcd.
    void Connect(const std::map<int, int> &fields, const std::string &lcd = "1")
    {
        meter.answer("*IDN?", "VALMORA,ZEM-4410,A1234567,V1.06");
        meter.answer(":SYSTem:FIRMware:DATE?", "20190801");
        meter.answer(":RECALL:FRAM?", RecordText(fields));
        std::string calibration;
        for (int range = 0; range < 18; ++range)
            calibration += std::string(range == 0 ? "" : ",") + "1.0,1.0,32768";
        meter.answer(":CAL:RECORD?", calibration);
        meter.answer(":SYSTem:LCD?", lcd);
        form->connection.IOTypeLAN->setChecked(true);
        form->connection.LANIPAddressEdit->setText(QStringLiteral("127.0.0.1"));
        form->SetConnectionOkBtnClick();
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return !form->Handshaking; }, 30000));
        ASSERT_TRUE(form->link.Connected) << (platform.messages().empty() ? "" : platform.messages().front());
        // The meter's screen switch now echoes what it is told.
        meter.answer(":SYSTem:LCD?", "");
        platform.clearRecords();
        meter.clear();
    }

    // The page's panels and overlays as a lost link must leave them.
    void ExpectOffLinePage()
    {
        EXPECT_FALSE(form->link.Connected);
        EXPECT_FALSE(form->LoadParaPanel->isVisible());
        EXPECT_FALSE(form->VASkippingEditPanel->isVisible());
        EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
        EXPECT_FALSE(form->sysConfig.SysConfigPanel->isEnabled());
        EXPECT_FALSE(form->testReport.TestReportConfigSysPanel->isEnabled());
        EXPECT_FALSE(form->RangeSettlePending);
        EXPECT_FALSE(form->WarnRangeTimer->isActive());
        EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
        EXPECT_EQ(platform.messages(), Lines{kOffLine});
    }
};

// However the link is lost, nothing of the configuration page's work survives it: no overlay stays
// over the pages, no settling wait unlocks the page or holds the menu after reconnecting.
TEST_F(ConfigSync, ALostLinkEndsEveryWaitAndOverlayOfThePage)
{
    const struct {
        const char *name;
        std::function<void()> loseLink;
    } cases[] = {
        {"the warning query fails in a settling wait",
         [this] {
             Toggle(form->mainSet.VoltAutoCheckBox);
             ASSERT_TRUE(form->RangeSettlePending);
             ASSERT_FALSE(form->sysConfig.SysConfigPanel->isEnabled());
             meter.answer(":RECALL:WARN?", "none");
             form->WarnRangeTimer->setInterval(10);
             ASSERT_TRUE(TestPlatform::waitUntil([&] { return !form->link.Connected; }, 3000));
             // Later ticks, had the timer lived on, would have unlocked the page.
             QTest::qWait(50);
         }},
        {"the meter never confirms a default",
         [this] {
             form->settings.KnownCrestFactor = 1;
             meter.answer(":CFACTOR?", "9");
             Press(form->sysConfig.ConfigDefaultBtn);
             ASSERT_FALSE(form->link.Connected);
         }},
        {"the skipping panel is open",
         [this] {
             Press(form->sysConfig.SkipEditBtn);
             ASSERT_TRUE(form->VASkippingEditPanel->isVisible());
             ASSERT_FALSE(form->ui.ZEMPage->isEnabled());
             form->ReportOffLine();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.loseLink();
        ExpectOffLinePage();

        // Back on line: the page is free, the idle tick at its 2 s, the Test Report menu entry works.
        meter.answer(":RECALL:WARN?", "0000");
        meter.answer(":CFACTOR?", "");
        Connect(PlainMeter());
        EXPECT_TRUE(form->sysConfig.SysConfigPanel->isEnabled());
        EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
        form->TestReportItem2Click();
        EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageTestReport);
        Press(form->testReport.TestReportToMainTestBtn);
        EXPECT_EQ(form->ui.ZEMPage->currentIndex(), TZEMForm::PageMeasure);
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        platform.clearRecords();
    }
}

// The meter's screen switch is in no record: it is read at connection, so "On" lights a meter left
// dark and the page claims nothing a meter does not say. The handshake put the meter's screen on its
// measuring page, and the list says so.
TEST_F(ConfigSync, AfterConnectingTheScreenSwitchIsTheMetersAndTheDisplayPageIsTheMeasuringPage)
{
    // The last connection left the page on "Off" and the integrator page; the meter is dark.
    Choose(form->mainSet.ShowLCDScreen, 1);
    form->mainSet.DisplayPage->setCurrentIndex(2);
    ASSERT_TRUE(Sent(meter.lines(), ":SYSTem:LCD 0"));
    Connect(PlainMeter(), "0");
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        EXPECT_EQ(set->ShowLCDScreen->itemIndex(), 1);
        EXPECT_EQ(set->DisplayPage->currentIndex(), 0);
    }
    Choose(form->mainSet.ShowLCDScreen, 0);
    EXPECT_EQ(meter.lines(), (Lines{":SYSTem:LCD 1", ":SYSTem:LCD?"}));

    // A meter that gives no clean answer: neither choice is shown, and "On" and the defaults send.
    for (const auto &send : std::vector<std::function<void()>>{[this] { Choose(form->mainSet.ShowLCDScreen, 0); },
                                                               [this] { Press(form->sysConfig.ConfigDefaultBtn); }}) {
        Connect(PlainMeter(), "x");
        for (SettingControls *set : {&form->mainSet, &form->reportSet})
            EXPECT_EQ(set->ShowLCDScreen->itemIndex(), -1);
        send();
        EXPECT_TRUE(Sent(meter.lines(), ":SYSTem:LCD 1"));
        EXPECT_EQ(form->mainSet.ShowLCDScreen->itemIndex(), 0);
    }
    EXPECT_TRUE(platform.messages().empty());
}

// Harmonics need an averaging of two at least: the "2" the page turns to goes to the meter, the
// status says so, and a file saved then records what the meter does.
TEST_F(ConfigSync, HarmonicsOnSendTheAveragingOfTwoThePageShows)
{
    auto withAverageOne = PlainMeter();
    withAverageOne[44] = 1;
    Connect(withAverageOne);
    ASSERT_EQ(form->statusSets[0].AvgStatusLab->text(), QStringLiteral("AVG-1"));

    Choose(form->mainSet.THDSetup, 0);
    EXPECT_EQ(meter.lines(), (Lines{":HARMONICS:THD FUND", ":HARMONICS:THD?", ":MEASURE:AVERAGING:COUNT 2",
                                    ":MEASURE:AVERAGING:COUNT?"}));
    EXPECT_EQ(form->mainSet.AVGSetup->itemIndex(), 1);
    EXPECT_EQ(form->settings.KnownAverage, 1);
    for (const StatusLabels &status : form->statusSets)
        EXPECT_EQ(status.AvgStatusLab->text(), QStringLiteral("AVG-2"));
}

// A fixed range keeps its index under the other crest factor: the indicators name its new value.
TEST_F(ConfigSync, ACrestFactorChangeRewritesTheRangeIndicators)
{
    auto fixed = PlainMeter();
    fixed[70] = 4; // 150 V
    fixed[71] = 7; // 500 mA
    Connect(fixed);
    ASSERT_EQ(form->statusSets[0].VoltRangeLab->text(), QStringLiteral("150"));

    Choose(form->mainSet.CFSetup, 1);
    ASSERT_EQ(form->statusSets[0].CFStatusLab->text(), QStringLiteral("CF6"));
    for (const StatusLabels &status : form->statusSets) {
        EXPECT_EQ(status.VoltRangeLab->text(), QStringLiteral("75"));
        EXPECT_EQ(status.VoltRangeUnitLab->text(), QStringLiteral("V"));
        EXPECT_EQ(status.CurrentRangeLab->text(), QStringLiteral("250"));
        EXPECT_EQ(status.CurrentRangeUnitLab->text(), QStringLiteral("mA"));
    }
    Choose(form->mainSet.CFSetup, 0);
    EXPECT_EQ(form->statusSets[1].CurrentRangeLab->text(), QStringLiteral("0.5"));
    EXPECT_EQ(form->statusSets[1].CurrentRangeUnitLab->text(), QStringLiteral("A"));
}

// The skipping panel confirms only what the meter enables, and Cancel leaves what the meter has.
TEST_F(ConfigSync, RangeSkippingIsConfirmedOnlyByTheRangesTicked)
{
    auto skipping = PlainMeter();
    skipping[180] = 1;
    for (int field = 181; field <= 198; ++field)
        skipping[field] = 1;
    Connect(skipping);
    CheckGroup *volts = form->skipUi.VoltRangeConfig;

    // Cancel: the unticked 30V comes back in the panel and in the range lists.
    Press(form->sysConfig.SkipEditBtn);
    DoAction(volts->button(1), QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(form->ranges.VoltRangeOn[2], 0);
    Press(form->skipUi.SkippConfigCancelBtn);
    EXPECT_TRUE(meter.lines().empty());
    EXPECT_EQ(form->ranges.VoltRangeOn[2], 1);
    EXPECT_TRUE(volts->isChecked(1));
    form->RebuildRangeLists();
    EXPECT_EQ(form->mainSet.VoltRange->count(), 6);

    // A meter that keeps all six ranges lists more than the five ticked: not confirmed.
    meter.answer(":VOLTAGE:CONFIG?", "15.0E+0,30.0E+0,60.0E+0,150.0E+0,300.0E+0,600.0E+0");
    Press(form->sysConfig.SkipEditBtn);
    DoAction(volts->button(1), QAccessibleActionInterface::toggleAction());
    Press(form->skipUi.SkippConfigOkBtn);
    const Lines lines = meter.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(":VOLTAGE:CONFIG?")), 4);
    EXPECT_EQ(platform.messages(), Lines{kOffLine});

    // The meter that takes the list confirms it.
    Connect(skipping);
    meter.answer(":VOLTAGE:CONFIG?", "15.0E+0,60.0E+0,150.0E+0,300.0E+0,600.0E+0");
    Press(form->sysConfig.SkipEditBtn);
    DoAction(volts->button(1), QAccessibleActionInterface::toggleAction());
    Press(form->skipUi.SkippConfigOkBtn);
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_EQ(form->mainSet.VoltRange->count(), 5);
}

// The list and the enlarged view name the voltage and current rows by the mode the meter measures.
TEST_F(ConfigSync, ListNamesFollowAConfirmedModeChange)
{
    auto expectNames = [this](const char *volt, const char *current) {
        EXPECT_EQ(form->ListCell(1, 1).toStdString(), volt);
        EXPECT_EQ(form->ListCell(2, 1).toStdString(), current);
        EXPECT_EQ(form->ListCell(3, 1).toStdString(), "P");
        EXPECT_EQ(form->enlargeBoxes[0].box->title().toStdString(), std::string("Item1-") + volt);
        EXPECT_EQ(form->enlargeBoxes[1].box->title().toStdString(), std::string("Item2-") + current);
    };
    ASSERT_EQ(form->ListCell(1, 1), QStringLiteral("Vrms"));
    Choose(form->mainSet.MeasMode, 0);
    expectNames("Vdc", "Idc");
    Choose(form->mainSet.MeasMode, 2);
    expectNames("Vrms", "Irms");
    // A mode the meter never confirms renames nothing.
    meter.answer(":MODE?", "AC");
    Choose(form->mainSet.MeasMode, 0);
    expectNames("Vrms", "Irms");
}

// An assistive technology sets an entry's text without giving it the keyboard focus: the entry is
// checked and sent all the same.
TEST_F(ConfigSync, ARatioSetWithoutKeyboardFocusIsCheckedAndSent)
{
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        const bool report = set == &form->reportSet;
        SCOPED_TRACE(report ? "report page" : "System Configuration page");
        form->ReportMode = report;
        Connect(PlainMeter());
        QLineEdit *edit = set->PTEdit;
        ASSERT_FALSE(edit->hasFocus());
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), QStringLiteral("2.5"));
        EXPECT_EQ(meter.lines(), (Lines{":SCALING:PT:RATIO 2.5", ":SCALING:PT:RATIO?"}));
        EXPECT_EQ(form->settings.KnownPtRatio, 2500);

        meter.clear();
        a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), QStringLiteral("0.5"));
        EXPECT_TRUE(meter.lines().empty());
        EXPECT_EQ(platform.messages(), Lines{"Warning| ''PT'' over  range!  1 <= PT  < 10000 !"});
        EXPECT_TRUE(form->EntryRejected);
        {
            const QSignalBlocker quiet(edit);
            edit->setText(QStringLiteral("1.000"));
        }
        edit->clearFocus();
        form->EntryRejected = false;
    }
    form->ReportMode = false;
}

// Set-up record fields out of their range: the status labels show what the record's mapping gives,
// not the texts they had at design time, and an unknown integrator mode selects neither mode.
TEST_F(ConfigSync, OutOfRangeRecordFieldsShowNoDesignTexts)
{
    const struct {
        int mode, average, integMode;
        const char *modeText, *averageText;
    } cases[] = {
        {0, 0, 0, "AC+DC", ""},
        {9, 8, 3, "AC+DC", ""},
        {1, 7, 2, "DC", "AVG-64"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        auto fields = PlainMeter();
        fields[72] = c.mode;
        fields[44] = c.average;
        fields[60] = c.integMode;
        Connect(fields);
        for (const StatusLabels &status : form->statusSets) {
            EXPECT_EQ(status.MeasModeStatusLab->text().toStdString(), c.modeText);
            EXPECT_EQ(status.AvgStatusLab->text().toStdString(), c.averageText);
        }
        EXPECT_EQ(form->measure.IntegModeManual->isChecked(), c.integMode == 1);
        EXPECT_EQ(form->measure.IntegModeStandard->isChecked(), c.integMode == 2);
    }
}

// A loaded file names a range that range skipping hides: the meter keeps its range and the user is
// told, rather than the lowest listed range going out in its place.
TEST_F(ConfigSync, ALoadedRangeHiddenBySkippingIsNotReplacedByAnother)
{
    auto skipping = PlainMeter();
    skipping[180] = 1;
    for (int field = 181; field <= 198; ++field)
        skipping[field] = field == 182 ? 2 : 1; // 30V skipped
    Connect(skipping);
    ASSERT_EQ(form->mainSet.VoltRange->count(), 5);
    form->LoadedVoltRange = 1;
    form->ApplyAllSettings();

    const Lines lines = meter.lines();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string &l) { return l.rfind(":VOLTAGE:RANGE ", 0) == 0; }));
    EXPECT_EQ(form->settings.KnownVoltRange, 5);
    EXPECT_EQ(form->mainSet.VoltRange->items().at(form->mainSet.VoltRange->itemIndex()), QStringLiteral("600V"));
    ASSERT_EQ(platform.messages().size(), 1u);
    EXPECT_NE(platform.messages().front().find("30V"), std::string::npos) << platform.messages().front();
}

// The crest factor a load sends ahead of the rest: never confirmed, the apply step that follows
// reports the link lost and sends nothing.
TEST_F(ConfigSync, ALoadWhoseCrestFactorWasNeverConfirmedSendsNothingMore)
{
    meter.answer(":CFACTOR?", "9");
    form->mainSet.CFSetup->setItemIndex(1);
    form->SetCrestFactor();
    ASSERT_GE(form->link.RetryCount, 3);
    // The list set-up of the load comes between and starts its own count.
    form->link.RetryCount = 0;
    form->mainSet.FilterSetup->setItemIndex(0);
    meter.clear();
    form->ApplyAllSettings();
    EXPECT_TRUE(meter.lines().empty());
    EXPECT_EQ(platform.messages(), Lines{kOffLine});
    EXPECT_FALSE(form->link.Connected);
}

// A new connection starts its integrator from the reset the handshake sends: nothing of the last
// connection's run is counted on.
TEST_F(ConfigSync, ReconnectingForgetsTheLastConnectionsIntegratorCounters)
{
    form->cycle.IntegRunTicks = 3;
    form->cycle.IntegPostStopPolls = 2;
    form->cycle.IntegFinalRead = true;
    form->tracking.IntegElapsedSeconds = 3725;
    form->GoOffLine();
    Connect(PlainMeter());
    EXPECT_EQ(form->cycle.IntegRunTicks, 0);
    EXPECT_EQ(form->cycle.IntegPostStopPolls, 0);
    EXPECT_FALSE(form->cycle.IntegFinalRead);
    EXPECT_EQ(form->tracking.IntegElapsedSeconds, 0u);
}

} // namespace
