// The "Log Data" group against a meter on a loopback link: the name and interval entries, and list and
// integrator runs whose logging timer is driven tick by tick on a fixed clock.

#include "window/log_window.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

// Ticking the box enables both entries, and unticking it at the end disables them again. In
// between, the test checks what the entries filter as keys are typed, what they warn about, what
// they reject, and where the focus goes.
TEST_F(LogWindow, TheBoxEnablesTheEntriesWhichRejectBadNamesAndIntervals)
{
    auto &m = form->measure;
    EXPECT_FALSE(m.LogFileNameEdit->isEnabled());
    DoAction(m.LogCheck, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(m.LogFileNameEdit->isEnabled());
    EXPECT_TRUE(m.LogTimeEdit->isEnabled());

    // Typed separators and the characters names cannot hold never reach the entry.
    DoAction(m.LogFileNameEdit, QAccessibleActionInterface::setFocusAction());
    // The entry is cleared first so the keys land in an empty field. The nine characters between
    // the letters are dropped, so the ten letters are all that remain.
    m.LogFileNameEdit->clear();
    QTest::keyClicks(m.LogFileNameEdit, "a/b\\c:d*e?f\"g<h>i|j");
    EXPECT_EQ(m.LogFileNameEdit->text(), "abcdefghij");

    // An empty warning means no message is expected. The rejected field is the value EntryRejected
    // must hold after the row.
    struct Case {
        QLineEdit *edit;
        const char *text;
        bool enter; // Enter, else leaving the entry
        std::string warning;
        bool rejected;
    };
    // The rows run in order, and each starts from the flag the row before left. The rejected
    // interval "0" with Enter expects false only because "3600" had just cleared the flag. "r|n"
    // with Enter expects true only because "x:y" set it. In this table, 1 and 3600 pass while 0
    // and 3601 are rejected.
    const Case cases[] = {
        {m.LogTimeEdit, "0", false, kTimeWarning, true},
        {m.LogTimeEdit, "1", false, "", false},
        {m.LogTimeEdit, "3601", false, kTimeWarning, true},
        {m.LogTimeEdit, "3600", false, "", false},
        {m.LogTimeEdit, "0", true, kTimeWarning, false}, // Enter warns but rejects nothing
        {m.LogTimeEdit, "", false, "", false},           // an empty entry is let be
        // A pasted name is checked on leaving; the Windows separator too.
        {m.LogFileNameEdit, "a\\b", false, kNameWarning, true},
        {m.LogFileNameEdit, "Run1", false, "", false},
        {m.LogFileNameEdit, "x:y", false, kNameWarning, true},
        {m.LogFileNameEdit, "r|n", true, kNameWarning, true}, // Enter leaves the rejection as it was
        // A name that passes moves the focus on, and leaving it takes the rejection back.
        {m.LogFileNameEdit, "Run1", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString() + " '" + c.text + "'" + (c.enter ? " Enter" : ""));
        // Records are cleared so that messages() holds only this row's warning.
        platform.clearRecords();
        typeInto(c.edit, c.text);
        if (c.enter)
            QTest::keyClick(c.edit, Qt::Key_Return);
        else
            DoAction(m.LogCheck, QAccessibleActionInterface::setFocusAction());
        EXPECT_EQ(platform.messages(), c.warning.empty() ? Lines{} : Lines{c.warning});
        EXPECT_EQ(form->EntryRejected, c.rejected);
        // A warning keeps the focus in the entry. Without one, Enter moves the focus to the group
        // box and leaving moves it to the box.
        QWidget *focus = !c.warning.empty() ? static_cast<QWidget *>(c.edit)
                         : c.enter          ? static_cast<QWidget *>(m.LogGroupBox)
                                            : static_cast<QWidget *>(m.LogCheck);
        EXPECT_EQ(QApplication::focusWidget(), focus)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }

    // Start checks both entries as if they were left: a bad interval keeps the measurement from
    // starting.
    typeInto(m.LogTimeEdit, "0");
    // The flag is cleared so that any rejection comes from Start's own check.
    form->EntryRejected = false;
    platform.clearRecords();
    // The meter's record is emptied so that the check below shows that this Start sent it nothing.
    meter.clear();
    Press(m.MeasItemStartBtn);
    EXPECT_EQ(platform.messages(), Lines{kTimeWarning});
    EXPECT_FALSE(form->cycle.Measuring);
    EXPECT_EQ(meter.lines(), Lines{});

    DoAction(m.LogCheck, QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(m.LogFileNameEdit->isEnabled());
    EXPECT_FALSE(m.LogTimeEdit->isEnabled());
}

TEST_F(LogWindow, AListRunLogsEverySecondAndLeavesItsSnapshotsOnStop)
{
    // The run is named Run1 and logs at a 1 s interval.
    setUpLog("Run1", "1");
    startMeasuring();
    ASSERT_TRUE(form->LogTimer->isActive());

    tick(0); // 15:30:44: arms only
    EXPECT_FALSE(QDir(folder).exists());
    tick();    // 15:30:45: the run's folder, its list log and the first record
    tick();    // 15:30:46
    tick(300); // the same second again: it waits for the next one and counts one
    Press(form->measure.MeasItemStopBtn);
    // Stop leaves the timer running so that one more tick can write the final record; after that
    // tick the timer stops.
    EXPECT_TRUE(form->LogTimer->isActive());
    tick(); // the final record, END and the snapshots
    EXPECT_FALSE(form->LogTimer->isActive());

    const std::string columns =
        " Record_No       Vrms_1   Unit       Irms_2   Unit          P_3   Unit         VA_4   Unit"
        "        VHz_5   Unit         PF_6   Unit        VAR_7   Unit        IHz_8   Unit                   Time\n";
    const std::string values =
        "     +230.12      V      +1.5000      A      +1.0000      W      +1.0000   "
        "  VA      +1.0000     Hz      +1.0000             +1.0000    var      +1.0000     Hz    ";
    // There are four records, from 15:30:45 to 15:30:48: three from the ticks before Stop and the
    // final one written after it. Each carries the same readings.
    EXPECT_EQ(ReadLog(listLog(1)), Head(listLog(1)) + "**********TestResult**********\n" + columns + "         1 "
                                       + values + "2019/10/04-15:30:45\n" + "         2 " + values
                                       + "2019/10/04-15:30:46\n" + "         3 " + values + "2019/10/04-15:30:47\n"
                                       + "         4 " + values + "2019/10/04-15:30:48\n"
                                       + "**********END**********\n");

    const Lines wave = SplitLines(ReadLog(folder + "/Run1_GraphVAMeas-191004153045.txt"));
    // The line count is made up of 5 head lines, the TestResult and column lines, 480 samples and
    // END, so the samples sit at indexes 7 to 486.
    ASSERT_EQ(wave.size(), 5U + 2U + 480U + 1U);
    EXPECT_EQ(wave[5], "**********TestResult**********");
    EXPECT_EQ(wave[6], " Record_No      Voltage Unit      Current Unit");
    EXPECT_EQ(wave[7], "         1        0.000    V        0.000   mA");
    EXPECT_EQ(wave[486], "       480        0.000    V        0.000   mA");
    EXPECT_EQ(wave[487], "**********END**********");

    const Lines harm = SplitLines(ReadLog(folder + "/Run1_GraphTHDMeas-191004153045.txt"));
    // The count adds up to 26 lines. The column line is at index 11, the first of the 13 harmonic
    // rows at 12, and END at 25.
    ASSERT_EQ(harm.size(), 5U + 1U + 5U + 1U + 13U + 1U);
    EXPECT_EQ(harm[11], "    THD_No      Voltage Unit          Hdf Unit      Current Unit          Hdf Unit");
    EXPECT_EQ(harm[12], "         1         Null    V         Null    %         Null    A         Null    %");
    EXPECT_EQ(harm[25], "**********END**********");

    // Each of the four charts must load as a BMP and begin with the "BM" signature.
    for (const char *chart : {"_Graph_V", "_Graph_A", "_GraphTHD_V", "_GraphTHD_A"}) {
        const QString path = folder + "/Run1" + chart + "-191004153045.bmp";
        EXPECT_FALSE(QImage(path, "BMP").isNull()) << path.toStdString();
        EXPECT_EQ(ReadAll(path).substr(0, 2), "BM") << path.toStdString();
    }
    // The seven files are the list log, the two text snapshots and the four bitmaps.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);
}

TEST_F(LogWindow, RecordsFollowTheIntervalInWholeSeconds)
{
    struct Case {
        const char *interval;
        Lines times;
    };
    const Case cases[] = {
        {"7", {"2019/10/04-15:30:45", "2019/10/04-15:30:52", "2019/10/04-15:30:59"}},
        {"5", {"2019/10/04-15:31:45", "2019/10/04-15:31:50", "2019/10/04-15:31:55"}},
    };
    // Only the first case sets up the log. The second retypes the interval and moves the clock,
    // and so the expected folder, a minute on.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        if (first)
            setUpLog("Run1", c.interval);
        else
            typeInto(form->measure.LogTimeEdit, c.interval);
        if (!first) {
            now = QDateTime(QDate(2019, 10, 4), QTime(15, 31, 44));
            folder = QString::fromStdString(form->folders.MeasResultFolder) + "/Run1-191004153145";
        }
        startMeasuring();
        tick(0);
        // With 7 s, the fifteen ticks from 15:30:45 give records at :45, :52 and :59. With 5 s
        // from 15:31:45, they give :45, :50 and :55.
        for (int second = 0; second < 15; ++second) // 15:30:45 to 15:30:59
            tick();
        const Lines lines = SplitLines(
            ReadLog(folder + (first ? "/Run1_ListMeas-191004153045-001.txt" : "/Run1_ListMeas-191004153145-001.txt")));
        ASSERT_GE(lines.size(), 7U);
        Lines times;
        // Records begin at index 7, after the head and the two title lines.
        for (std::size_t i = 7; i < lines.size(); ++i)
            times.push_back(RecordTime(lines[i]));
        EXPECT_EQ(times, c.times);
        // The times are read before Stop, so the final record written by the next tick is not
        // among them.
        Press(form->measure.MeasItemStopBtn);
        tick();
        first = false;
    }
}

TEST_F(LogWindow, ALostLinkEndsTheLogAndTheNextStartBeginsAnother)
{
    setUpLog("Run1", "1");
    startMeasuring();
    tick(0);
    tick();
    tick();
    form->GoOffLine();
    EXPECT_FALSE(form->LogTimer->isActive());
    const Lines lines = SplitLines(ReadLog(listLog(1)));
    // The expected lines are the 7 head and title lines, two records, then the OffLine and END
    // markers.
    ASSERT_EQ(lines.size(), 7U + 2U + 2U);
    EXPECT_EQ(lines[9], "**********OffLine**********");
    EXPECT_EQ(lines[10], "**********END**********");
    // Going off-line again marks nothing twice.
    form->GoOffLine();
    EXPECT_EQ(SplitLines(ReadLog(listLog(1))).size(), 11U);
}

TEST_F(LogWindow, A36001stRecordGoesIntoTheNextNumberedFile)
{
    setUpLog("Run1", "1");
    startMeasuring();
    tick(0);
    // The loop writes records 1 to 36001; the last of them no longer fits in file 001.
    for (int i = 0; i < 36001; ++i)
        tick();
    const std::string first = ReadLog(listLog(1));
    const Lines firstLines = SplitLines(first);
    // The first file holds 36000 records and its END.
    ASSERT_EQ(firstLines.size(), 7U + 36000U + 1U);
    EXPECT_EQ(firstLines[7].substr(0, 11), "         1 ");
    EXPECT_EQ(firstLines[7 + 35999].substr(0, 11), "     36000 ");
    EXPECT_EQ(firstLines.back(), "**********END**********");

    // The next file has a head of its own, made when it began (36000 s after the first record).
    const Lines second = SplitLines(ReadLog(listLog(2)));
    // The second file has only its 7 head and title lines and record 36001, with no END because
    // the run is still logging.
    ASSERT_EQ(second.size(), 8U);
    EXPECT_EQ(second[0], "Date:2019/10/05");
    // 15:30:45 on 10/04 plus 36000 s, which is 10 hours, gives 01:30:45 on 10/05.
    EXPECT_EQ(second[1], "Time:01:30:45");
    EXPECT_EQ(second[2], "File_Name:" + QDir::toNativeSeparators(listLog(2)).toStdString());
    EXPECT_EQ(second[7].substr(0, 11), "     36001 ");
    EXPECT_EQ(RecordTime(second[7]), "2019/10/05-01:30:45");
}

TEST_F(LogWindow, ATimedIntegrationEndsItsLogAtTheTimeOut)
{
    auto &m = form->measure;
    // Standard mode is set with a time of 3 s, entered with Enter.
    DoAction(m.IntegModeStandard, QAccessibleActionInterface::toggleAction());
    typeInto(m.IntegSetTimeSSEdit, "3");
    QTest::keyClick(m.IntegSetTimeSSEdit, Qt::Key_Return);
    setUpLog("Run1", "1");
    Press(m.IntegStartBtn);
    // The wait lasts until the integrator has run at least 3 ticks, or 5000 ms at most.
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->cycle.IntegRunTicks >= 3; }, 5000));
    tick(0); // arms
    tick();  // the log and its first record
    // Once the meter reports 3 elapsed seconds, the state must turn to Timeout and MeasTimer must
    // stop.
    reportElapsed(3);
    ASSERT_TRUE(TestPlatform::waitUntil(
        [&] { return m.IntegStateLab->text() == "Timeout" && !form->MeasTimer->isActive(); }, 5000));
    tick(); // the final record and END at once
    EXPECT_FALSE(form->LogTimer->isActive());
    Press(m.IntegResetBtn);

    const QString path = folder + "/Run1_IntegMeas-191004153045-001.txt";
    // WP is WP+ plus WP-, so 1.5000 + (-0.2655) = 1.2345.
    const std::string values = "     +1.2345     Wh      +1.5000     Wh      -0.2655     Wh      +5.0000    "
                               "mAh      +5.0000    mAh      +5.0000    mAh    ";
    // The integrator log adds Mode, Function and SetTime lines after the head and holds only two
    // records, 15:30:45 and 15:30:46.
    EXPECT_EQ(ReadLog(path),
              Head(path)
                  + "Mode:Standard\n"
                    "Function: :Watt\n"
                    "SetTime:     0:0:3\n"
                    "**********TestResult**********\n"
                    " Record_No           WP   Unit          WP+   Unit          WP-   Unit"
                    "            q   Unit           q+   Unit           q-   Unit                   Time\n"
                    "         1 "
                  + values + "2019/10/04-15:30:45\n" + "         2 " + values + "2019/10/04-15:30:46\n"
                  + "**********END**********\n");
}

TEST_F(LogWindow, AnEmptyNameOrOneThatCouldLeaveTheResultsFolderLogsAsTemp)
{
    setUpLog("Run1", "1");
    const QString results = QString::fromStdString(form->folders.MeasResultFolder);
    struct Case {
        QString name;
        QString folder;
    };
    // Each case starts one second later, so the Temp folders are stamped 45, 46 and 47.
    const Case cases[] = {
        {"", "Temp-191004153045"},
        {"..", "Temp-191004153046"},
        // Pasted, a control character passes the entry but never reaches a path.
        {"a\nb", "Temp-191004153047"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        typeInto(form->measure.LogFileNameEdit, c.name);
        DoAction(form->measure.LogCheck, QAccessibleActionInterface::setFocusAction());
        startMeasuring();
        tick(0);
        tick();
        Press(form->measure.MeasItemStopBtn);
        tick();
        // mid(5) drops "Temp-", leaving the stamp the file name also uses.
        const QString log = results + "/" + c.folder + "/Temp_ListMeas-" + c.folder.mid(5) + "-001.txt";
        // The expected lines are the 7 head and title lines, the record from the tick and the
        // final record after Stop, and END.
        EXPECT_EQ(SplitLines(ReadLog(log)).size(), 7U + 2U + 1U) << log.toStdString();
        now = now.addMSecs(-1000);
    }
    // Exactly three folders exist below the results folder, one per case.
    EXPECT_EQ(QDir(results).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);
}

} // namespace
