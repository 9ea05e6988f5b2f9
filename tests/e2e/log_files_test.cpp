// Measurement logging against zem-sim: a short run with both graphs ticked leaves the list log, the
// waveform and harmonics files with the meter's values and the four chart bitmaps; and a record is on
// disk as soon as it is written, even when the program is killed the moment after.

#include "files/log_format.h"
#include "rig.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

std::vector<std::string> FileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<std::string> lines;
    const std::string text = file.readAll().toStdString();
    std::size_t start = 0;
    while (start < text.size()) {
        // Every line of a log ends in CR LF.
        const std::size_t end = text.find('\n', start);
        EXPECT_TRUE(end != std::string::npos && end > start && text[end - 1] == '\r') << path.toStdString();
        const std::size_t cut = end != std::string::npos && end > start && text[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(text.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

std::string Trimmed(const QString &text)
{
    return text.trimmed().toStdString();
}

void Toggle(QWidget *w)
{
    QAccessible::queryAccessibleInterface(w)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
}

void TypeInto(QLineEdit *edit, const QString &text)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
    a->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
}

// Ticks Log Data with a name and an interval of one second, as a user would.
void SetUpLog(TZEMForm &form, const QString &name)
{
    Toggle(form.measure.LogCheck);
    TypeInto(form.measure.LogFileNameEdit, name);
    TypeInto(form.measure.LogTimeEdit, QStringLiteral("1"));
    form.measure.LogCheck->setFocus();
}

SimOptions QuietModel()
{
    SimOptions options;
    options.extraArgs = {"--set", "noise=0"};
    return options;
}

TEST(LogFilesE2E, ARunWithBothGraphsLeavesItsLogSnapshotsAndBitmaps)
{
    Rig rig(QuietModel());
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.connect(Link::LAN));
    TZEMForm &form = *rig.form;
    for (QCheckBox *box : {form.measure.VoltCurrentGraph, form.measure.THDGraph})
        Toggle(box);
    SetUpLog(form, QStringLiteral("E2E"));

    form.measure.MeasItemStartBtn->click();
    ASSERT_TRUE(form.cycle.Measuring);
    // Three records, and the harmonics and a waveform drawn at least once.
    ASSERT_TRUE(rig.waitUntil(
        [&] {
            return form.logs.ListLogRecordNo >= 3 && !form.HarmonicsCell(2, 1).isEmpty()
                   && std::abs(form.graphs.WaveVolt[60]) > 1.0;
        },
        30000));
    form.measure.MeasItemStopBtn->click();
    ASSERT_TRUE(rig.waitUntil([&] { return !form.LogTimer->isActive(); }, 5000));

    const QString folder = QFileInfo(QString::fromStdString(form.logs.ListLogFile)).absolutePath();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);

    // The list log: its head, one record per second with the readings the list showed last, END.
    const std::vector<std::string> log = FileLines(QString::fromStdString(form.logs.ListLogFile));
    ASSERT_GE(log.size(), 7U + 3U + 1U);
    std::vector<std::string> names;
    for (int row = 1; row <= form.list.ListItemCount; ++row)
        names.push_back(form.ListCell(row, 1).toStdString() + "_" + std::to_string(row));
    EXPECT_EQ(log[6] + "\r\n", zem::ListLogColumnLine(names));
    EXPECT_EQ(log[6].substr(0, 31), " Record_No       Vrms_1   Unit ");
    EXPECT_EQ(log.back(), "**********END**********");
    std::vector<std::string> lastReadings;
    for (int row = 1; row <= form.list.ListItemCount; ++row)
        lastReadings.push_back(form.ListCell(row, 2).toStdString());
    const std::string &last = log[log.size() - 2];
    EXPECT_EQ(last + "\r\n", zem::LogRecord(form.logs.ListLogRecordNo, lastReadings, last.substr(last.size() - 19)));
    EXPECT_EQ(static_cast<int>(log.size()) - 8, form.logs.ListLogRecordNo);

    // The waveform file: the samples the charts last plotted from zem-sim's block.
    const std::vector<std::string> wave = FileLines(QString::fromStdString(form.logs.WaveLogFile));
    ASSERT_EQ(wave.size(), 7U + 480U + 1U);
    for (int i : {0, 60, 240, 479}) {
        const std::size_t n = static_cast<std::size_t>(i);
        char expected[128];
        std::snprintf(expected, sizeof expected, "%10d %12s %4s %12s %4s", i + 1,
                      zem::WaveValueText(form.graphs.WaveVolt[n]).c_str(), "V",
                      zem::WaveValueText(form.graphs.WaveCurr[n]).c_str(), "mA");
        EXPECT_EQ(wave[7 + n], expected) << i;
    }
    double sum = 0;
    for (int i = 0; i < 480; ++i)
        sum += form.graphs.WaveVolt[static_cast<std::size_t>(i)] * form.graphs.WaveVolt[static_cast<std::size_t>(i)];
    EXPECT_NEAR(std::sqrt(sum / 480), 230.0, 2.0); // zem-sim's 230 V source

    // The harmonics file: the table as shown, 230 V and 400 mA at the fundamental.
    const std::vector<std::string> harm = FileLines(QString::fromStdString(form.logs.HarmLogFile));
    ASSERT_EQ(harm.size(), 6U + 5U + 1U + 13U + 1U);
    // zem-sim's fundamentals: 230 V and 400 mA less their share of the harmonics.
    EXPECT_EQ(harm[12].substr(0, 28), "         1       229.94    V");
    EXPECT_EQ(harm[12].substr(47, 17), "      397.52   mA");
    for (int order = 1; order <= 13; ++order) {
        // Each cell as the table showed it, split at its blank into number and prefix.
        std::string cells[4];
        for (int column = 1; column <= 4; ++column)
            cells[column - 1] = Trimmed(form.HarmonicsCell(order + 1, column));
        const auto number = [](const std::string &cell) { return cell.substr(0, cell.find(' ')); };
        const auto unit = [](const std::string &cell, const char *base) {
            const std::size_t blank = cell.find(' ');
            return (blank == std::string::npos ? std::string() : cell.substr(blank + 1)) + base;
        };
        char expected[200];
        std::snprintf(expected, sizeof expected, "%10d %12s %4s %12s %4s %12s %4s %12s %4s", order,
                      number(cells[0]).c_str(), unit(cells[0], "V").c_str(), cells[1].c_str(), "%",
                      number(cells[2]).c_str(), unit(cells[2], "A").c_str(), cells[3].c_str(), "%");
        EXPECT_EQ(harm[11 + static_cast<std::size_t>(order)], expected) << order;
    }

    for (const std::string *bmp : {&form.logs.WaveVoltBmpFile, &form.logs.WaveCurrBmpFile, &form.logs.HarmVoltBmpFile,
                                   &form.logs.HarmCurrBmpFile}) {
        const QImage image(QString::fromStdString(*bmp), "BMP");
        EXPECT_FALSE(image.isNull()) << *bmp;
        EXPECT_GT(image.width(), 100) << *bmp;
    }
}

// Run only as the child of the test below: logs every second against its own zem-sim into the data
// root it is given and says after each tick how many records it has written, until it is killed.
TEST(LogFilesE2E, ChildLogsUntilKilled)
{
    const QByteArray root = qgetenv("ZEM_LOG_CHILD_ROOT");
    if (root.isEmpty())
        GTEST_SKIP() << "runs as the child of RecordsSurviveTheProgramBeingKilled";
    Rig rig(QuietModel());
    rig.platform.setDataRoot(QString::fromUtf8(root));
    ASSERT_TRUE(rig.start());
    ASSERT_TRUE(rig.connect(Link::LAN));
    TZEMForm &form = *rig.form;
    SetUpLog(form, QStringLiteral("Killed"));
    QObject::connect(form.LogTimer, &QTimer::timeout, &form, [&] {
        std::printf("records %d %s\n", form.logs.ListLogRecordNo, form.logs.ListLogFile.c_str());
        std::fflush(stdout);
    });
    form.measure.MeasItemStartBtn->click();
    rig.waitUntil([] { return false; }, 60000);
}

TEST(LogFilesE2E, RecordsSurviveTheProgramBeingKilled)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEM_LOG_CHILD_ROOT", root.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LogFilesE2E.ChildLogsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(5000));

    // Kill it the moment it reports its third record written: no chance to flush or close anything.
    int records = 0;
    std::string path;
    QByteArray out;
    while (records < 3 && child.state() == QProcess::Running && child.waitForReadyRead(30000)) {
        out += child.readAllStandardOutput();
        int newline = 0;
        while ((newline = out.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = out.left(newline).split(' ');
            out.remove(0, newline + 1);
            if (words.size() == 3 && words[0] == "records") {
                records = words[1].toInt();
                path = words[2].toStdString();
            }
        }
    }
    ASSERT_GE(records, 3);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(5000));

    const std::vector<std::string> lines = FileLines(QString::fromStdString(path));
    ASSERT_GE(lines.size(), 7U + static_cast<std::size_t>(records));
    for (int n = 1; n <= records; ++n) {
        const std::string &line = lines[6 + static_cast<std::size_t>(n)];
        EXPECT_EQ(line.substr(0, 11), zem::PadField(std::to_string(n), 10) + ' ');
        EXPECT_EQ(line.size(), lines[6].size()) << "record " << n << " is cut short";
    }
    // zem-sim of the child goes with it; its temporary folder is the child's to leave behind.
}

} // namespace
