// The system configuration file against zem-sim: a saved set-up, changed on the page and loaded
// back, returns the page and the meter to the saved state; a file written by hand loads.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "rig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Flips the button through its accessible toggle action, as assistive software would, rather than
// calling setChecked on it directly.
void Toggle(QAbstractButton *button)
{
    DoAction(button, QAccessibleActionInterface::toggleAction());
}

// What the meter itself says about everything a configuration file sets.
Lines AskMeter(TZEMForm &form)
{
    // Each entry joins the query and its reply, so a failed comparison of two snapshots shows
    // which setting differs; the query order fixes the indexes, and entry 1 is the crest factor
    // that the save test checks.
    Lines answers;
    for (const char *query : {":MODE?",
                              ":CFACTOR?",
                              ":VOLTAGE:AUTO?",
                              ":VOLTAGE:RANGE?",
                              ":CURRENT:AUTO?",
                              ":RCONFIG?",
                              ":VOLTAGE:CONFIG?",
                              ":CURRENT:CONFIG?",
                              ":SYNCHRONIZE?",
                              ":FILTER?",
                              ":ZERO?",
                              ":HARMONICS:THD?",
                              ":MEASURE:AVERAGING:COUNT?",
                              ":SCALING:PT:STATE?",
                              ":SCALING:PT:RATIO?",
                              ":SCALING:CT:STATE?",
                              ":SCALING:CT:RATIO?",
                              ":SYSTem:LCD?",
                              ":DISPlAY:PAGE?",
                              ":MEASURE:MHOLD?",
                              ":NUMERIC:NUMBER?",
                              ":NUMERIC:HEADER?"}) {
        // Every query is answered before the next goes out, so each reply lines up with the query
        // that asked for it.
        form.SendCommand(query);
        answers.push_back(std::string(query) + " " + form.ReadResponse());
    }
    return answers;
}

// What the System Configuration page, its report copy, the log options, the integrator tab and the
// list show.
Lines ShowPage(TZEMForm &form)
{
    // The main set and its report copy are both recorded, so a load that reaches only one of them
    // makes the snapshots differ.
    Lines seen;
    for (const SettingControls *set : {&form.mainSet, &form.reportSet}) {
        for (RadioGroup *group :
             {set->MeasMode, set->CFSetup, set->VoltRange, set->CurrentRange, set->SyncSourceSetup, set->FilterSetup,
              set->AutoZeroSetup, set->THDSetup, set->AVGSetup, set->MaxHold, set->ShowLCDScreen}) {
            // Under auto ranging the list shows whichever range the meter has just picked.
            const bool autoRange = (group == set->VoltRange && set->VoltAutoCheckBox->isChecked())
                                   || (group == set->CurrentRange && set->CurrentAutoCheckBox->isChecked());
            // Each entry has the form name=items#index, for example VoltRange=15V,30V,60V#1 when
            // the second of three items is chosen; under auto ranging the index is replaced by
            // auto, so two snapshots still match when the meter has picked another range.
            seen.push_back(group->objectName().toStdString() + "=" + group->items().join(',').toStdString() + "#"
                           + (autoRange ? std::string("auto") : std::to_string(group->itemIndex())));
        }
        // std::to_string on a bool gives 1 or 0, so each box is recorded as name=1 or name=0.
        for (QCheckBox *box :
             {set->VoltAutoCheckBox, set->CurrentAutoCheckBox, set->PTCheck, set->CTCheck, set->VAConfigCheckBox})
            seen.push_back(box->objectName().toStdString() + "=" + std::to_string(box->isChecked()));
        // PT and CT ratios are compared as the text in their edits, so a value that reads
        // differently but means the same number still counts as a change.
        seen.push_back("ratios=" + set->PTEdit->text().toStdString() + "," + set->CTEdit->text().toStdString());
        seen.push_back("page=" + std::to_string(set->DisplayPage->currentIndex()));
    }
    // The measure page holds the log options, the graph boxes and the integrator tab, which a
    // configuration file also restores.
    const Ui::MeasurePage &m = form.measure;
    for (QCheckBox *box : {m.LogCheck, m.VoltCurrentGraph, m.THDGraph})
        seen.push_back(box->objectName().toStdString() + "=" + std::to_string(box->isChecked()));
    seen.push_back("log=" + m.LogTimeEdit->text().toStdString() + "," + m.LogFileNameEdit->text().toStdString());
    seen.push_back("integ=" + std::to_string(m.IntegModeStandard->isChecked()) + ","
                   + std::to_string(m.IntegFuncAmpere->isChecked()) + "," + m.IntegSetTimeHHEdit->text().toStdString()
                   + ":" + m.IntegSetTimeMMEdit->text().toStdString() + ":"
                   + m.IntegSetTimeSSEdit->text().toStdString());
    // Each skip group becomes one character per entry, for example three entries with only the
    // middle one ticked give 101.
    for (CheckGroup *group : {form.skipUi.VoltRangeConfig, form.skipUi.CurrentRangeConfig}) {
        std::string ticks = group->objectName().toStdString() + "=";
        for (int index = 0; index < group->count(); ++index)
            ticks += group->isChecked(index) ? '1' : '0';
        seen.push_back(ticks);
    }
    // ListItemFunc is indexed from 1 for the items, which is why its slot 0 can hold the count, as
    // the tests set it; the grid rows are read from 1 to rowCount for the same reason.
    seen.push_back("items=" + std::to_string(form.list.ListItemCount));
    for (int row = 1; row <= m.ListMeasGrid->rowCount(); ++row)
        seen.push_back(form.ListCell(row, 0).toStdString() + " " + form.ListCell(row, 1).toStdString() + " "
                       + std::to_string(form.list.ListItemFunc[static_cast<std::size_t>(row)]));
    return seen;
}

// The meter's integrator mode, function and set time.
Lines AskIntegrator(TZEMForm &form)
{
    // Only the replies are kept, so the test can compare whole snapshots taken before and after
    // the tab and the load change the integrator.
    Lines answers;
    for (const char *query : {":INTEGRATE:MODE?", ":INTEGRATE:FUNCTION?", ":INTEGRATE:TIMER?"}) {
        form.SendCommand(query);
        answers.push_back(form.ReadResponse());
    }
    return answers;
}

// Each test gets a new simulator and form, started in a non-default state, so a load that fails to
// send a setting shows up as a difference.
class SysConfigOnMeter : public ::testing::Test {
protected:
    // The options are built in a lambda that runs at once, because the rig is a member and has to
    // be built from them in the initialiser list.
    SysConfigOnMeter()
        : rig([] {
              // A meter far from its power-on state: CF6, DC, a fixed voltage range among skipped
              // ones, current auto ranging, PT scaling and a timed integrator.
              SimOptions options;
              // Each setting goes as a --set pair of arguments, so the simulator is already in
              // this state when SetUp connects.
              options.extraArgs = {"--set", "cf=6",
                                   "--set", "mode=DC",
                                   "--set", "vrange=2",
                                   "--set", "sync=I",
                                   "--set", "filter=1",
                                   "--set", "zero=1",
                                   "--set", "avg=16",
                                   "--set", "thd=CSA",
                                   "--set", "pt=2.5",
                                   "--set", "skip=1",
                                   "--set", "vranges=0,2,5",
                                   "--set", "integ-mode=standard",
                                   "--set", "integ-time=1:30:0"};
              return options;
          }())
    {
    }

    void SetUp() override
    {
        // ASSERT inside SetUp ends the test before the body runs; the simulator's last error is
        // printed to show why it did not start.
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        ASSERT_TRUE(rig.connect(Link::LAN));
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        // The loading panel is looked at while it shows: the window is on screen.
        form().show();
        // Saved files are written into this folder, and the load tests read from it.
        folder = QString::fromStdString(form().folders.SystemConfigFolder);
    }

    TZEMForm &form() { return *rig.form; }

    // Until the page is free again after a range change or a load.
    void settle()
    {
        // Waits until the main panel is enabled, the loading panel is hidden and the page is
        // enabled again; if that takes longer than the 20000 limit, the message prints the
        // range-settle counters and the warning timer to show which condition is stuck.
        ASSERT_TRUE(rig.waitUntil(
            [&] {
                return form().mainSet.Panel->isEnabled() && !form().LoadParaPanel->isVisible()
                       && form().ui.ZEMPage->isEnabled();
            },
            20000))
            << form().mainSet.Panel->isEnabled() << form().LoadParaPanel->isVisible() << form().ui.ZEMPage->isEnabled()
            << " pending " << form().RangeSettlePending << " ticks " << form().RangeSettleTicks << "/"
            << form().RangeSettleLimit << " timer " << form().WarnRangeTimer->isActive() << " "
            << form().WarnRangeTimer->interval() << " suspended " << form().WarnTimerSuspended;
    }

    void load(const QString &path)
    {
        // The path is queued as the name that the Load button will receive, so no file dialog has
        // to be answered.
        rig.platform.fileNames.push_back(path);
        Press(form().sysConfig.SysConfigLoadBtn);
        // Loading disables the page and shows the loading panel; without this wait the checks that
        // follow would read a half-loaded page.
        settle();
    }

    Rig rig;
    QString folder;
};

TEST_F(SysConfigOnMeter, ASavedSetUpLoadsBackOntoThePageAndTheMeter)
{
    TZEMForm &f = form();
    SettingControls &s = f.mainSet;
    // A few choices of the page's own beyond what the meter holds.
    {
        // Blocking the edit's signals changes the text without running its change handlers, so
        // only the save records it.
        const QSignalBlocker quiet(f.measure.LogTimeEdit);
        f.measure.LogTimeEdit->setText(QStringLiteral("15"));
    }
    f.measure.THDGraph->setChecked(true);
    f.SetListRowCount(12);
    for (int row = 1; row <= 12; ++row) {
        // Rows are named row + 5, which gives the twelve rows distinct names; each row's function
        // is then read back from the list.
        f.SetListName(row, row + 5);
        f.ReadListFunctions(row);
    }
    // The count goes into both ListItemCount and slot 0 of ListItemFunc before SendListSetup sends
    // the list to the meter.
    f.list.ListItemCount = f.list.ListItemFunc[0] = 12;
    f.SendListSetup();
    // Fewer than three retries means the link carried the list set-up without failing.
    ASSERT_LT(f.link.RetryCount, 3);

    // The save is given the name Rig and writes Rig_SysConfig.txt into the folder, as the
    // existence check below confirms.
    rig.platform.fileNames.push_back(folder + QStringLiteral("/Rig"));
    Press(f.sysConfig.SysConfigSaveBtn);
    const QString path = folder + QStringLiteral("/Rig_SysConfig.txt");
    ASSERT_TRUE(QFile::exists(path));
    const Lines page = ShowPage(f);
    const Lines meter = AskMeter(f);
    // This confirms that the simulator's cf=6 start option reached the meter before the snapshot
    // is used as the reference.
    ASSERT_EQ(meter[1], ":CFACTOR? 6");

    // Everything changed: on the page by the user, and the list and integrator tab.
    Toggle(s.CFSetup->button(0));
    // Changing the crest factor, the VA configuration and the auto ranging can start a range
    // change that disables the panel, so the test waits after each of them.
    settle();
    Toggle(s.MeasMode->button(2));
    Toggle(s.VAConfigCheckBox);
    settle();
    Toggle(s.VoltAutoCheckBox);
    settle();
    Toggle(s.CurrentAutoCheckBox);
    settle();
    Toggle(s.SyncSourceSetup->button(0));
    Toggle(s.FilterSetup->button(1));
    Toggle(s.THDSetup->button(2));
    Toggle(s.AVGSetup->button(6));
    Toggle(s.PTCheck);
    Toggle(s.ShowLCDScreen->button(1));
    Toggle(s.MaxHold->button(0));
    // The display page is set by index on the combo box, since it is not a toggle.
    s.DisplayPage->setCurrentIndex(2);
    Toggle(f.measure.THDGraph);
    Toggle(f.measure.LogCheck);
    {
        // Signals are blocked for the same reason as the log time above: only the page shows the
        // change, and nothing goes to the meter.
        const QSignalBlocker quiet(f.measure.IntegSetTimeHHEdit);
        f.measure.IntegSetTimeHHEdit->setText(QStringLiteral("7"));
    }
    // The meter's integrator is set otherwise from its tab.
    const Lines integrator = AskIntegrator(f);
    Toggle(f.measure.IntegModeManual);
    Toggle(f.measure.IntegFuncAmpere);
    // Checks that the two toggles changed the meter's integrator, so the later comparison with the
    // saved replies shows the load restored them.
    ASSERT_NE(AskIntegrator(f), integrator);
    f.SetListRowCount(2);
    f.list.ListItemCount = f.list.ListItemFunc[0] = 2;
    f.SendListSetup();
    settle();
    ASSERT_LT(f.link.RetryCount, 3);
    // Both snapshots must differ before the load, or the equality checks after it would pass
    // without the load doing anything.
    ASSERT_NE(ShowPage(f), page);
    ASSERT_NE(AskMeter(f), meter);

    // Only the LAN lines received after this point are examined, so commands sent during set-up
    // cannot satisfy the order checks.
    const std::size_t before = rig.received(Link::LAN).size();
    load(path);
    // An empty message list means the load finished without telling the user about any error.
    EXPECT_EQ(rig.platform.messages(), Lines{});
    EXPECT_EQ(ShowPage(f), page);
    EXPECT_EQ(AskMeter(f), meter);
    // After a load, the group box title shows the name of the loaded file.
    EXPECT_EQ(f.sysConfig.TempSysConfigGroupBox->title(), QStringLiteral("Rig_SysConfig.txt"));

    // The integrator tab shows the file's settings, and the meter integrates by them.
    EXPECT_EQ(AskIntegrator(f), integrator);

    // The crest factor went out while the file was read, before the list set-up.
    const Lines all = rig.received(Link::LAN);
    // The min keeps the slice start inside the log even if the log holds fewer lines than before.
    const Lines sent(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    // A value that is not found equals end(), so the less-than check further down also fails when
    // :CFACTOR 6 was never sent.
    const auto cf = std::find(sent.begin(), sent.end(), ":CFACTOR 6");
    const auto count = std::find_if(sent.begin(), sent.end(),
                                    [](const std::string &line) { return line.rfind(":NUMERIC:NUMBER ", 0) == 0; });
    EXPECT_LT(cf, count);
    EXPECT_NE(count, sent.end());
    // These are the integrator mode and function the simulator started with, so they must go out
    // again during the load to undo the tab changes.
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":INTEGRATE:MODE STAN"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), ":INTEGRATE:FUNCTION WATT"), sent.end());
}

TEST_F(SysConfigOnMeter, AFileWrittenByHandLoads)
{
    // The name ends in _SysConfig.txt, like the files the save button writes.
    const QString path = folder + QStringLiteral("/Hand_SysConfig.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each section starts with a starred banner and has a row of headings, then a row of values;
    // the list section gives item numbers and function names in pairs.
    file.write("**********LogParameter**********\n"
               "LogState:Off LogTime:1 LogFileDirName:Hand\n"
               "**********SystemConfiguration**********\n"
               "MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average "
               "PTState PTRatio CTState CTRatio ShowLCDScreen DisplayPage GraphVA GraphHarmonics MaxHold "
               "V/A_RangeSkippingConfig VoltageConfig CurrentConfig\n"
               "AC CF3 150V 2A V Off Off IEC 4 Off 1 On 20 On Enlarge Off Off Off Off "
               "15V,30V,60V,150V,300V,600V 5mA,10mA,20mA,50mA,100mA,200mA,0.5A,1A,2A,5A,10A,20A\n"
               "**********Integrator**********\n"
               "Mode Function SetTime_HH SetTime_MM SetTime_SS\n"
               "Manual Watt 0 0 0\n"
               "**********ListMeasure**********\n"
               "Item Function\n"
               "1 Vrms 2 P 3 IHz\n"
               "**********END**********\n");
    file.close();

    TZEMForm &f = form();
    // The first eight items are mirrored on the meter's own screen.
    {
        // The box is ticked with its signals blocked, so nothing is sent now and only the load
        // decides what goes to the meter's display items.
        const QSignalBlocker quiet(f.measure.ListMeasItemScreenSync);
        f.measure.ListMeasItemScreenSync->setChecked(true);
    }
    load(path);
    EXPECT_EQ(rig.platform.messages(), Lines{});
    EXPECT_EQ(f.list.ListItemCount, 3);
    EXPECT_EQ(f.measure.ListMeasGrid->rowCount(), 3);
    // Item 3 in the file is IHz, which the list stores as function code 16.
    EXPECT_EQ(f.list.ListItemFunc[3], 16);
    EXPECT_EQ(f.mainSet.CTEdit->text(), QStringLiteral("20"));
    // The CT ratio of 20 from the file must reach the report copy as well as the main page.
    EXPECT_EQ(f.reportSet.CTEdit->text(), QStringLiteral("20"));
    // The range is checked by its label, so the test does not depend on where 150V sits in the
    // list of items.
    EXPECT_EQ(f.mainSet.VoltRange->items()[f.mainSet.VoltRange->itemIndex()], QStringLiteral("150V"));
    const Lines answers = AskMeter(f);
    // Each expected line only has to appear somewhere in the snapshot, so its position in AskMeter
    // does not matter and the queries left out are not checked.
    for (const char *expected :
         {":MODE? AC", ":CFACTOR? 3", ":VOLTAGE:AUTO? 0", ":VOLTAGE:RANGE? 150.0E+0", ":CURRENT:AUTO? 0", ":RCONFIG? 0",
          ":VOLTAGE:CONFIG? ALL", ":CURRENT:CONFIG? ALL", ":SYNCHRONIZE? VOLT", ":FILTER? 0", ":HARMONICS:THD? FUND",
          ":MEASURE:AVERAGING:COUNT? 4", ":SCALING:PT:STATE? 0", ":SCALING:CT:STATE? 1", ":SCALING:CT:RATIO? 20.000",
          ":DISPlAY:PAGE? ENLA"})
        EXPECT_NE(std::find(answers.begin(), answers.end(), expected), answers.end()) << expected;
    // These queries are not part of AskMeter; the three display items match the file's Vrms, P and
    // IHz because the mirror box was ticked.
    for (const auto &[query, reply] : {std::pair{":CURRENT:RANGE?", "2.000E+0"}, std::pair{":DISPLAY:ITEM1?", "U"},
                                       std::pair{":DISPLAY:ITEM2?", "P"}, std::pair{":DISPLAY:ITEM3?", "FI"}}) {
        f.SendCommand(query);
        EXPECT_EQ(f.ReadResponse(), reply) << query;
    }
}

} // namespace
