// Numeric replies handled per second by the real polling cycle against zem-sim answering at once,
// beside the bound the cycle's own timing allows: a query goes out at a 200 ms timer tick, the
// sender waits 100 ms, the error-status check waits 100 ms (LAN, GPIB) or 200 ms (serial) before
// reading, and the next query goes out at the next tick (see BoundPerSecond).
//
// With --graphs both graph boxes are ticked and the figure is whole polling cycles per second
// (numeric readings, harmonics, waveform), against the bound of the three phases' waits (see
// CycleBoundPerSecond).
//
//   zem_poll_rate [--graphs] [seconds per link, default 60] [links, default 1 3 4]

#include "app/zemform.h"
#include "e2e/rig.h"

#include "support/sim_process.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// On serial links the main thread itself waits through the send and the error-status check, so the
// overdue timer tick fires as soon as it is free again; on LAN and GPIB the worker does the check
// while the main thread is free, and the next query waits for the next tick on the 200 ms grid.
double BoundPerSecond(int linkType)
{
    const double tick = 200.0;
    const double sendWait = 100.0;
    const double statusWait = linkType <= 2 ? 200.0 : 100.0;
    const double period = linkType <= 2 ? std::max(tick, sendWait + statusWait)
                                        : tick * std::ceil((sendWait + statusWait + 1.0) / tick);
    return 1000.0 / period;
}

// One cycle with both graphs: the numeric and the harmonics phase each as above, then the waveform.
// Serial links: the main thread waits through every send and status check, so a phase lasts as long
// as its waits, except that on RS232 the single block of 1938 bytes (10 bits a byte at 115200 baud,
// paced by zem-sim) outlasts the send wait. USB asks for the two halves one after the other, each with
// its send wait and status check. LAN and GPIB: the worker's status check of the voltage half, the
// current query's send wait and its status check follow the first send wait, and the next query
// again waits for the 200 ms grid.
double CycleBoundPerSecond(int linkType)
{
    const double tick = 200.0, sendWait = 100.0;
    const double statusWait = linkType <= 2 ? 200.0 : 100.0;
    double wave = 0;
    if (linkType == 1) {
        const double queryBytes = 27, blockBytes = 1938, msPerByte = 10 * 1000.0 / 115200;
        wave = std::max(sendWait, (queryBytes + blockBytes) * msPerByte) + statusWait;
    } else if (linkType == 2) {
        wave = 2 * (sendWait + statusWait);
    } else {
        wave = tick * std::ceil((2 * (sendWait + statusWait) + 1.0) / tick);
    }
    return 1000.0 / (2 * 1000.0 / BoundPerSecond(linkType) + wave);
}

bool Measure(int linkType, int seconds, bool graphs)
{
    Rig rig;
    if (!rig.start() || !rig.connect(static_cast<Link>(linkType)))
        return false;
    TZEMForm &form = *rig.form;
    TestPlatform &platform = rig.platform;
    // Connected with the rig's shortened waits; the cycle is measured with the waits as they are.
    platform.sleepScale = 1.0;
    platform.answers = {false};
    long cycles = 0;
    if (graphs) {
        form.measure.VoltCurrentGraph->setChecked(true);
        form.measure.THDGraph->setChecked(true);
        QObject::connect(form.charts.CurrentSeries, &QXYSeries::pointsReplaced, &form, [&cycles] { ++cycles; });
    }
    form.measure.MeasItemStartBtn->click();
    // Count from the first reply on, so that the list set-up is not part of the figure.
    while (form.cycle.NumericReplies < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until an event comes
    const long first = form.cycle.NumericReplies;
    const long firstCycles = cycles;
    const double cpuStart = CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < seconds * 1000L && form.link.Connected)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // sleeps until an event comes
    const double rate = (form.cycle.NumericReplies - first) * 1000.0 / static_cast<double>(wall.elapsed());
    const double load = (CpuSeconds() - cpuStart) * 100000.0 / static_cast<double>(wall.elapsed());
    form.measure.MeasItemStopBtn->click();
    const char *names[] = {"", "RS232 (pseudo-terminal)", "USB", "LAN", "GPIB"};
    if (graphs) {
        const double cycleRate =
            static_cast<double>(cycles - firstCycles) * 1000.0 / static_cast<double>(wall.elapsed());
        std::printf("%-24s %6.3f cycles/s   bound %5.3f   ratio %.3f   CPU %.2f %% of one core\n", names[linkType],
                    cycleRate, CycleBoundPerSecond(linkType), cycleRate / CycleBoundPerSecond(linkType), load);
    } else {
        std::printf("%-24s %6.3f replies/s   bound %5.3f   ratio %.3f   CPU %.2f %% of one core\n", names[linkType],
                    rate, BoundPerSecond(linkType), rate / BoundPerSecond(linkType), load);
    }
    platform.answers = {true};
    form.close();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int arg = 1;
    const bool graphs = argc > arg && std::strcmp(argv[arg], "--graphs") == 0;
    if (graphs)
        ++arg;
    const int seconds = argc > arg ? std::atoi(argv[arg]) : 60;
    std::vector<int> links;
    for (int i = arg + 1; i < argc; ++i)
        links.push_back(std::atoi(argv[i]));
    if (links.empty())
        links = {1, 3, 4};
    for (int link : links)
        if (!Measure(link, seconds, graphs)) {
            std::fprintf(stderr, "link %d did not come up\n", link);
            return 1;
        }
    return 0;
}
