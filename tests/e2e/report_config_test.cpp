// The report configuration against zem-sim: Default brings the meter to the standby test's set-up,
// and a loaded configuration file sends the set-up of the report page's System tab; the meter's own
// answers show what it holds afterwards.

#include "app/choice_groups.h"
#include "fixtures/accessible_actions.h"
#include "rig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// What the meter itself answers to the queries of the settings a report configuration sets.
Lines AskMeter(TZEMForm &form)
{
    Lines answers;
    // Each query is sent and its reply read before the next query goes out, so every entry pairs a
    // query with its own answer, for example ":MODE? AC". The query order fixes the order the
    // expected lists below must follow.
    for (const char *query : {":MODE?",
                              ":CFACTOR?",
                              ":VOLTAGE:AUTO?",
                              ":VOLTAGE:RANGE?",
                              ":CURRENT:AUTO?",
                              ":CURRENT:RANGE?",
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
                              ":MEASURE:MHOLD?"}) {
        form.SendCommand(query);
        answers.push_back(std::string(query) + " " + form.ReadResponse());
    }
    return answers;
}

// Fixture for both tests: a meter started far from the test's set-up, reached over LAN, with the
// Test Report page open on its configuration tab and its buttons enabled.
class ReportConfigOnMeter : public ::testing::Test {
protected:
    // The options are built in a lambda that is called at once, so the rig member is constructed
    // from them before the constructor body runs.
    ReportConfigOnMeter()
        : rig([] {
              // A meter far from the test's set-up: CF6, DC, range skipping, scaling, averaging.
              SimOptions options;
              // Each "--set" pair presets one zem-sim setting. With skip=1 and a vranges list, a
              // later ":VOLTAGE:CONFIG? ALL" can only come from the page resetting the skipping
              // lists.
              options.extraArgs = {"--set", "cf=6",     "--set", "mode=DC", "--set", "vrange=2",     "--set", "sync=I",
                                   "--set", "filter=1", "--set", "zero=1",  "--set", "avg=16",       "--set", "thd=CSA",
                                   "--set", "pt=2.5",   "--set", "skip=1",  "--set", "vranges=0,2,5"};
              return options;
          }())
    {
    }

    // A fatal failure here stops gtest from running the test body, so neither test runs against a
    // simulator that did not start or a link that did not connect.
    void SetUp() override
    {
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        ASSERT_TRUE(rig.connect(Link::LAN));
        TZEMForm &f = form();
        // The window is shown because isVisible() stays false for every child of a window that was
        // never shown, which would make settle's check on LoadParaPanel pass at once.
        f.show();
        f.ui.ZEMPage->setTabVisible(TZEMForm::PageTestReport, true);
        f.ui.ZEMPage->setCurrentIndex(TZEMForm::PageTestReport);
        // Report mode and the settings copy come before the configuration tab is selected, so the
        // report's setting controls start out equal to the main ones.
        f.ReportMode = true;
        f.CopySettingsToReport();
        f.testReport.TestReportPage->setCurrentWidget(f.testReport.TestReportConfigurationTab);
        f.EnableReportConfigButtons(true);
        // The folder is read after connecting; the load test writes its hand-made file there.
        folder = QString::fromStdString(f.folders.ReportConfigFolder);
    }

    TZEMForm &form() { return *rig.form; }

    // Until the page is free again after the defaults or a load.
    void settle()
    {
        // Polls for up to 20 s until the report settings panel and the page are enabled and the
        // load panel is hidden. A timeout is a fatal failure that returns only from settle.
        ASSERT_TRUE(rig.waitUntil(
            [&] {
                return form().reportSet.Panel->isEnabled() && !form().LoadParaPanel->isVisible()
                       && form().ui.ZEMPage->isEnabled();
            },
            20000));
    }

    Rig rig;
    QString folder;
};

TEST_F(ReportConfigOnMeter, DefaultBringsTheMeterAndThePageToTheTestSetUp)
{
    TZEMForm &f = form();
    // A fixed clock makes the dated texts predictable: 2026-03-07 09:05:01 gives report number
    // "Temp-20260307090501" and test time "2026/03/07-09:05:01".
    rig.platform.setClock(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)));
    // A name typed beforehand shows that Default overwrites the cell with its own default text.
    f.SetReportCell(f.testReport.TestReportConfigGrid, 1, 1, QStringLiteral("Someone"));
    Press(f.testReport.TestReportConfigDefaultBtn);
    settle();
    // Default must finish without any message to the user.
    EXPECT_EQ(rig.platform.messages(), Lines{});
    // The standby test's set-up as the meter reports it: AC, CF3, fixed 600 V and 20 A ranges,
    // skipping off with ALL ranges, averaging 2, scaling off with ratio 1.000, display on the MEAS
    // page.
    EXPECT_EQ(AskMeter(f), (Lines{":MODE? AC",
                                  ":CFACTOR? 3",
                                  ":VOLTAGE:AUTO? 0",
                                  ":VOLTAGE:RANGE? 600.0E+0",
                                  ":CURRENT:AUTO? 0",
                                  ":CURRENT:RANGE? 20.000E+0",
                                  ":RCONFIG? 0",
                                  ":VOLTAGE:CONFIG? ALL",
                                  ":CURRENT:CONFIG? ALL",
                                  ":SYNCHRONIZE? VOLT",
                                  ":FILTER? 0",
                                  ":ZERO? 0",
                                  ":HARMONICS:THD? FUND",
                                  ":MEASURE:AVERAGING:COUNT? 2",
                                  ":SCALING:PT:STATE? 0",
                                  ":SCALING:PT:RATIO? 1.000",
                                  ":SCALING:CT:STATE? 0",
                                  ":SCALING:CT:RATIO? 1.000",
                                  ":SYSTem:LCD? 1",
                                  ":DISPlAY:PAGE? MEAS",
                                  ":MEASURE:MHOLD? 0"}));
    // The texts of a new report, dated by the clock; the System Configuration page follows.
    const Ui::TestReportForm &t = f.testReport;
    EXPECT_EQ(t.TestReportNoEdit->text(), QStringLiteral("Temp-20260307090501"));
    EXPECT_EQ(t.TestReportConfigGrid->item(1, 1)->text(), QStringLiteral("Durevided Edar Ad"));
    EXPECT_EQ(t.TestReportConfigGrid->item(15, 1)->text(), QStringLiteral("2026/03/07-09:05:01"));
    EXPECT_EQ(t.TestReportConfig1Grid->item(4, 1)->text(), QStringLiteral("2026/03/07"));
    EXPECT_EQ(t.ReportStopMMEdit->text(), QStringLiteral("20"));
    // Index 0 of CFSetup is CF3, matching ":CFACTOR? 3" above.
    EXPECT_EQ(f.mainSet.THDSetup->itemIndex(), 0);
    EXPECT_EQ(f.mainSet.CFSetup->itemIndex(), 0);
    // QList::value returns an empty string for index -1, so a range group with nothing selected
    // fails this comparison instead of reading out of bounds.
    EXPECT_EQ(f.mainSet.VoltRange->items().value(f.mainSet.VoltRange->itemIndex()), QStringLiteral("600V"));
}

TEST_F(ReportConfigOnMeter, ALoadedFileSendsItsSetUpToTheMeter)
{
    // The file sits in the report configuration folder and follows the section layout the Load
    // reads.
    const QString path = folder + QStringLiteral("/Hand_ReportConfig.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The System Configuration line's values follow its header word by word: AC, CF3, 150V, 2A, CT
    // On with ratio 20, display page Enlarge and skipping Off with every range listed.
    file.write("**********ReportConfiguration**********\n"
               "TestReportNo:E2E\nStopTime:0000:10:00\n"
               "=====Customer=====\nName:A\nAddress:B\n(null)\n"
               "=====UnitUnderTest=====\nManufacturer:C\nDescription:D\nModel:E\nSerialNumber:F\n"
               "RatedVoltage:G\nRatedFrequency:H\nDocumentation_Ref:I\n"
               "=====TestConditions=====\nTime_of_Test:J\nTestVoltage:K\nTestFrequency:L\n"
               "VoltageDistortion:M\nVoltageCrestFactor:N\nTemperature:O\nHumidity:P\n"
               "=====Issuer=====\nName:Q\nAddress:R\n(null)\nDate_of_issue:S\nTestMethod:Average\n"
               "=====TestOfficer=====\nFullName:T\n"
               "=====Limit=====\n"
               "Item Function Max.Limit Unit Min.Limit Unit\n"
               "1 Power 1.0000 W n/a n/a\n2 Voltage n/a n/a n/a n/a\n3 Current n/a n/a n/a n/a\n"
               "4 Frequency n/a n/a n/a n/a\n5 PowerFactor n/a n/a n/a n/a\n6 VoltageCrestFactor n/a n/a n/a n/a\n"
               "7 CurrentCrestFactor n/a n/a n/a n/a\n8 VoltageTHD n/a n/a n/a n/a\n9 ResultInterval n/a n/a n/a n/a\n"
               "**********SystemConfiguration**********\n"
               "MeasureMode CrestFactor VoltageRange CurrentRange SyncSource Filter AutoZero Harmonics Average "
               "PTState PTRatio CTState CTRatio ShowLCDScreen DisplayPage MaxHold V/A_RangeSkippingConfig "
               "VoltageConfig CurrentConfig\n"
               "AC CF3 150V 2A V Off Off IEC 4 Off 1 On 20 On Enlarge Off Off "
               "15V,30V,60V,150V,300V,600V 5mA,10mA,20mA,50mA,100mA,200mA,0.5A,1A,2A,5A,10A,20A\n"
               "**********END**********\n");
    file.close();

    TZEMForm &f = form();
    // The path is queued on the platform before the press, so the Load finds it when it asks for a
    // file name.
    rig.platform.fileNames.push_back(path);
    Press(f.testReport.TestReportConfigLoadBtn);
    settle();
    // A well-formed file must load without any message to the user.
    EXPECT_EQ(rig.platform.messages(), Lines{});
    // The file's values as the meter echoes them: "150V" becomes 150.0E+0, "2A" becomes 2.000E+0,
    // "On 20" gives CT state 1 with ratio 20.000, Enlarge gives ENLA, and Average 4 gives a count
    // of 4.
    EXPECT_EQ(AskMeter(f), (Lines{":MODE? AC",
                                  ":CFACTOR? 3",
                                  ":VOLTAGE:AUTO? 0",
                                  ":VOLTAGE:RANGE? 150.0E+0",
                                  ":CURRENT:AUTO? 0",
                                  ":CURRENT:RANGE? 2.000E+0",
                                  ":RCONFIG? 0",
                                  ":VOLTAGE:CONFIG? ALL",
                                  ":CURRENT:CONFIG? ALL",
                                  ":SYNCHRONIZE? VOLT",
                                  ":FILTER? 0",
                                  ":ZERO? 0",
                                  ":HARMONICS:THD? FUND",
                                  ":MEASURE:AVERAGING:COUNT? 4",
                                  ":SCALING:PT:STATE? 0",
                                  ":SCALING:PT:RATIO? 1.000",
                                  ":SCALING:CT:STATE? 1",
                                  ":SCALING:CT:RATIO? 20.000",
                                  ":SYSTem:LCD? 1",
                                  ":DISPlAY:PAGE? ENLA",
                                  ":MEASURE:MHOLD? 0"}));
    // Both pages show the file's set-up; the known ranges are the ones the meter confirmed.
    for (const SettingControls *set : {&f.reportSet, &f.mainSet}) {
        // Both the Test Report copy and the System Configuration page must show the loaded ranges,
        // not just the one the Load ran from.
        EXPECT_EQ(set->VoltRange->items().value(set->VoltRange->itemIndex()), QStringLiteral("150V"));
        EXPECT_EQ(set->CurrentRange->items().value(set->CurrentRange->itemIndex()), QStringLiteral("2A"));
        EXPECT_EQ(set->CTEdit->text(), QStringLiteral("20"));
    }
    EXPECT_EQ(f.settings.KnownVoltRange, 3);
    // The report's own texts come from the same file: TestReportNo sets the number field.
    EXPECT_EQ(f.testReport.TestReportNoEdit->text(), QStringLiteral("E2E"));
    // Row 1 of the limit grid is the Power line, and column 2 holds its Max.Limit from the file.
    EXPECT_EQ(f.testReport.ReportLimitGrid->item(1, 2)->text(), QStringLiteral("1.0000"));
}

} // namespace
