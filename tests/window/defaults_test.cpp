// The whole set-up at once against a meter on a loopback link: the "Default" button, sending the
// page's set-up after a load, and copying the settings between the System Configuration page and the
// Test Report page's copies.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "fixtures/meter_window.h"
#include "measure/functions.h"
#include "measure/slot_table.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using zem::RangeKind;
const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";
const char *const kAcNames[] = {"Vrms", "Irms", "P", "VA", "VHz", "PF", "VAR", "IHz"};

bool StartsWith(const std::string &line, const char *prefix)
{
    return line.rfind(prefix, 0) == 0;
}

long IndexOf(const Lines &lines, const std::string &line)
{
    const auto at = std::find(lines.begin(), lines.end(), line);
    return at == lines.end() ? -1 : static_cast<long>(at - lines.begin());
}

// The list commands: the meter's screen items and its numeric output list.
bool IsListLine(const std::string &line)
{
    return StartsWith(line, ":DISPLAY:ITEM") || StartsWith(line, ":NUMERIC:");
}

Lines OtherThanList(const Lines &lines)
{
    Lines other;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(other),
                 [](const std::string &l) { return !IsListLine(l); });
    return other;
}

QString Selected(const RadioGroup *group)
{
    const int item = group->itemIndex();
    return item < 0 ? QString() : group->items().at(item);
}

class Defaults : public MeterWindow {
protected:
    void SetUp() override
    {
        MeterWindow::SetUp();
        if (HasFatalFailure())
            return;
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        form->cycle.HarmonicsOff = true;
        meter.answer(":RECALL:WARN?", "0000");
        meter.answer(":VOLTAGE:RANGE?", "600.0E+0");
        meter.answer(":CURRENT:RANGE?", "20.000E+0");
        // The headers of the default list's numeric output.
        std::array<int, zem::ListItemArraySize> items{};
        const int codes[] = {0, 3, 6, 9, 15, 11, 10, 16};
        std::copy(std::begin(codes), std::end(codes), items.begin() + 1);
        const zem::SlotTable table = zem::BuildSlotTable(items, 8);
        answerHeaders(std::span(table.SlotFunc).subspan(1, static_cast<std::size_t>(table.SlotCount)));
    }

    // The meter holds every default, and the window knows it.
    void MeterHoldsDefaults()
    {
        SettingCache &k = form->settings;
        k.KnownCrestFactor = 0;
        k.KnownMode = 1;
        k.KnownModeRead = true;
        k.KnownVoltAuto = k.KnownCurrentAuto = 0;
        k.KnownVoltRange = 5;
        k.KnownCurrentRange = 11;
        k.KnownSync = 0;
        k.KnownFilter = k.KnownAutoZero = k.KnownAverage = k.KnownMaxHold = 1;
        k.KnownThd = 2;
        k.KnownPtState = k.KnownCtState = 0;
        k.KnownPtRatio = k.KnownCtRatio = 1000;
        k.KnownLcd = k.KnownDisplayPage = 0;
        k.KnownIntegMode = k.KnownIntegFunction = k.KnownIntegTime = 0;
        RangeSkipState &r = form->ranges;
        r.RangeSkipEnabled = false;
        for (auto *on : {&r.VoltRangeOn, &r.KnownVoltRangeOn})
            std::fill(on->begin() + 1, on->end(), 1);
        for (auto *on : {&r.CurrentRangeOn, &r.KnownCurrentRangeOn})
            std::fill(on->begin() + 1, on->end(), 1);
        form->RefillRangeConfigGroups();
        form->RebuildRangeLists();
    }

    void PressDefault()
    {
        meter.clear();
        Press(form->sysConfig.ConfigDefaultBtn);
        // The procedure's last line goes out without a reply to wait for, and the meter's side reads
        // on a thread of its own that a busy machine may run later: wait until it has the line (or
        // the procedure stopped at a lost link).
        TestPlatform::waitUntil(
            [&] {
                const Lines lines = meter.lines();
                return !form->link.Connected || (!lines.empty() && lines.back() == ":INTEGRATE:RESET");
            },
            2000);
    }
};

TEST_F(Defaults, AMeterHoldingTheDefaultsIsSentOnlyTheListAndTheIntegratorReset)
{
    MeterHoldsDefaults();
    // The page shows something else than the meter holds; the defaults put the page right.
    SettingControls &page = form->mainSet;
    page.FilterSetup->setItemIndex(0);
    page.AVGSetup->setItemIndex(4);
    {
        const QSignalBlocker quiet(page.PTEdit);
        page.PTEdit->setText(QStringLiteral("2.5"));
    }
    form->measure.LogCheck->setChecked(true);
    form->measure.LogTimeEdit->setText(QStringLiteral("60"));
    form->measure.IntegSetTimeMMEdit->setText(QStringLiteral("5"));
    form->measure.ListMeasGrid->setRowCount(12);
    form->list.ListItemCount = 12;
    form->EntryRejected = true;

    PressDefault();

    const Lines lines = meter.lines();
    EXPECT_EQ(OtherThanList(lines), Lines{":INTEGRATE:RESET"});
    // The screen shows the first eight items whether or not it follows the list.
    EXPECT_FALSE(form->measure.ListMeasItemScreenSync->isChecked());
    const char *const screen[] = {"U", "I", "P", "S", "FU", "LAMB", "Q", "FI"};
    for (int item = 1; item <= 8; ++item)
        EXPECT_GE(IndexOf(lines, ":DISPLAY:ITEM" + std::to_string(item) + " " + screen[item - 1]), 0) << item;
    EXPECT_GE(IndexOf(lines, ":NUMERIC:HEADER?"), 0);
    EXPECT_TRUE(platform.messages().empty());

    // What the page shows afterwards.
    EXPECT_EQ(form->measure.ListMeasGrid->rowCount(), 8);
    EXPECT_EQ(form->list.ListItemCount, 8);
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(form->ListCell(row, 1).toStdString(), kAcNames[row - 1]) << row;
    EXPECT_EQ(page.FilterSetup->itemIndex(), 1);
    EXPECT_EQ(page.AVGSetup->itemIndex(), 1);
    EXPECT_EQ(page.PTEdit->text(), QStringLiteral("1.000"));
    EXPECT_EQ(Selected(page.VoltRange), QStringLiteral("600V"));
    EXPECT_EQ(Selected(page.CurrentRange), QStringLiteral("20A"));
    EXPECT_FALSE(form->measure.LogCheck->isChecked());
    EXPECT_FALSE(form->measure.LogTimeEdit->isEnabled());
    EXPECT_EQ(form->measure.LogTimeEdit->text(), QStringLiteral("1"));
    EXPECT_EQ(form->measure.IntegSetTimeMMEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(form->measure.IntegStateLab->text(), QStringLiteral("Reset"));
    EXPECT_FALSE(form->EntryRejected);
    // The report page's copies follow, and the page is the user's again.
    EXPECT_EQ(form->reportSet.FilterSetup->itemIndex(), 1);
    EXPECT_EQ(form->reportSet.PTEdit->text(), QStringLiteral("1.000"));
    EXPECT_EQ(Selected(form->reportSet.CurrentRange), QStringLiteral("20A"));
    EXPECT_EQ(form->loadPara.LoadParaLab->text(), QStringLiteral("The default parameters .........."));
    EXPECT_FALSE(form->LoadParaPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form->sysConfig.SysConfigPanel);

    // Pressed again, the same: only the list and the reset.
    PressDefault();
    EXPECT_EQ(OtherThanList(meter.lines()), Lines{":INTEGRATE:RESET"});
}

TEST_F(Defaults, ScalingRatiosTheMeterHoldsAreSetBackToOne)
{
    MeterHoldsDefaults();
    form->settings.KnownPtRatio = 2500;
    form->settings.KnownCtRatio = 10000;

    PressDefault();

    EXPECT_EQ(OtherThanList(meter.lines()),
              (Lines{":SCALING:PT:RATIO 1.000", ":SCALING:PT:RATIO?", ":SCALING:CT:RATIO 1.000", ":SCALING:CT:RATIO?",
                     ":INTEGRATE:RESET"}));
    EXPECT_EQ(form->settings.KnownPtRatio, 1000);
    EXPECT_EQ(form->settings.KnownCtRatio, 1000);
    EXPECT_TRUE(platform.messages().empty());
}

TEST_F(Defaults, UnderDcTheListGoesOutAsVdcAndIdcAndIsRenamedOnceTheModeBecomesAc)
{
    MeterHoldsDefaults();
    form->settings.KnownMode = zem::DcMeasMode;
    form->mainSet.MeasMode->setItemIndex(zem::DcMeasMode);
    // The rows as the list is named under DC, before the mode changes.
    QStringList named;
    QObject::connect(form->measure.ListMeasGrid->model(), &QAbstractItemModel::dataChanged, form.get(),
                     [&named](const QModelIndex &cell) {
                         const QString text = cell.data().toString();
                         if (cell.column() == 1 && cell.row() <= 1 && !text.isEmpty())
                             named << text;
                     });

    PressDefault();

    EXPECT_EQ(named.mid(0, 2), (QStringList{"Vdc", "Idc"}));
    // The meter measures AC now: its readings are named so.
    EXPECT_EQ(form->ListCell(1, 1), QStringLiteral("Vrms"));
    EXPECT_EQ(form->ListCell(2, 1), QStringLiteral("Irms"));
    for (int row = 3; row <= 8; ++row)
        EXPECT_EQ(form->ListCell(row, 1).toStdString(), kAcNames[row - 1]) << row;
    EXPECT_EQ(form->list.ListItemFunc[1], zem::VoltFunc);
    EXPECT_EQ(form->list.ListItemFunc[2], zem::CurrentFunc);
    // The list goes out first, the mode after it.
    const Lines lines = meter.lines();
    EXPECT_EQ(OtherThanList(lines), (Lines{":MODE AC", ":MODE?", ":INTEGRATE:RESET"}));
    EXPECT_GT(IndexOf(lines, ":MODE AC"), IndexOf(lines, ":NUMERIC:HEADER?"));
    EXPECT_EQ(form->mainSet.MeasMode->itemIndex(), 1);
    EXPECT_EQ(form->reportSet.MeasMode->itemIndex(), 1);
    EXPECT_EQ(form->statusSets[0].MeasModeStatusLab->text(), QStringLiteral("AC"));
}

TEST_F(Defaults, RangeSkippingIsSwitchedOffWithEveryRangeListedAndTheTopRangesChosen)
{
    MeterHoldsDefaults();
    // Skipping on, some ranges left out; voltage auto ranging, the current on a smaller range.
    RangeSkipState &r = form->ranges;
    r.VoltRangeOn = r.KnownVoltRangeOn = {0, 1, 0, 1, 0, 1, 1};
    r.CurrentRangeOn = r.KnownCurrentRangeOn = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1};
    r.RangeSkipEnabled = true;
    form->settings.KnownVoltAuto = 1;
    form->settings.KnownVoltRange = 2;
    form->settings.KnownCurrentRange = 3;
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        const QSignalBlocker quiet(set->VAConfigCheckBox);
        set->VAConfigCheckBox->setChecked(true);
        set->VoltAutoCheckBox->blockSignals(true);
        set->VoltAutoCheckBox->setChecked(true);
        set->VoltAutoCheckBox->blockSignals(false);
    }
    form->RefillRangeConfigGroups();
    form->RebuildRangeLists();
    ASSERT_EQ(form->mainSet.VoltRange->count(), 4);

    PressDefault();

    const Lines lines = meter.lines();
    EXPECT_EQ(OtherThanList(lines),
              (Lines{":VOLTAGE:CONFIG ALL", ":VOLTAGE:CONFIG?", ":CURRENT:CONFIG ALL", ":CURRENT:CONFIG?", ":RCONFIG 0",
                     // Auto ranging off, the meter keeps the range it chose: 600 V is not sent again.
                     ":RCONFIG?", ":VOLTAGE:AUTO 0", ":VOLTAGE:AUTO?", ":VOLTAGE:RANGE?", ":CURRENT:RANGE 20.000A",
                     ":CURRENT:RANGE?", ":INTEGRATE:RESET"}));
    EXPECT_TRUE(platform.messages().empty());
    EXPECT_FALSE(r.RangeSkipEnabled);
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        EXPECT_FALSE(set->VAConfigCheckBox->isChecked());
        EXPECT_FALSE(set->VoltAutoCheckBox->isChecked());
        EXPECT_TRUE(set->VoltRange->isEnabled());
        EXPECT_EQ(set->VoltRange->count(), 6);
        EXPECT_EQ(set->CurrentRange->count(), 12);
        EXPECT_EQ(Selected(set->VoltRange), QStringLiteral("600V"));
        EXPECT_EQ(Selected(set->CurrentRange), QStringLiteral("20A"));
    }
    for (CheckGroup *group : {form->skipUi.VoltRangeConfig, form->skipUi.CurrentRangeConfig})
        for (int index = 0; index < group->count(); ++index)
            EXPECT_TRUE(group->isChecked(index)) << index;
    EXPECT_EQ(r.VoltRangeOn, (std::array<int, 7>{0, 1, 1, 1, 1, 1, 1}));
    EXPECT_FALSE(form->statusSets[0].VoltRangeAutoLab->isVisible());
    EXPECT_EQ(form->statusSets[0].VoltRangeGroupBox->title(), QStringLiteral("V-Range"));
}

// Apply-all in the Test Report page's set-up: the report's own range choice goes out, found through
// the shortened list while range skipping is on.
TEST_F(Defaults, ApplyAllInReportModeTakesTheReportPagesCurrentRangeAndEndsWithTheSettlingWait)
{
    MeterHoldsDefaults();
    RangeSkipState &r = form->ranges;
    r.CurrentRangeOn = r.KnownCurrentRangeOn = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1};
    r.RangeSkipEnabled = true;
    for (SettingControls *set : {&form->mainSet, &form->reportSet}) {
        const QSignalBlocker quiet(set->VAConfigCheckBox);
        set->VAConfigCheckBox->setChecked(true);
    }
    form->RefillRangeConfigGroups();
    form->RebuildRangeLists();
    // Listed: 10mA, 50mA, 200mA, 20A. The report chose 50mA, its main page 200mA.
    ASSERT_EQ(form->reportSet.CurrentRange->items(), (QStringList{"10mA", "50mA", "200mA", "20A"}));
    form->reportSet.CurrentRange->setItemIndex(1);
    form->mainSet.CurrentRange->setItemIndex(2);
    form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
    form->ReportMode = true;
    meter.answer(":CURRENT:RANGE?", "50.0E-3");
    meter.clear();

    // Five ticks of the settling wait, shortened.
    form->WarnRangeTimer->setInterval(20);
    QSignalSpy ticks(form->WarnRangeTimer, &QTimer::timeout);
    form->LoadParaPanel->show();
    form->ui.ZEMPage->setEnabled(false);
    form->ApplyAllSettings();

    EXPECT_EQ(OtherThanList(meter.lines()), (Lines{":CURRENT:RANGE 50.0mA", ":CURRENT:RANGE?"}));
    EXPECT_EQ(form->settings.KnownCurrentRange, 3);
    EXPECT_EQ(Selected(form->reportSet.CurrentRange), QStringLiteral("50mA"));
    EXPECT_TRUE(form->LoadParaPanel->isVisible());
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return !form->LoadParaPanel->isVisible(); }, 3000));
    EXPECT_EQ(ticks.count(), 5);
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());
    EXPECT_FALSE(form->WarnRangeTimer->isActive());
    EXPECT_TRUE(platform.messages().empty());
}

// A link lost half-way ends either procedure at once: the off-line warning, nothing sent after it.
TEST_F(Defaults, ALinkLostHalfWayEndsTheProcedureThere)
{
    const struct {
        const char *name;
        std::function<void(TZEMForm &)> run;
    } cases[] = {
        {"Default", [this](TZEMForm &) { Press(form->sysConfig.ConfigDefaultBtn); }},
        {"apply-all", [](TZEMForm &f) { f.ApplyAllSettings(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MeterHoldsDefaults();
        form->link.Connected = true;
        form->OffLineReported = false;
        form->UnlockOnLinePanels();
        platform.clearRecords();
        // The page wants the filter off, the meter is known to have it on, and never confirms.
        form->mainSet.FilterSetup->setItemIndex(1);
        form->settings.KnownFilter = 0;
        meter.answer(":FILTER?", "2");
        meter.clear();

        c.run(*form);

        const Lines lines = meter.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), ":FILTER?");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ":FILTER 0"), 4);
        EXPECT_EQ(platform.messages(), Lines{kOffLine});
        meter.answer(":FILTER?", "");
    }
}

// The System page's Default and the Test Report page's Default take the same setting steps in the
// same order; only the harmonics differ (off for the page, by the fundamental for the test). A link
// lost at the skipping step ends either at once.
TEST_F(Defaults, BothDefaultButtonsTakeTheSameStepsAndStopWhereTheLinkIsLost)
{
    Ui::TestReportForm &t = form->testReport;
    const auto showReportPage = [&] {
        form->ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
        form->ReportMode = true;
        t.TestReportPage->setCurrentWidget(t.TestReportConfigurationTab);
        form->EnableReportConfigButtons(true);
    };
    const struct {
        const char *name;
        const char *harmonics;
        std::function<void()> press;
    } cases[] = {
        {"System Configuration", "OFF", [&] { Press(form->sysConfig.ConfigDefaultBtn); }},
        {"Test Report", "FUND",
         [&] {
             showReportPage();
             Press(t.TestReportConfigDefaultBtn);
         }},
    };
    // Each press starts on line, on the System page, with a meter holding the defaults; a link lost
    // before has left the loading panel up.
    const auto restart = [&] {
        MeterHoldsDefaults();
        form->LoadParaPanel->hide();
        form->ui.ZEMPage->setEnabled(true);
        form->ReportMode = false;
        form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        form->link.Connected = true;
        form->OffLineReported = false;
        form->UnlockOnLinePanels();
        platform.clearRecords();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        SettingCache &k = form->settings;
        k.KnownFilter = 0;
        k.KnownThd = 1;
        k.KnownAverage = 0;
        k.KnownCtRatio = 2500;
        k.KnownLcd = 1;
        k.KnownMaxHold = 0;
        meter.clear();
        c.press();
        Lines settings;
        for (const std::string &line : OtherThanList(meter.lines()))
            if (!StartsWith(line, ":INTEGRATE:"))
                settings.push_back(line);
        EXPECT_EQ(settings, (Lines{":FILTER 0", ":FILTER?", ":HARMONICS:THD " + std::string(c.harmonics),
                                   ":HARMONICS:THD?", ":MEASURE:AVERAGING:COUNT 2", ":MEASURE:AVERAGING:COUNT?",
                                   ":SCALING:CT:RATIO 1.000", ":SCALING:CT:RATIO?", ":SYSTem:LCD 1", ":SYSTem:LCD?",
                                   ":MEASURE:MHOLD 0", ":MEASURE:MHOLD?"}));
        EXPECT_TRUE(platform.messages().empty());

        // The meter never confirms switching range skipping off.
        restart();
        form->settings.KnownFilter = 0; // a later step would send
        form->ranges.RangeSkipEnabled = true;
        form->mainSet.VAConfigCheckBox->setChecked(true);
        form->reportSet.VAConfigCheckBox->setChecked(true);
        meter.answer(":RCONFIG?", "1");
        meter.clear();
        c.press();
        const Lines lines = meter.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), ":RCONFIG?");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), ":RCONFIG 0"), 4);
        EXPECT_EQ(platform.messages(), Lines{kOffLine});
        meter.answer(":RCONFIG?", "");
    }
}

// Every setting control, copied to the report page's copy and back. Copying sends nothing.
TEST_F(Defaults, CopyingBetweenThePagesTakesEveryControlAndSendsNothing)
{
    RadioGroup *SettingControls::*radios[] = {
        &SettingControls::MeasMode,        &SettingControls::VoltRange,    &SettingControls::CurrentRange,
        &SettingControls::SyncSourceSetup, &SettingControls::FilterSetup,  &SettingControls::AutoZeroSetup,
        &SettingControls::CFSetup,         &SettingControls::THDSetup,     &SettingControls::AVGSetup,
        &SettingControls::MaxHold,         &SettingControls::ShowLCDScreen};
    QCheckBox *SettingControls::*checks[] = {&SettingControls::VAConfigCheckBox, &SettingControls::VoltAutoCheckBox,
                                             &SettingControls::CurrentAutoCheckBox, &SettingControls::PTCheck,
                                             &SettingControls::CTCheck};
    QLineEdit *SettingControls::*edits[] = {&SettingControls::PTEdit, &SettingControls::CTEdit};

    struct Direction {
        const char *name;
        SettingControls TZEMForm::*from;
        SettingControls TZEMForm::*to;
        void (TZEMForm::*copy)();
        int shift; // moves every choice away from what both pages show
    } directions[] = {
        {"to the report", &TZEMForm::mainSet, &TZEMForm::reportSet, &TZEMForm::CopySettingsToReport, 1},
        {"from the report", &TZEMForm::reportSet, &TZEMForm::mainSet, &TZEMForm::CopySettingsFromReport, 2}};
    meter.clear();
    for (const Direction &d : directions) {
        SCOPED_TRACE(d.name);
        SettingControls &from = form.get()->*d.from;
        SettingControls &to = form.get()->*d.to;
        for (RadioGroup *SettingControls::*radio : radios) {
            RadioGroup *group = from.*radio;
            group->setItemIndex((std::max(group->itemIndex(), 0) + d.shift) % group->count());
        }
        for (QCheckBox *SettingControls::*check : checks) {
            const QSignalBlocker quiet(from.*check);
            (from.*check)->setChecked(!(to.*check)->isChecked());
        }
        for (QLineEdit *SettingControls::*edit : edits) {
            const QSignalBlocker quiet(from.*edit);
            (from.*edit)->setText(QString::number(12.5 * d.shift, 'f', 3));
        }
        {
            const QSignalBlocker quiet(from.DisplayPage);
            from.DisplayPage->setCurrentIndex(d.shift + 2);
        }

        (form.get()->*d.copy)();

        for (RadioGroup *SettingControls::*radio : radios)
            EXPECT_EQ((to.*radio)->itemIndex(), (from.*radio)->itemIndex()) << (to.*radio)->objectName().toStdString();
        for (QCheckBox *SettingControls::*check : checks)
            EXPECT_EQ((to.*check)->isChecked(), (from.*check)->isChecked()) << (to.*check)->objectName().toStdString();
        for (QLineEdit *SettingControls::*edit : edits)
            EXPECT_EQ((to.*edit)->text(), (from.*edit)->text()) << (to.*edit)->objectName().toStdString();
        EXPECT_EQ(to.DisplayPage->currentIndex(), d.shift + 2);
        // A range group can be chosen from only without auto ranging.
        EXPECT_EQ(to.VoltRange->isEnabled(), !to.VoltAutoCheckBox->isChecked());
        EXPECT_EQ(to.CurrentRange->isEnabled(), !to.CurrentAutoCheckBox->isChecked());
    }
    EXPECT_TRUE(meter.lines().empty());
    EXPECT_TRUE(platform.messages().empty());
}

} // namespace
