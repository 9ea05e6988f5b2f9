// Ranges, auto ranging, range skipping and the range indicators, operated as a user would against a
// meter on a loopback link that answers exactly what each case needs.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/meter_window.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using zem::RangeKind;

// Drives a button through its accessibility action interface rather than its slots. ASSERT in a
// void helper returns only from the helper, so a button without actions adds a failure and the
// action is skipped.
void Act(QAbstractButton *button, const QString &action)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(action);
}
// The tests read the meter's lines straight after a toggle, with no wait.
void Toggle(QAbstractButton *button)
{
    Act(button, QAccessibleActionInterface::toggleAction());
}
// A press is an animated click: it lands once the event loop has run.
void Press(QAbstractButton *button)
{
    // The spy exists before the action, so a click delivered later in the event loop is counted.
    // The wait gives up after 2 s and names the button's caption.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    Act(button, QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(TestPlatform::waitUntil([&] { return clicked.count() > 0; }, 2000)) << button->text().toStdString();
}

// Finds a button by caption, since positions change with crest factor and skipping. indexOf gives
// -1 for an absent caption, so the result is null.
QAbstractButton *ItemButton(RadioGroup *group, const char *caption)
{
    const int item = static_cast<int>(group->items().indexOf(QString::fromLatin1(caption)));
    return item < 0 ? nullptr : group->button(item);
}

bool Sent(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts exact repeats of a line; four sends of one command are the first try and three retries.
long Count(const std::vector<std::string> &lines, const std::string &line)
{
    return std::count(lines.begin(), lines.end(), line);
}

// Range tests on the loopback window. The all-zero warning reply leaves every range unmarked
// unless a case sets its own code.
class Ranges : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        // The base SetUp may have stopped before the form and link were ready, so nothing more is
        // configured then.
        if (HasFatalFailure())
            return;
        meter.answer(":RECALL:WARN?", "0000");
    }

    // The page as the meter's set-up left it: a crest factor, no auto ranging, the lists rebuilt.
    void UseCrestFactor(int cf)
    {
        // The crest factor goes to both control sets and to the known meter value before the
        // groups and lists are refilled, so the lists are rebuilt for it.
        for (SettingControls *set : {&form->mainSet, &form->reportSet})
            set->CFSetup->setItemIndex(cf);
        form->settings.KnownCrestFactor = cf;
        form->RefillRangeConfigGroups();
        form->RebuildRangeLists();
    }

    void ShowPage(int page)
    {
        form->ui.ZEMPage->setCurrentIndex(page);
        // Clearing the meter's log after the page change drops what the switch itself sent, so a
        // case sees only the lines its own action causes.
        meter.clear();
    }

    // The indicator of a kind reads the same on both pages.
    void ExpectIndicator(RangeKind kind, const char *number, const char *unit)
    {
        // statusSets holds both pages' indicators, and each must read alike.
        for (const StatusLabels &labels : form->statusSets) {
            const bool volt = kind == RangeKind::Volt;
            EXPECT_EQ((volt ? labels.VoltRangeLab : labels.CurrentRangeLab)->text().toStdString(), number);
            EXPECT_EQ((volt ? labels.VoltRangeUnitLab : labels.CurrentRangeUnitLab)->text().toStdString(), unit);
        }
    }
};

TEST_F(Ranges, ChoosingARangeSendsTheSpellingOfTheCrestFactorAndShowsTheConfirmedRange)
{
    struct Case {
        int cf;
        const char *item;
        const char *line;
        const char *reply;
        int index;
        const char *number;
        const char *unit;
    };
    // Each case gives the crest factor, caption, exact command, confirming reply and resulting
    // range index. The spelling follows the crest factor: 10 A goes out as 10.0000A under cf 1 and
    // 10.000A under cf 0, with index 11 and 10 in the two lists.
    const Case cases[] = {
        {1, "10A", ":CURRENT:RANGE 10.0000A", "10.0000E+0", 11, "10", "A"},
        {0, "10A", ":CURRENT:RANGE 10.000A", "10.000E+0", 10, "10", "A"},
        {0, "0.5A", ":CURRENT:RANGE 500.0mA", "500.0E-3", 6, "0.5", "A"},
        {1, "2.5A", ":CURRENT:RANGE 2.5000A", "2.5000E+0", 9, "2.5", "A"},
        {1, "250mA", ":CURRENT:RANGE 250.0mA", "250.0E-3", 6, "250", "mA"},
    };
    ShowPage(TZEMForm::PageSystemConfiguration);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        UseCrestFactor(c.cf);
        meter.clear();
        meter.answer(":CURRENT:RANGE?", c.reply);
        QAbstractButton *button = ItemButton(form->mainSet.CurrentRange, c.item);
        ASSERT_NE(button, nullptr);
        Toggle(button);
        const auto lines = meter.lines();
        // A confirmed set is the command, one range query that reads it back and a warning query,
        // with no retry.
        EXPECT_EQ(lines, (std::vector<std::string>{c.line, ":CURRENT:RANGE?", ":RECALL:WARN?"}));
        EXPECT_EQ(form->link.RetryCount, 0);
        EXPECT_EQ(form->settings.KnownCurrentRange, c.index);
        EXPECT_EQ(form->CurrentRangeIndex, c.index);
        ExpectIndicator(RangeKind::Current, c.number, c.unit);
    }
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Ranges, AReplyInTheOtherCrestFactorsSpellingNeverConfirms)
{
    UseCrestFactor(0);
    ShowPage(TZEMForm::PageSystemConfiguration);
    // The reply uses cf 1's spelling while cf 0 sent 10.000A, so it never matches. The command
    // goes out four times and the link is reported off-line once.
    meter.answer(":CURRENT:RANGE?", "10.0000E+0");
    Toggle(ItemButton(form->mainSet.CurrentRange, "10A"));
    EXPECT_EQ(Count(meter.lines(), ":CURRENT:RANGE 10.000A"), 4);
    EXPECT_GE(form->link.RetryCount, 3);
    EXPECT_EQ(platform.messages(), (std::vector<std::string>{"Warning|''ZEM-4410'' Connection Off-Line !"}));
    EXPECT_NE(form->statusSets[0].CurrentRangeLab->text(), QStringLiteral("10"));
}

TEST_F(Ranges, AutoRangeLocksTheRangeAndThePageUntilTheMeterHasSettled)
{
    UseCrestFactor(0);
    ShowPage(TZEMForm::PageSystemConfiguration);
    meter.answer(":VOLTAGE:RANGE?", "150.0E+0");
    Toggle(form->mainSet.VoltAutoCheckBox);

    const auto lines = meter.lines();
    // Turning auto on sends the switch, reads it back and reads the range the meter chose. 150 V
    // is item 3 of the cf 0 voltage list.
    EXPECT_EQ(lines, (std::vector<std::string>{":VOLTAGE:AUTO 1", ":VOLTAGE:AUTO?", ":VOLTAGE:RANGE?"}));
    EXPECT_FALSE(form->mainSet.VoltRange->isEnabledTo(form->mainSet.Panel));
    for (const StatusLabels &labels : form->statusSets) {
        EXPECT_TRUE(labels.VoltRangeAutoLab->isVisibleTo(labels.VoltRangeGroupBox));
        EXPECT_EQ(labels.VoltRangeAutoLab->text(), QStringLiteral("Auto"));
        EXPECT_FALSE(labels.CurrentRangeAutoLab->isVisibleTo(labels.CurrentRangeGroupBox));
    }
    ExpectIndicator(RangeKind::Volt, "150", "V");
    EXPECT_EQ(form->mainSet.VoltRange->itemIndex(), 3);

    // The page stays locked through one tick of the settling wait.
    EXPECT_FALSE(form->mainSet.Panel->isEnabled());
    // While the range settles, the warning timer ticks every 1 s. Once settled it is stopped,
    // reset to 2 s, and the settle flag clears.
    EXPECT_TRUE(form->WarnRangeTimer->isActive());
    EXPECT_EQ(form->WarnRangeTimer->interval(), 1000);
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->mainSet.Panel->isEnabled(); }, 3000));
    EXPECT_FALSE(form->WarnRangeTimer->isActive());
    EXPECT_EQ(form->WarnRangeTimer->interval(), 2000);
    EXPECT_FALSE(form->RangeSettlePending);
    // The tick read the auto-selected range and the warning back.
    EXPECT_EQ(Count(meter.lines(), ":VOLTAGE:RANGE?"), 2);
    EXPECT_TRUE(Sent(meter.lines(), ":RECALL:WARN?"));

    // Switched off again: the group is free, the labels gone, the meter told.
    meter.clear();
    Toggle(form->mainSet.VoltAutoCheckBox);
    EXPECT_TRUE(Sent(meter.lines(), ":VOLTAGE:AUTO 0"));
    EXPECT_TRUE(form->mainSet.VoltRange->isEnabledTo(form->mainSet.Panel));
    EXPECT_FALSE(form->statusSets[1].VoltRangeAutoLab->isVisibleTo(form->statusSets[1].VoltRangeGroupBox));

    // Current auto ranging waits longer while it may step through all twelve ranges.
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->mainSet.Panel->isEnabled(); }, 3000));
    // The test waits above for the panel to unlock before toggling current auto, so the current
    // settle starts from an idle page.
    meter.answer(":CURRENT:RANGE?", "20.000E+0");
    Toggle(form->mainSet.CurrentAutoCheckBox);
    EXPECT_EQ(form->RangeSettleLimit, 5);
    ExpectIndicator(RangeKind::Current, "20", "A");
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Ranges, TheIdleTickSendsNothingWhileSuspendedAndReadsTheWarningOtherwise)
{
    ShowPage(TZEMForm::PageSystemConfiguration);
    ShowPage(TZEMForm::PageMeasure);
    ASSERT_TRUE(form->WarnRangeTimer->isActive());
    form->WarnRangeTimer->setInterval(10);
    meter.answer(":VOLTAGE:RANGE?", "150.0E+0");
    {
        // The blocker keeps the checkbox's handler from sending the auto command, so only the
        // tick's own queries reach the meter.
        const QSignalBlocker quiet(form->mainSet.VoltAutoCheckBox);
        form->mainSet.VoltAutoCheckBox->setChecked(true);
    }
    // While suspended, three ticks pass with nothing sent.
    form->WarnTimerSuspended = true;
    QSignalSpy ticks(form->WarnRangeTimer, &QTimer::timeout);
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return ticks.count() >= 3; }, 2000));
    EXPECT_TRUE(meter.lines().empty());

    // Code 1000 marks the voltage range. With auto on, the tick also reads the range, and the mark
    // shows on the second status set.
    meter.answer(":RECALL:WARN?", "1000");
    form->WarnTimerSuspended = false;
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return Sent(meter.lines(), ":RECALL:WARN?"); }, 2000));
    EXPECT_TRUE(Sent(meter.lines(), ":VOLTAGE:RANGE?"));
    ASSERT_TRUE(
        TestPlatform::waitUntil([&] { return form->statusSets[1].VoltRangeLab->property("warning").toBool(); }, 2000));
    EXPECT_EQ(form->statusSets[0].VoltRangeLab->text(), QStringLiteral("150"));
}

TEST_F(Ranges, InReportModeTheIdleTickServesTheTestResultsButNoOtherReportTab)
{
    form->ReportMode = true;
    form->ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
    // The indicators are hidden on this tab, and three ticks send nothing. Switching to tab 0
    // makes the next tick read the warning, and 0100 marks the current range.
    form->testReport.TestReportPage->setCurrentIndex(1); // the configuration tab: no indicators shown
    ShowPage(TZEMForm::PageTestReport);
    form->WarnRangeTimer->setInterval(10);
    form->WarnRangeTimer->start();
    QSignalSpy ticks(form->WarnRangeTimer, &QTimer::timeout);
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return ticks.count() >= 3; }, 2000));
    EXPECT_TRUE(meter.lines().empty());

    meter.answer(":RECALL:WARN?", "0100");
    form->testReport.TestReportPage->setCurrentIndex(0);
    ASSERT_TRUE(
        TestPlatform::waitUntil([&] { return form->statusSets[1].CurrentRangeLab->property("warning").toBool(); }, 2000));
    EXPECT_TRUE(Sent(meter.lines(), ":RECALL:WARN?"));
}

TEST_F(Ranges, RangeReadingsOfTheNumericReplyShowTheRange)
{
    struct Case {
        int cf;
        int func;
        const char *text;
        int index;
        const char *number;
        const char *unit;
    };
    // Function 26 is taken as the voltage range reading and 27 as the current one. The text is
    // mapped to an index for the crest factor: 500.00 mA under cf 1 is index 7, shown as 0.5 A;
    // 200.00 mA under cf 0 is index 5, shown as 200 mA.
    const Case cases[] = {
        {0, 26, "150.00 V", 3, "150", "V"},
        {1, 26, "75.000 V", 3, "75", "V"},
        {1, 27, "500.00 mA", 7, "0.5", "A"},
        {0, 27, "200.00 mA", 5, "200", "mA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        UseCrestFactor(c.cf);
        const RangeKind kind = c.func == 26 ? RangeKind::Volt : RangeKind::Current;
        // MeasText is indexed by function code.
        form->tracking.MeasText[static_cast<std::size_t>(c.func)] = c.text;
        form->ShowRangeLabel(kind);
        EXPECT_EQ(kind == RangeKind::Volt ? form->VoltRangeIndex : form->CurrentRangeIndex, c.index);
        EXPECT_EQ((kind == RangeKind::Volt ? form->mainSet.VoltRange : form->mainSet.CurrentRange)->itemIndex(),
                  c.index);
        ExpectIndicator(kind, c.number, c.unit);
    }
    // An empty reading changes nothing.
    form->tracking.MeasText[26].clear();
    form->ShowRangeLabel(RangeKind::Volt);
    // The last voltage case (75 V, index 3) stays after the empty text, because the current cases
    // left voltage alone.
    EXPECT_EQ(form->VoltRangeIndex, 3);
    ExpectIndicator(RangeKind::Volt, "75", "V");

    // While a run polls with auto ranging on, every numeric reply moves the indicators.
    UseCrestFactor(0);
    for (QCheckBox *box : {form->mainSet.VoltAutoCheckBox, form->mainSet.CurrentAutoCheckBox}) {
        const QSignalBlocker quiet(box);
        box->setChecked(true);
    }
    // Slots 1 and 2 carry the range functions, so the reply's two fields are 300 V and 1 A.
    // Measuring is raised just for the call, since the indicators follow replies while a run
    // polls. 1 A is index 7 in the cf 0 current list.
    form->list.SlotFunc[1] = 26;
    form->list.SlotFunc[2] = 27;
    form->shownReply.Line = "300.00E+00,1.0000E+00";
    form->cycle.Measuring = true;
    form->UpdateMeasDisplay();
    form->cycle.Measuring = false;
    ExpectIndicator(RangeKind::Volt, "300", "V");
    ExpectIndicator(RangeKind::Current, "1", "A");
    EXPECT_EQ(form->CurrentRangeIndex, 7);
}

TEST_F(Ranges, OnlyTheRangesThatCannotBeSkippedAreTickedAtStart)
{
    // At start, only voltage entry 5 and current entries 5 and 11 are ticked, and those are
    // disabled so they cannot be unticked.
    for (CheckGroup *group : {form->skipUi.VoltRangeConfig, form->skipUi.CurrentRangeConfig}) {
        const bool volt = group == form->skipUi.VoltRangeConfig;
        for (int index = 0; index < group->count(); ++index) {
            const bool fixed = volt ? index == 5 : index == 5 || index == 11;
            EXPECT_EQ(group->isChecked(index), fixed) << index;
            EXPECT_EQ(group->button(index)->isEnabled(), !fixed) << index;
        }
    }
}

// Range skipping under CF3, off, with every range enabled as the meter reported it.
class Skipping : public Ranges {
protected:
    void SetUp() override
    {
        Ranges::SetUp();
        RangeSkipState &r = form->ranges;
        // Both the working and the known arrays start fully enabled. Index 0 is left out, so group
        // entry n is array index n+1.
        for (std::size_t n = 1; n < r.VoltRangeOn.size(); ++n)
            r.VoltRangeOn[n] = r.KnownVoltRangeOn[n] = 1;
        for (std::size_t n = 1; n < r.CurrentRangeOn.size(); ++n)
            r.CurrentRangeOn[n] = r.KnownCurrentRangeOn[n] = 1;
        UseCrestFactor(0);
        ShowPage(TZEMForm::PageSystemConfiguration);
    }
    QAbstractButton *VoltEntry(int index) { return form->skipUi.VoltRangeConfig->button(index); }
    QAbstractButton *CurrentEntry(int index) { return form->skipUi.CurrentRangeConfig->button(index); }
    void OpenPanel()
    {
        // Opening the editor disables the page tabs behind it until OK or Cancel.
        Press(form->mainSet.SkipEditBtn);
        ASSERT_TRUE(form->VASkippingEditPanel->isVisible());
        EXPECT_FALSE(form->ui.ZEMPage->isEnabled());
    }
};

TEST_F(Skipping, OkSendsTheEnabledRangesAndCheckboxTurnsSkippingOn)
{
    OpenPanel();
    // Unticking voltage entries 1 and 3 leaves four ranges, sent as one line and read back. The
    // reply lists the same four, so there is no retry.
    Toggle(VoltEntry(1));
    Toggle(VoltEntry(3));
    meter.answer(":VOLTAGE:CONFIG?", "15.0E+0,60.0E+0,300.0E+0,600.0E+0");
    Press(form->skipUi.SkippConfigOkBtn);
    // The current ranges did not change: only the voltage configuration goes out.
    EXPECT_EQ(meter.lines(),
              (std::vector<std::string>{":VOLTAGE:CONFIG 15.0V,60.0V,300.0V,600.0V", ":VOLTAGE:CONFIG?"}));
    EXPECT_EQ(form->link.RetryCount, 0);
    EXPECT_FALSE(form->VASkippingEditPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    // Array indexes 2 and 4, for the unticked entries 1 and 3, are now 0.
    EXPECT_EQ(form->ranges.KnownVoltRangeOn, (std::array<int, 7>{0, 1, 0, 1, 0, 1, 1}));

    // Skipping on: both captions change, the lists shrink, the ranges are read back.
    meter.clear();
    meter.answer(":RCONFIG?", "1");
    meter.answer(":VOLTAGE:RANGE?", "60.0E+0");
    meter.answer(":CURRENT:RANGE?", "1.000E+0");
    // With skipping on, the voltage list holds only the four enabled ranges.
    Toggle(form->mainSet.VAConfigCheckBox);
    EXPECT_EQ(meter.lines(), (std::vector<std::string>{":RCONFIG 1", ":RCONFIG?", ":VOLTAGE:RANGE?", ":CURRENT:RANGE?",
                                                       ":RECALL:WARN?"}));
    for (const StatusLabels &labels : form->statusSets) {
        EXPECT_EQ(labels.VoltRangeGroupBox->title(), QStringLiteral("V-Range-Config"));
        EXPECT_EQ(labels.CurrentRangeGroupBox->title(), QStringLiteral("I-Range-Config"));
    }
    for (SettingControls *set : {&form->mainSet, &form->reportSet})
        EXPECT_EQ(set->VoltRange->items(), (QStringList{"15V", "60V", "300V", "600V"}));
    EXPECT_EQ(form->mainSet.VoltRange->itemIndex(), 1); // 60 V is the second item
    ExpectIndicator(RangeKind::Volt, "60", "V");
    ExpectIndicator(RangeKind::Current, "1", "A");

    // The second item is range index 2.
    meter.clear();
    meter.answer(":VOLTAGE:RANGE?", "300.0E+0");
    // The item index follows the shortened list, but KnownVoltRange keeps the full-list index: 300
    // V is item 2 and range 4.
    Toggle(form->mainSet.VoltRange->button(2));
    EXPECT_EQ(meter.lines().front(), ":VOLTAGE:RANGE 300.0V");
    EXPECT_EQ(form->settings.KnownVoltRange, 4);
    EXPECT_EQ(form->mainSet.VoltRange->itemIndex(), 2);
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Skipping, AllRangeTicksEveryEditableEntryButNeverUnticksTheFixedOnes)
{
    // As at power-on: only the fixed ranges enabled.
    form->ranges.reset();
    form->RefillRangeConfigGroups();
    OpenPanel();
    for (int fixed : {5})
        EXPECT_FALSE(VoltEntry(fixed)->isEnabled());
    for (int fixed : {5, 11})
        EXPECT_FALSE(CurrentEntry(fixed)->isEnabled());

    // All Range ticks all 6 voltage and 12 current entries. Since both configurations changed,
    // both go out as ALL, and the replies " all " and "ALL" confirm with no retry.
    Toggle(form->skipUi.SkipAllRangeCheckBox);
    for (int index = 0; index < 6; ++index)
        EXPECT_TRUE(VoltEntry(index)->isChecked()) << index;
    for (int index = 0; index < 12; ++index)
        EXPECT_TRUE(CurrentEntry(index)->isChecked()) << index;
    meter.answer(":VOLTAGE:CONFIG?", " all ");
    meter.answer(":CURRENT:CONFIG?", "ALL");
    Press(form->skipUi.SkippConfigOkBtn);
    EXPECT_EQ(meter.lines(), (std::vector<std::string>{":VOLTAGE:CONFIG ALL", ":VOLTAGE:CONFIG?", ":CURRENT:CONFIG ALL",
                                                       ":CURRENT:CONFIG?"}));
    EXPECT_EQ(form->link.RetryCount, 0);

    // Unticking "All Range", or a fixed entry itself, leaves the fixed entries ticked.
    OpenPanel();
    Toggle(form->skipUi.SkipAllRangeCheckBox);
    Toggle(VoltEntry(5));
    Toggle(CurrentEntry(11));
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(VoltEntry(index)->isChecked(), index == 5) << index;
    for (int index = 0; index < 12; ++index)
        EXPECT_EQ(CurrentEntry(index)->isChecked(), index == 5 || index == 11) << index;
    // Only the last index stays 1: entry 5, the fixed voltage range.
    EXPECT_EQ(form->ranges.VoltRangeOn, (std::array<int, 7>{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Skipping, CancelSendsNothingAndLeavesWhatTheMeterHas)
{
    OpenPanel();
    Toggle(VoltEntry(1));
    Press(form->skipUi.SkippConfigCancelBtn);
    EXPECT_TRUE(meter.lines().empty());
    EXPECT_FALSE(form->VASkippingEditPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_EQ(form->ranges.VoltRangeOn[2], form->ranges.KnownVoltRangeOn[2]);
    // Cancel restores the ticks from the known array: entry 1 shows index 2 again.
    EXPECT_EQ(form->skipUi.VoltRangeConfig->isChecked(1), form->ranges.KnownVoltRangeOn[2] == 1);

    // The range lists hold what the meter enables, not the ticks cancelled.
    meter.answer(":RCONFIG?", "1");
    meter.answer(":VOLTAGE:RANGE?", "15.0E+0");
    meter.answer(":CURRENT:RANGE?", "5.0E-3");
    Toggle(form->mainSet.VAConfigCheckBox);
    // The 30V item appears only if the known array enables it, not because of the cancelled tick.
    EXPECT_EQ(form->mainSet.VoltRange->items().contains(QStringLiteral("30V")), form->ranges.KnownVoltRangeOn[2] == 1);
}

TEST_F(Skipping, AConfigurationTheMeterNeverConfirmsTakesTheLinkOffLine)
{
    OpenPanel();
    // Unticking current entry 0 sends the other eleven ranges. The reply lists two, so it never
    // confirms: four sends, the panel closes anyway and an off-line warning follows.
    Toggle(CurrentEntry(0));
    meter.answer(":CURRENT:CONFIG?", "5.0E-3,200.0E-3");
    Press(form->skipUi.SkippConfigOkBtn);
    EXPECT_EQ(
        Count(meter.lines(),
              ":CURRENT:CONFIG 10.0mA,20.0mA,50.0mA,100.0mA,200.0mA,500.0mA,1.000A,2.000A,5.000A,10.000A,20.000A"),
        4);
    EXPECT_FALSE(form->VASkippingEditPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_EQ(platform.messages(), (std::vector<std::string>{"Warning|''ZEM-4410'' Connection Off-Line !"}));
}

TEST_F(Ranges, InReportModeTheTestReportGroupChoosesTheRange)
{
    UseCrestFactor(0);
    form->ReportMode = true;
    form->reportSet.Panel->setEnabled(true);
    meter.answer(":VOLTAGE:RANGE?", "300.0E+0");
    // In report mode the Test Report set sends the range. 300 V is index 4 in the full cf 0 list,
    // and the report group's item index is the same because no skipping shortens it.
    Toggle(ItemButton(form->reportSet.VoltRange, "300V"));
    EXPECT_EQ(meter.lines().front(), ":VOLTAGE:RANGE 300.0V");
    EXPECT_EQ(form->settings.KnownVoltRange, 4);
    EXPECT_EQ(form->reportSet.VoltRange->itemIndex(), 4);
    ExpectIndicator(RangeKind::Volt, "300", "V");
    EXPECT_TRUE(platform.messages().empty());
}

} // namespace
