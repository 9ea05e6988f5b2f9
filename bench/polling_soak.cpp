// Polling soak: many replies through the whole cycle (timer, worker or receive event, error-status
// check, hand-over, decoding, list and enlarged view) against zem-sim, with the protocol's waits
// shortened so that ten thousand replies take minutes instead of an hour. Reports CPU time per
// reply, the average load that means at the real polling rate, and resident memory growth.
//
//   zem_polling_soak [replies] [link: 1 RS232, 3 LAN, 4 GPIB]

#include "app/zemform.h"
#include "fixtures/test_platform.h"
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

// Sleeps shortened by a factor once polling runs; the handshake keeps the real waits.
class QuickPlatform : public TestPlatform {
public:
    void sleep(int ms) override { Platform::sleep(quick ? (ms + 19) / 20 : ms); }
    bool quick = false;
};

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

    QuickPlatform platform;
    SimOptions options;
    options.serial = linkType <= 2;
    options.gpib = linkType == 4;
    options.dataRoot = platform.dataRoot().toStdString();
    options.pace = false;
    SimProcess sim(options);
    if (!sim.start()) {
        std::fprintf(stderr, "zem-sim did not start: %s\n", sim.lastError().c_str());
        return 1;
    }
    platform.lanPortNumber = static_cast<quint16>(sim.tcpPort());
    sim.exportGpibEnvironment();
    TZEMForm form(platform);
    form.show();
    form.ui.SerialPortAction->trigger();
    form.connection.IOTypeGroup->button(linkType - 1)->click();
    form.connection.BaudRate->setCurrentIndex(4);
    form.connection.LANIPAddressEdit->setText(QStringLiteral("127.0.0.1"));
    form.connection.SetConnectionOkBtn->click();
    if (!form.link.Connected) {
        std::fprintf(stderr, "could not connect\n");
        return 1;
    }

    platform.quick = true;
    form.MeasTimer->setInterval(10);
    platform.answers = {false};
    form.measure.MeasItemStartBtn->click();

    auto pumpUntil = [&](long n) {
        while (form.cycle.NumericReplies < n && form.link.Connected)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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
