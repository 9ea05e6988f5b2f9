// Polling soak: many replies through the whole cycle (timer, worker or receive event, error-status
// check, hand-over, decoding, list and enlarged view) against zem-sim, with the protocol's waits
// shortened so that ten thousand replies take minutes instead of an hour. Reports CPU time per
// reply, the average load that means at the real polling rate, and resident memory growth.
//
//   zem_polling_soak [replies] [link: 1 RS232, 3 LAN, 4 GPIB]

#include "app/zemform.h"
#include "e2e/rig.h"

#include "support/sim_process.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <thread>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long replies = argc > 1 ? std::atol(argv[1]) : 10000;
    const int linkType = argc > 2 ? std::atoi(argv[2]) : 3;

    SimOptions options;
    options.pace = false;
    Rig rig(options);
    if (!rig.start() || !rig.connect(static_cast<Link>(linkType))) {
        std::fprintf(stderr, "zem-sim did not start or the link did not connect\n");
        return 1;
    }
    TZEMForm &form = *rig.form;
    TestPlatform &platform = rig.platform;

    platform.sleepScale = 0.05; // the protocol's waits, shortened once polling runs
    form.MeasTimer->setInterval(10);
    platform.answers = {false};
    form.measure.MeasItemStartBtn->click();

    auto pumpUntil = [&](long n) {
        while (form.cycle.NumericReplies < n && form.link.Connected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until an event comes
    };
    const long warmUp = std::min(500L, replies / 10);
    pumpUntil(warmUp);
    const long rssStart = ResidentKb();
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    pumpUntil(warmUp + replies);
    const double cpu = CpuSeconds() - cpuStart;
    const double seconds = wall.elapsed() / 1000.0;
    const long rssEnd = ResidentKb();
    form.measure.MeasItemStopBtn->click();
    if (!form.link.Connected) {
        std::fprintf(stderr, "the link went off-line during the run\n");
        return 1;
    }

    // The real cycle polls at most one numeric reply per 400 ms (200 ms timer, 100 ms after the
    // query, the error-status check): 2.5 replies a second.
    const double perReplyMs = cpu * 1000.0 / replies;
    std::printf("link %d: %ld replies in %.1f s (shortened waits)\n", linkType, replies, seconds);
    std::printf("CPU time per reply: %.3f ms (whole process, both threads)\n", perReplyMs);
    std::printf("average load at the real rate of 2.5 replies/s: %.2f %% of one core\n", perReplyMs * 2.5 / 10.0);
    std::printf("resident memory: %ld kB after warm-up, %ld kB at the end, growth %ld kB\n", rssStart, rssEnd,
                rssEnd - rssStart);
    platform.answers = {true};
    form.close();
    return 0;
}
