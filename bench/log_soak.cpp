// Logging soak: a day of list logging at one record a second while the polling cycle runs against
// zem-sim, time-scaled. The logging timer runs as fast as the event loop lets it and each of its ticks
// sees the test clock one second on, so 24 hours of records take minutes. Half-way the connection
// closes; the run's log must end with the off-line markers, and Start after reconnecting begins a new
// run folder. Checks and reports: records against the seconds the log covers, roll-overs every 36000
// records, resident memory growth.
//
//   zem_log_soak [simulated hours, default 24]

#include "app/zemform.h"
#include "e2e/rig.h"
#include "files/log_format.h"

#include "support/sim_process.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        std::getline(status, key);
    }
    return 0;
}

std::vector<std::string> FileLines(const QString &path)
{
    QFile file(path);
    std::vector<std::string> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        lines.push_back(line.toStdString());
    }
    return lines;
}

// A record line begins with its number right-aligned in ten places and a blank.
bool IsRecord(const std::string &line)
{
    if (line.size() < 30 || line[10] != ' ' || line[9] < '0' || line[9] > '9')
        return false;
    for (int i = 0; i < 10; ++i)
        if (line[i] != ' ' && (line[i] < '0' || line[i] > '9'))
            return false;
    return true;
}

long long SecondsOfRecord(const std::string &line)
{
    // yyyy/MM/dd-HH:mm:ss at the end, read back through the tick-time form.
    const std::string t = line.substr(line.size() - 19);
    const std::string tick = t.substr(5, 2) + "/" + t.substr(8, 2) + "/" + t.substr(0, 4) + " " + t.substr(11);
    return *zem::TickSecondsBetween(tick, "01/01/2019 00:00:00");
}

// Checks one run folder: numbered files of 36000 records each but the last, every file closed by END,
// the last one cut by the link when offLine. Returns the records, or -1 when a check failed.
long CheckRun(const QString &folder, bool offLine, long long &coveredSeconds)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*_ListMeas-*.txt")}, QDir::Files, QDir::Name);
    long records = 0;
    long long first = -1, last = -1;
    bool ok = !files.isEmpty();
    for (int i = 0; i < files.size(); ++i) {
        const std::vector<std::string> lines = FileLines(folder + "/" + files[i]);
        long inFile = 0;
        for (const std::string &line : lines) {
            if (!IsRecord(line))
                continue;
            ++inFile;
            const long long s = SecondsOfRecord(line);
            if (first < 0)
                first = s;
            last = s;
            if (std::stol(line.substr(0, 10)) != records + inFile) {
                std::printf("  %s: record %ld numbered %s\n", qPrintable(files[i]), records + inFile,
                            line.substr(0, 10).c_str());
                ok = false;
            }
        }
        const bool lastFile = i + 1 == files.size();
        if (!lastFile && inFile != 36000) {
            std::printf("  %s holds %ld records, not 36000\n", qPrintable(files[i]), inFile);
            ok = false;
        }
        const bool cut = lastFile && offLine;
        if (lines.empty() || lines.back() != "**********END**********"
            || (cut && (lines.size() < 2 || lines[lines.size() - 2] != "**********OffLine**********"))) {
            std::printf("  %s does not end as it should\n", qPrintable(files[i]));
            ok = false;
        }
        std::printf("  %s: %ld records\n", qPrintable(files[i]), inFile);
        records += inFile;
    }
    coveredSeconds = last - first + 1;
    return ok ? records : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double hours = argc > 1 ? std::atof(argv[1]) : 24.0;
    const long totalTicks = static_cast<long>(hours * 3600);

    SimOptions options;
    options.pace = false;
    options.extraArgs = {"--set", "noise=0"};
    Rig rig(options);
    if (!rig.start() || !rig.connect(Link::LAN)) {
        std::fprintf(stderr, "zem-sim did not start or the link did not connect\n");
        return 1;
    }
    TZEMForm &form = *rig.form;
    TestPlatform &platform = rig.platform;
    platform.sleepScale = 0.05;
    form.MeasTimer->setInterval(10);

    // The logging timer as fast as the event loop allows; each tick sees the clock one second on,
    // whatever the polling's waits moved it meanwhile.
    const QDateTime start(QDate(2019, 10, 4), QTime(15, 30, 44));
    long ticks = 0;
    form.LogTimer->setInterval(0);
    QObject::disconnect(form.LogTimer, &QTimer::timeout, &form, nullptr);
    QObject::connect(form.LogTimer, &QTimer::timeout, &form, [&] {
        platform.setClock(start.addSecs(ticks++));
        form.LogTimerTimer();
    });

    form.measure.LogCheck->setChecked(true);
    form.measure.LogFileNameEdit->setText(QStringLiteral("Soak"));
    form.measure.LogTimeEdit->setText(QStringLiteral("1"));
    const QString results = QString::fromStdString(form.folders.MeasResultFolder);

    auto pumpUntil = [&](const std::function<bool()> &done) {
        while (!done())
            QCoreApplication::processEvents(); // one pass: the fast timer ticks once a pass
    };

    // The timer runs fast only while readings come in: before a run's first reading and while the
    // lost link is being noticed it keeps its own pace, so that the simulated day is spent logging.
    const auto fast = [&] { form.LogTimer->setInterval(0); };
    const auto slow = [&] { form.LogTimer->setInterval(1000); };

    QElapsedTimer wall;
    wall.start();
    slow();
    form.measure.MeasItemStartBtn->click();
    pumpUntil([&] { return form.logs.ListLogRecordNo >= 1; });
    fast();
    pumpUntil([&] { return form.logs.ListLogRecordNo >= 600; });
    const long rssStart = ResidentKb();

    // Half-way the meter closes the connection instead of answering.
    pumpUntil([&] { return ticks >= totalTicks / 2; });
    slow();
    const QString firstRun = QFileInfo(QString::fromStdString(form.logs.ListLogFile)).absolutePath();
    rig.sim->control("close@:NUMERIC:VALUE?#1");
    pumpUntil([&] { return !form.link.Connected; });
    const long lostAt = ticks;
    if (!rig.connect(Link::LAN)) {
        std::fprintf(stderr, "no reconnection\n");
        return 1;
    }
    form.MeasTimer->setInterval(10);
    form.measure.MeasItemStartBtn->click();
    pumpUntil([&] { return form.logs.ListLogRecordNo >= 1; });
    fast();
    pumpUntil([&] { return ticks >= totalTicks; });
    form.measure.MeasItemStopBtn->click();
    pumpUntil([&] { return !form.LogTimer->isActive(); });
    const long rssEnd = ResidentKb();
    const double seconds = wall.elapsed() / 1000.0;
    const QString secondRun = QFileInfo(QString::fromStdString(form.logs.ListLogFile)).absolutePath();

    std::printf("%.1f simulated hours in %.1f s; link lost at tick %ld; %ld readings polled\n", hours, seconds, lostAt,
                static_cast<long>(form.cycle.NumericReplies));
    bool ok = firstRun != secondRun;
    long long covered1 = 0, covered2 = 0;
    std::printf("run 1 (%s), cut by the lost link:\n", qPrintable(QDir(results).relativeFilePath(firstRun)));
    const long records1 = CheckRun(firstRun, true, covered1);
    std::printf("  %ld records over %lld s\n", records1, covered1);
    std::printf("run 2 (%s), after reconnecting:\n", qPrintable(QDir(results).relativeFilePath(secondRun)));
    const long records2 = CheckRun(secondRun, false, covered2);
    std::printf("  %ld records over %lld s\n", records2, covered2);
    // A day at one record a second rolls both halves over to a second file.
    ok = ok && (hours < 20 || (records1 > 36000 && records2 > 36000)) && records1 > 0 && records2 > 0
         && std::abs(records1 - covered1) <= 1 && std::abs(records2 - covered2) <= 1;
    std::printf("resident memory: %ld kB after warm-up, %ld kB at the end, growth %ld kB (limit 2048)\n", rssStart,
                rssEnd, rssEnd - rssStart);
    ok = ok && rssEnd - rssStart < 2048;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    platform.answers = {true};
    form.close();
    return ok ? 0 : 1;
}
