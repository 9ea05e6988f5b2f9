// Logging across runs: what one run leaves behind (its names, numbers, flags and timer) must never
// make the next run write into the files of an earlier one.

#include "window/log_window.h"

#include <csignal>

#include <sys/resource.h>

namespace {

using Files = std::map<QString, std::string>;

// The files whose name holds part, below the results folder.
std::vector<QString> FilesNamed(const Files &files, const QString &part)
{
    std::vector<QString> found;
    for (const auto &[path, bytes] : files)
        if (path.contains(part))
            found.push_back(path);
    return found;
}

std::vector<std::string> Paths(const std::vector<QString> &paths)
{
    std::vector<std::string> texts;
    for (const QString &path : paths)
        texts.push_back(path.toStdString());
    return texts;
}

TEST_F(LogWindow, AListRunBesideAnUnloggedIntegrationGetsFilesOfItsOwn)
{
    setUpLog("Run1", "1");
    // The first run: the integrator logs, and a measurement logs beside it in the same folder.
    startIntegrator();
    tick(0); // arms the integrator log
    tick();  // 15:30:45: the folder, the integrator log and its first record
    startMeasuring();
    tick(); // arms the list log
    tick(); // the list log and its first record
    Press(form->measure.MeasItemStopBtn);
    tick(); // the list's final record, END and the snapshots
    stopIntegrator();
    tick(); // the integrator's final record
    Press(form->measure.IntegResetBtn);
    const Files first = resultFiles();
    ASSERT_EQ(FilesNamed(first, "_ListMeas-").size(), 1U);
    ASSERT_EQ(FilesNamed(first, "_IntegMeas-").size(), 1U);
    ASSERT_EQ(FilesNamed(first, ".bmp").size(), 4U);

    // An integration that does not log: the box unticked, its question answered Cancel.
    DoAction(form->measure.LogCheck, QAccessibleActionInterface::toggleAction());
    platform.answers = {false};
    startIntegrator();
    ASSERT_FALSE(form->measure.LogCheck->isChecked());

    // A measurement while it runs, its question answered OK: this run logs, into files of its own.
    now = now.addSecs(60);
    platform.answers = {true};
    startMeasuring();
    ASSERT_TRUE(form->measure.LogCheck->isChecked());
    // Ticked by the answer, the box makes its entries usable as a user's tick does.
    EXPECT_TRUE(form->measure.LogFileNameEdit->isEnabledTo(form->measure.LogGroupBox));
    EXPECT_TRUE(form->measure.LogTimeEdit->isEnabledTo(form->measure.LogGroupBox));
    tick(0);
    tick();
    tick();
    Press(form->measure.MeasItemStopBtn);
    tick();
    stopIntegrator();
    tick();
    tick();
    Press(form->measure.IntegResetBtn);

    EXPECT_EQ(changedSince(first), std::vector<std::string>{});
    const Files after = resultFiles();
    const std::vector<QString> lists = FilesNamed(after, "_ListMeas-");
    ASSERT_EQ(lists.size(), 2U);
    // The new list log is in a folder of its own and holds this run's records.
    const QString fresh = first.count(lists[0]) ? lists[1] : lists[0];
    EXPECT_NE(QFileInfo(fresh).path(), QFileInfo(FilesNamed(first, "_ListMeas-")[0]).path());
    const Lines lines = SplitLines(ReadLog(fresh));
    ASSERT_GE(lines.size(), 10U);
    EXPECT_EQ(lines.back(), "**********END**********");
    EXPECT_EQ(lines[7].substr(0, 11), "         1 ");
    // The integration that did not log left no file anywhere.
    EXPECT_EQ(FilesNamed(after, "_IntegMeas-").size(), 1U);
    EXPECT_EQ(FilesNamed(after, ".bmp").size(), 8U);
}

TEST_F(LogWindow, IntegratorLogsNumberedAfterAResetNeverTruncateAnEarlierOne)
{
    setUpLog("Run1", "1");
    // A measurement with an integration reset during it: the integrator moves on to file 002.
    startMeasuring();
    tick(0);
    tick();
    startIntegrator();
    tick();
    tick();
    stopIntegrator();
    tick();
    resetIntegrator();
    tick();
    Press(form->measure.MeasItemStopBtn);
    tick();
    const Files first = resultFiles();
    ASSERT_EQ(FilesNamed(first, "_IntegMeas-").size(), 1U);

    // The next measurement, with two integrations reset during it.
    now = now.addSecs(60);
    startMeasuring();
    tick(0);
    tick();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        startIntegrator();
        tick();
        tick();
        stopIntegrator();
        tick();
        resetIntegrator();
        tick();
    }
    const Files second = resultFiles();
    Press(form->measure.MeasItemStopBtn);
    tick();

    EXPECT_EQ(changedSince(first), std::vector<std::string>{});
    // Each integration has a log of its own, numbered from 001 in the new run's folder, and each
    // holds its own records and one END.
    const std::vector<QString> integ = FilesNamed(resultFiles(), "_IntegMeas-");
    ASSERT_EQ(integ.size(), 3U);
    for (const QString &path : integ) {
        SCOPED_TRACE(path.toStdString());
        const std::string text = ReadLog(path);
        EXPECT_EQ(text.find("**********END**********"), text.size() - 24) << text;
        EXPECT_NE(text.find("         2 "), std::string::npos) << text;
        EXPECT_EQ(SplitLines(text)[2], "File_Name:" + QDir::toNativeSeparators(path).toStdString());
    }
    EXPECT_TRUE(integ[1].endsWith("-001.txt")) << integ[1].toStdString();
    EXPECT_TRUE(integ[2].endsWith("-002.txt")) << integ[2].toStdString();
    EXPECT_EQ(QFileInfo(integ[1]).path(), QFileInfo(integ[2]).path());
    EXPECT_EQ(changedSince(second).size(), 1U); // only the list log of the measurement, at its end
}

TEST_F(LogWindow, AnIntegrationEndedBeforeItsFirstRecordWritesNoEnd)
{
    setUpLog("Run1", "1");
    startIntegrator();
    tick(0);
    tick();
    stopIntegrator();
    tick();
    Press(form->measure.IntegResetBtn);
    const Files first = resultFiles();
    ASSERT_EQ(FilesNamed(first, "_IntegMeas-").size(), 1U);

    // Started, stopped and reset before the log's first record.
    now = now.addSecs(60);
    startIntegrator();
    tick(0); // arms only
    stopIntegrator();
    Press(form->measure.IntegResetBtn);
    tick();
    tick();
    // The same while a measurement logs beside it: the list side builds the run's folder.
    startMeasuring();
    tick(0);
    tick();
    Press(form->measure.IntegStartBtn);
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->measure.IntegStateLab->text() == "Running"; }, 5000));
    stopIntegrator();
    Press(form->measure.IntegResetBtn);
    tick();
    Press(form->measure.MeasItemStopBtn);
    tick();

    EXPECT_EQ(changedSince(first), std::vector<std::string>{});
    EXPECT_EQ(Paths(FilesNamed(resultFiles(), "_IntegMeas-")), Paths(FilesNamed(first, "_IntegMeas-")));
}

// Logs whose interval is long enough that a record besides the first can only be a run's last.
class LogAfterStop : public LogWindow {
protected:
    void SetUp() override
    {
        LogWindow::SetUp();
        setUpLog("Run1", "600");
    }

    // Stops the integrator and acts the moment the meter has taken the stop, before the two
    // readings that follow it (at least 400 ms) are in.
    void stopThen(const std::function<void()> &act)
    {
        Press(form->measure.IntegStopBtn);
        ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->measure.IntegStateLab->text() == "Stop"; }, 5000));
        act();
    }

    QString integLog() const { return folder + "/Run1_IntegMeas-191004153045-001.txt"; }

    // The record numbers of a log: its lines that begin with a number right-aligned in ten places.
    static std::vector<std::string> Records(const std::string &text)
    {
        std::vector<std::string> records;
        for (const std::string &line : SplitLines(text)) {
            const std::string field = line.substr(0, 10);
            const std::size_t digits = field.find_first_not_of(' ');
            if (line.size() > 11 && line[10] == ' ' && digits != std::string::npos
                && field.find_first_not_of("0123456789", digits) == std::string::npos)
                records.push_back(field.substr(digits));
        }
        return records;
    }
};

TEST_F(LogAfterStop, AResetAfterTheLastReadingsLeavesTheNextRunItsTimer)
{
    startIntegrator();
    tick(0);
    tick(); // the first record
    stopIntegrator();
    // Reset before the tick that would write the final record.
    Press(form->measure.IntegResetBtn);
    const std::string first = ReadLog(integLog());
    EXPECT_EQ(Records(first).size(), 2U) << first;
    EXPECT_EQ(SplitLines(first).back(), "**********END**********");
    EXPECT_FALSE(form->LogTimer->isActive());

    // The next integration logs on past its first record.
    now = now.addSecs(60);
    typeInto(form->measure.LogTimeEdit, "1");
    DoAction(form->measure.LogCheck, QAccessibleActionInterface::setFocusAction());
    startIntegrator();
    tick(0);
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_TRUE(form->LogTimer->isActive());
    EXPECT_EQ(ReadLog(integLog()), first);
    const std::vector<QString> logs = FilesNamed(resultFiles(), "_IntegMeas-");
    ASSERT_EQ(logs.size(), 2U);
    EXPECT_EQ(Records(ReadLog(logs[1])).size(), 4U) << ReadLog(logs[1]);
}

TEST_F(LogAfterStop, AResetDuringTheLastReadingsWritesTheFinalRecord)
{
    startIntegrator();
    tick(0);
    tick();
    stopThen([&] { Press(form->measure.IntegResetBtn); });
    const std::string text = ReadLog(integLog());
    EXPECT_EQ(Records(text).size(), 2U) << text;
    EXPECT_EQ(SplitLines(text).back(), "**********END**********");
    EXPECT_FALSE(form->LogTimer->isActive());

    // The next measurement takes the interval typed now.
    now = now.addSecs(60);
    typeInto(form->measure.LogTimeEdit, "2");
    DoAction(form->measure.LogCheck, QAccessibleActionInterface::setFocusAction());
    startMeasuring();
    tick(0);
    for (int i = 0; i < 5; ++i)
        tick();
    const std::vector<QString> lists = FilesNamed(resultFiles(), "_ListMeas-");
    ASSERT_EQ(lists.size(), 1U);
    const Lines lines = SplitLines(ReadLog(lists[0]));
    Lines times;
    for (std::size_t i = 7; i < lines.size(); ++i)
        times.push_back(RecordTime(lines[i]));
    EXPECT_EQ(times, (Lines{"2019/10/04-15:31:46", "2019/10/04-15:31:48", "2019/10/04-15:31:50"}));
}

TEST_F(LogAfterStop, AMeasurementStopDuringTheIntegratorsLastReadingsKeepsItsFinalRecord)
{
    startMeasuring();
    tick(0);
    tick();
    startIntegrator();
    tick();
    tick(); // the integrator log and its first record
    stopThen([&] { Press(form->measure.MeasItemStopBtn); });
    // The integrator's last readings still come in, and its log takes the final one.
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return !form->MeasTimer->isActive(); }, 5000));
    tick();
    tick();
    Press(form->measure.IntegResetBtn);
    const std::string text = ReadLog(integLog());
    EXPECT_EQ(Records(text).size(), 2U) << text;
    EXPECT_EQ(SplitLines(text).back(), "**********END**********");
    EXPECT_FALSE(form->LogTimer->isActive());
}

// The disk fills up in the middle of a record: the record is taken back whole, the user is told once,
// and the next record that fits carries the next number.
TEST_F(LogWindow, AShortWriteLeavesNoCutRecordAndIsReportedOnce)
{
    setUpLog("Run1", "1");
    startMeasuring();
    tick(0);
    tick();
    tick();
    const std::string before = ReadLog(listLog(1));
    ASSERT_EQ(SplitLines(before).size(), 9U);

    (void)std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit full = old;
    full.rlim_cur = before.size() + 40; // room for part of a record only
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    platform.clearRecords();
    tick();
    tick();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(ReadLog(listLog(1)), before);
    const Lines messages = platform.messages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind("Warning|File write Error !\n", 0), 0U) << messages[0];

    tick();
    const Lines lines = SplitLines(ReadLog(listLog(1)));
    ASSERT_EQ(lines.size(), 10U);
    EXPECT_EQ(lines[9].substr(0, 11), "         3 ");
    EXPECT_EQ(platform.messages().size(), 1U);
}

TEST_F(LogWindow, ARunWhoseFolderCannotBeMadeIsReportedOnceAndGoesOn)
{
    // The results folder is taken by a file: no run folder can be made below it.
    const QString results = QString::fromStdString(form->folders.MeasResultFolder);
    ASSERT_TRUE(QDir(results).removeRecursively());
    {
        QFile blocker(results);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    setUpLog("Run1", "1");
    platform.clearRecords();
    startMeasuring();
    tick(0);
    tick();
    tick();
    Press(form->measure.MeasItemStopBtn);
    tick();
    const Lines messages = platform.messages();
    ASSERT_EQ(messages.size(), 1U) << messages.back();
    EXPECT_EQ(messages[0].rfind("Warning|File write Error !\n" + QDir::toNativeSeparators(folder).toStdString(), 0), 0U)
        << messages[0];
    EXPECT_FALSE(form->LogTimer->isActive());

    // The next run is told again.
    platform.clearRecords();
    startMeasuring();
    tick(0);
    tick();
    EXPECT_EQ(platform.messages().size(), 1U);
}

// A link lost during a logged integration and a set-up load: the next connection starts with the
// integrator reset, no log under way and the page free.
TEST_F(LogWindow, ANewConnectionStartsWithoutTheLostRunsCountersLogOrLoad)
{
    setUpLog("Run1", "1");
    startIntegrator();
    tick(0);
    tick();
    tick();
    ASSERT_TRUE(TestPlatform::waitUntil([&] { return form->measure.IntegMeas->text() != "0.0000"; }, 5000));
    form->LoadParaPanel->show();
    form->ui.ZEMPage->setEnabled(false);
    form->GoOffLine();
    const Files cut = resultFiles();

    form->ResetConnectionState();
    auto &m = form->measure;
    EXPECT_EQ(m.IntegStateLab->text(), "Reset");
    for (QLabel *value : {m.IntegMeas, m.IntegMeas1, m.IntegMeas2})
        EXPECT_EQ(value->text(), "0.0000");
    EXPECT_EQ(m.IntegMeasUnit->text(), "mWh");
    EXPECT_EQ(m.IntegTestTimeSS->intValue(), 0);
    EXPECT_EQ(form->tracking.IntegElapsedSeconds, 0U);
    EXPECT_EQ(form->cycle.IntegRunTicks, 0);
    EXPECT_FALSE(form->logs.IntegLogActive);
    EXPECT_FALSE(form->LogTimer->isActive());
    EXPECT_FALSE(form->LoadParaPanel->isVisible());
    EXPECT_TRUE(form->ui.ZEMPage->isEnabled());

    // On the new link a run logs into files of its own and the cut log stays as it was.
    ASSERT_TRUE(form->ConnectLan("127.0.0.1"));
    form->link.Connected = true;
    form->UnlockOnLinePanels();
    now = now.addSecs(60);
    startIntegrator();
    tick(0);
    tick();
    EXPECT_EQ(changedSince(cut), std::vector<std::string>{});
    EXPECT_EQ(FilesNamed(resultFiles(), "_IntegMeas-").size(), 2U);
}

} // namespace
