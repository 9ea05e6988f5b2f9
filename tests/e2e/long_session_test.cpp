// A bench engineer's long session against zem-sim, on every link: logged measurements, a logged
// integration reset right after its stop, an unlogged integration with a logged measurement beside
// it, a link lost during a logged run and restored, an integration logged inside a measurement, and
// a set-up saved over an existing name and loaded back. After every run every file written before is
// byte-for-byte what it was, and each run's own files are new and complete: every line ends in CR LF,
// the head names the file itself, the records are numbered from 1 without a gap or a cut line, and
// END closes the file once. The logging second is a quarter of a real one, on the test's clock.

#include "fixtures/accessible_actions.h"
#include "rig.h"

#include <QAccessibleEditableTextInterface>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string kOffLine = "Warning|''ZEM-4410'' Connection Off-Line !";
const std::string kEnd = "**********END**********";
const std::string kOffLineMark = "**********OffLine**********";

void Toggle(QWidget *w)
{
    DoAction(w, QAccessibleActionInterface::toggleAction());
}

void TypeInto(QLineEdit *edit, const QString &text)
{
    DoAction(edit, QAccessibleActionInterface::setFocusAction());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(edit);
    a->editableTextInterface()->replaceText(0, static_cast<int>(edit->text().size()), text);
}

// The lines of a data file; every line must end in CR LF.
std::vector<std::string> CrLfLines(const QByteArray &bytes, const std::string &name)
{
    std::vector<std::string> lines;
    const std::string text = bytes.toStdString();
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) << name << " ends without CR LF";
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        else if (end < text.size())
            ADD_FAILURE() << name << ": a bare LF after line " << lines.size() + 1;
        EXPECT_EQ(line.find('\r'), std::string::npos) << name << ": a bare CR in line " << lines.size() + 1;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// What a run leaves, by a part of the file's name, and how many numbered records such a file holds:
// 0 one or more, -1 not a log.
struct FileKind {
    const char *part;
    int records;
};
constexpr FileKind kKinds[] = {{"_ListMeas-", 0},      {"_IntegMeas-", 0},     {"_GraphVAMeas-", 480},
                               {"_GraphTHDMeas-", 13}, {"_SysConfig.txt", -1}, {".bmp", -1},
                               {"/Notes.txt", -1}};

// A file a run left: complete and its own.
void ExpectComplete(const QString &path, const QByteArray &bytes, int records, bool cutByLostLink)
{
    const std::string name = QFileInfo(path).fileName().toStdString();
    SCOPED_TRACE(name);
    if (path.endsWith(QLatin1String(".bmp"))) {
        const QImage image = QImage::fromData(bytes, "BMP");
        EXPECT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 100);
        return;
    }
    const std::vector<std::string> lines = CrLfLines(bytes, name);
    if (records < 0)
        return;
    ASSERT_GE(lines.size(), 4U);
    EXPECT_EQ(lines[2], "File_Name:" + QDir::toNativeSeparators(path).toStdString());
    EXPECT_EQ(lines.back(), kEnd);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kEnd), 1);
    std::size_t last = lines.size() - 1; // the first line after the records
    if (cutByLostLink) {
        ASSERT_EQ(lines[last - 1], kOffLineMark);
        --last;
    }
    // The column line heads the records; each record is as wide as it and numbered in turn.
    std::size_t columns = 0;
    while (columns < last && lines[columns].rfind(" Record_No ", 0) != 0 && lines[columns].rfind("    THD_No ", 0) != 0)
        ++columns;
    ASSERT_LT(columns, last) << "no column line";
    const std::size_t count = last - columns - 1;
    if (records > 0)
        EXPECT_EQ(count, static_cast<std::size_t>(records));
    else
        EXPECT_GE(count, 1U);
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string &line = lines[columns + i];
        EXPECT_EQ(line.substr(0, 11), std::string(10 - std::to_string(i).size(), ' ') + std::to_string(i) + ' ')
            << "record " << i;
        EXPECT_EQ(line.size(), lines[columns].size()) << "record " << i;
    }
}

class LongSession : public ::testing::TestWithParam<Link> {
protected:
    LongSession()
        : rig([] {
              SimOptions options;
              // An hour of integration every real second: the integrated values move between records.
              options.extraArgs = {"--set", "integ-scale=3600"};
              return options;
          }())
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(rig.start()) << rig.sim->lastError();
        // A logging second every quarter of a real one: the test's clock moves on a second with each
        // tick of the logging timer.
        rig.platform.setClock(QDateTime(QDate(2026, 12, 14), QTime(9, 0, 0)));
        connectLink();
        QObject::connect(form().LogTimer, &QTimer::timeout, form().LogTimer,
                         [this] { rig.platform.advanceClock(1000); });
        form().LogTimer->setInterval(250);
        // Both graphs: each measurement leaves a waveform and a harmonics table behind.
        Toggle(form().measure.VoltCurrentGraph);
        Toggle(form().measure.THDGraph);
        Toggle(form().measure.LogCheck);
        TypeInto(form().measure.LogFileNameEdit, QStringLiteral("Bench"));
        TypeInto(form().measure.LogTimeEdit, QStringLiteral("1"));
        form().measure.LogCheck->setFocus();
        ASSERT_TRUE(form().measure.LogCheck->isChecked());
    }

    TZEMForm &form() { return *rig.form; }

    void connectLink()
    {
        ASSERT_TRUE(rig.connect(GetParam())) << ::testing::PrintToString(rig.platform.messages());
        form().ui.ZEMPage->setCurrentIndex(TZEMForm::PageMeasure);
    }

    bool wait(const std::function<bool()> &pred, int ms = 10000) { return rig.waitUntil(pred, ms); }

    // Every file below the data root (zem-sim's port link aside) with its bytes.
    std::map<QString, QByteArray> files() const
    {
        std::map<QString, QByteArray> all;
        QDirIterator it(rig.platform.dataRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/ports/")))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                all[path] = file.readAll();
        }
        return all;
    }

    // The end of a run: what was there before is unchanged, and the run's own files are new and
    // complete. expected: how many new files of each kind, by the part of their name in kKinds.
    void endOfRun(const std::string &run, const std::map<std::string, int> &expected, bool cutByLostLink = false)
    {
        SCOPED_TRACE(run);
        const std::map<QString, QByteArray> now = files();
        for (const auto &[path, hash] : kept) {
            const auto found = now.find(path);
            if (found == now.end())
                ADD_FAILURE() << path.toStdString() << " is gone";
            else
                EXPECT_EQ(QCryptographicHash::hash(found->second, QCryptographicHash::Sha256), hash)
                    << path.toStdString() << " changed";
        }
        std::map<std::string, int> made;
        for (const auto &[path, bytes] : now) {
            if (kept.count(path))
                continue;
            const FileKind *kind = nullptr;
            for (const FileKind &k : kKinds)
                if (path.contains(QLatin1String(k.part)))
                    kind = &k;
            if (!kind) {
                ADD_FAILURE() << "unexpected " << path.toStdString();
                continue;
            }
            ++made[kind->part];
            ExpectComplete(path, bytes, kind->records, cutByLostLink && kind->records == 0);
            kept[path] = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        }
        for (const auto &[part, n] : expected)
            EXPECT_EQ(made[part], n) << part;
        for (const auto &[part, n] : made)
            EXPECT_EQ(expected.count(part), 1U) << "a new " << part;
    }

    // A measurement that logs until its log holds `records` records.
    void measure(int records)
    {
        Press(form().measure.MeasItemStartBtn);
        ASSERT_TRUE(wait([&] { return form().cycle.Measuring && form().logs.ListLogRecordNo >= records; }));
    }

    // Stops the measurement and waits for its log's final record, END and snapshots.
    void stopMeasuring()
    {
        Press(form().measure.MeasItemStopBtn);
        ASSERT_TRUE(wait([&] { return form().logs.ListLogTarget == 0 && !form().logs.ListLogEnded; }));
    }

    void startIntegrator()
    {
        Press(form().measure.IntegStartBtn);
        ASSERT_TRUE(wait([&] {
            return form().measure.IntegStateLab->text() == QLatin1String("Running") && form().cycle.IntegRunTicks >= 3;
        }));
    }

    // Stop, and Reset at once, while the readings after the stop are still due.
    void stopAndReset()
    {
        Press(form().measure.IntegStopBtn);
        ASSERT_TRUE(wait([&] { return form().measure.IntegResetBtn->isEnabled(); }))
            << "pending " << form().cycle.CommandPending << " owed " << form().cycle.PollReplyOwed << "\n"
            << WireTail();
        Press(form().measure.IntegResetBtn);
        ASSERT_TRUE(wait([&] {
            return form().measure.IntegStateLab->text() == QLatin1String("Reset")
                   && !form().cycle.IntegRequestPending();
        }));
    }

    // The last lines of zem-sim's wire log, for a failure's message.
    std::string WireTail() const
    {
        const std::vector<WireEntry> log = rig.sim->wireLog();
        std::string tail;
        for (std::size_t i = log.size() > 30 ? log.size() - 30 : 0; i < log.size(); ++i)
            tail += std::to_string(log[i].seconds) + " " + log[i].link + " " + log[i].dir + " " + log[i].text + "\n";
        return tail;
    }

    Rig rig;
    std::map<QString, QByteArray> kept; // every file written so far, by its SHA-256
};

TEST_P(LongSession, EveryRunWritesFilesOfItsOwnAndLeavesEarlierOnesAlone)
{
    TZEMForm &f = form();
    const std::map<std::string, int> listRun{
        {"_ListMeas-", 1}, {"_GraphVAMeas-", 1}, {"_GraphTHDMeas-", 1}, {".bmp", 4}};

    // 1, 2: two logged measurements.
    for (const char *run : {"first measurement", "second measurement"}) {
        measure(2);
        stopMeasuring();
        endOfRun(run, listRun);
    }

    // 3: a logged integration, reset right after its stop.
    startIntegrator();
    ASSERT_TRUE(wait([&] { return f.logs.IntegLogRecordNo >= 2; }));
    stopAndReset();
    endOfRun("logged integration", {{"_IntegMeas-", 1}});

    // 4: an integration that does not log, and a logged measurement while it runs.
    Toggle(f.measure.LogCheck);
    rig.platform.answers = {false, true}; // the integrator's question Cancel, the measurement's OK
    startIntegrator();
    ASSERT_FALSE(f.measure.LogCheck->isChecked());
    measure(2);
    ASSERT_TRUE(f.measure.LogCheck->isChecked());
    stopMeasuring();
    stopAndReset();
    endOfRun("measurement beside an unlogged integration", listRun);

    // 5: the link lost during a logged measurement: its log says so and ends; then the link back.
    rig.platform.clearRecords();
    measure(2);
    const std::string cut = f.logs.ListLogFile;
    ASSERT_TRUE(rig.sim->control("close@:NUMERIC:VALUE?"));
    // On GPIB the lost device is noticed after four read time-outs of 3 s.
    ASSERT_TRUE(wait([&] { return !f.link.Connected; }, 30000))
        << "pending " << f.cycle.CommandPending << " owed " << f.cycle.PollReplyOwed << " query " << f.cycle.QueryDue
        << " timer " << f.MeasTimer->isActive() << " timeouts " << f.cycle.TimeoutCount << "\n"
        << WireTail();
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{kOffLine});
    rig.waitUntil([] { return false; }, 300); // ticks that would have run on
    ASSERT_TRUE(rig.sim->control("clear"));
    ASSERT_TRUE(rig.sim->control("replug"));
    rig.platform.clearRecords();
    connectLink();
    endOfRun("measurement cut by the lost link", {{"_ListMeas-", 1}}, true);
    EXPECT_TRUE(kept.count(QString::fromStdString(cut)));

    // 6: after the new connection, a logged measurement with a logged integration inside it, reset
    // right after its stop.
    if (!f.measure.LogCheck->isChecked())
        Toggle(f.measure.LogCheck);
    measure(1);
    startIntegrator();
    ASSERT_TRUE(wait([&] { return f.logs.IntegLogRecordNo >= 2; }));
    stopAndReset();
    stopMeasuring();
    endOfRun("measurement with an integration",
             {{"_ListMeas-", 1}, {"_IntegMeas-", 1}, {"_GraphVAMeas-", 1}, {"_GraphTHDMeas-", 1}, {".bmp", 4}});
    EXPECT_TRUE(rig.platform.messages().empty()) << ::testing::PrintToString(rig.platform.messages());

    // 7: the set-up saved under the name of a plain file the user keeps beside it, saved over, and
    // loaded back. The plain file is not the set-up's and stays as it is.
    const QString folder = QString::fromStdString(f.folders.SystemConfigFolder);
    {
        QFile own(folder + QStringLiteral("/Notes.txt"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("the user's own notes\r\n");
    }
    endOfRun("the user's own file", {{"/Notes.txt", 1}});
    f.ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
    rig.platform.fileNames.push_back(folder + QStringLiteral("/Notes.txt"));
    Press(f.sysConfig.SysConfigSaveBtn);
    const QString setup = folder + QStringLiteral("/Notes_SysConfig.txt");
    ASSERT_TRUE(QFileInfo::exists(setup)) << ::testing::PrintToString(rig.platform.messages());
    rig.platform.clearRecords();
    rig.platform.fileNames.push_back(folder + QStringLiteral("/Notes.txt"));
    rig.platform.answers = {true};
    Press(f.sysConfig.SysConfigSaveBtn);
    EXPECT_EQ(rig.platform.messages(), std::vector<std::string>{"Warning|Overwrite the exists file !"});
    rig.platform.clearRecords();
    rig.platform.fileNames.push_back(setup);
    Press(f.sysConfig.SysConfigLoadBtn);
    // The file is read and sent; the meter's settling wait after it takes seconds of its own.
    EXPECT_TRUE(f.link.Connected);
    EXPECT_EQ(f.sysConfig.TempSysConfigGroupBox->title(), QStringLiteral("Notes_SysConfig.txt"));
    EXPECT_TRUE(rig.platform.messages().empty()) << ::testing::PrintToString(rig.platform.messages());
    endOfRun("set-up saved over and loaded back", {{"_SysConfig.txt", 1}});
}

INSTANTIATE_TEST_SUITE_P(EveryLink, LongSession, ::testing::Values(Link::RS232, Link::USB, Link::LAN, Link::GPIB),
                         [](const auto &info) { return LinkName(info.param); });

} // namespace
