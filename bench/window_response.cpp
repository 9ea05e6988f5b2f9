// How soon the window answers while the meter talks, against zem-sim with the protocol's waits as they
// are. Two probes run through each scenario:
//   - a 10 ms timer on the window thread: its lateness is how long any click, key or repaint would
//     have waited at that moment;
//   - an accessibility request from another thread, as a screen reader's request arrives: the window
//     thread reads the name of a list cell through the accessibility interface, and the round trip
//     is timed from the asking thread.
// Scenarios: connected and idle, polling on each link, the handshake on RS232 and LAN, Default on
// RS232, a standby power test on RS232. Each prints p50, p90, p99 and the maximum in milliseconds.
//
//   zem_window_response [seconds per scenario, default 10]

#include "app/zemform.h"
#include "e2e/rig.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Figures {
    std::vector<double> samples;

    double at(double fraction) const
    {
        if (samples.empty())
            return 0;
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        const auto index = static_cast<std::size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(index, sorted.size() - 1)];
    }
};

class ResponseProbe {
public:
    explicit ResponseProbe(TZEMForm &form) : form_(form)
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            lateness_.samples.push_back(std::max(0.0, now - last_ - 10.0));
            last_ = now;
        });
    }

    void start()
    {
        clock_.start();
        last_ = 0;
        timer_.start();
        stop_ = false;
        asker_ = std::thread([this] { ask(); });
    }

    void stop()
    {
        // A timer tick held up until now is late by all of that: let it fire before stopping.
        const qint64 until = clock_.elapsed() + 50;
        while (clock_.elapsed() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        timer_.stop();
        stop_ = true;
        // The asker may be waiting for the window thread: serve it until it has ended.
        while (!finished_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        asker_.join();
        finished_ = false;
    }

    void print(const char *scenario) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::printf("%-26s timer late  p50 %6.1f  p90 %6.1f  p99 %7.1f  max %7.1f  (%zu)\n", scenario,
                    lateness_.at(0.5), lateness_.at(0.9), lateness_.at(0.99), lateness_.at(1.0),
                    lateness_.samples.size());
        std::printf("%-26s a11y trip   p50 %6.1f  p90 %6.1f  p99 %7.1f  max %7.1f  (%zu)\n", "", trips_.at(0.5),
                    trips_.at(0.9), trips_.at(0.99), trips_.at(1.0), trips_.samples.size());
        std::fflush(stdout);
    }

private:
    void ask()
    {
        while (!stop_) {
            const auto begin = std::chrono::steady_clock::now();
            QMetaObject::invokeMethod(
                &timer_,
                [this] {
                    QAccessibleInterface *grid =
                        QAccessible::queryAccessibleInterface(form_.measure.ListMeasGrid);
                    if (grid && grid->childCount() > 1)
                        (void)grid->child(1)->text(QAccessible::Name);
                },
                Qt::BlockingQueuedConnection);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                trips_.samples.push_back(ms);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        finished_ = true;
    }

    TZEMForm &form_;
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    Figures lateness_;
    Figures trips_;
    mutable std::mutex mutex_;
    std::thread asker_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
};

void Pump(int ms)
{
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Runs what between the probes' start and stop, on a fresh rig connected over link (unless the
// scenario is the connection itself) with the protocol's waits as they are.
bool Scenario(const char *name, Link link, bool connectFirst, const std::function<bool(Rig &)> &what)
{
    Rig rig;
    if (!rig.start())
        return false;
    rig.form->show();
    if (connectFirst && !rig.connect(link))
        return false;
    rig.platform.sleepScale = 1.0;
    rig.platform.answers = {true, true, true, true};
    ResponseProbe probe(*rig.form);
    probe.start();
    const bool ok = what(rig);
    probe.stop();
    if (!ok) {
        std::fprintf(stderr, "%s: the scenario did not complete\n", name);
        return false;
    }
    probe.print(name);
    rig.form->measure.MeasItemStopBtn->click();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int ms = seconds * 1000;
    bool ok = true;

    ok &= Scenario("idle, connected (LAN)", Link::LAN, true, [&](Rig &) {
        Pump(ms);
        return true;
    });
    const std::pair<Link, const char *> links[] = {{Link::RS232, "polling RS232"},
                                                   {Link::USB, "polling USB"},
                                                   {Link::LAN, "polling LAN"},
                                                   {Link::GPIB, "polling GPIB"}};
    for (const auto &[link, name] : links)
        ok &= Scenario(name, link, true, [&](Rig &rig) {
            rig.form->measure.MeasItemStartBtn->click();
            Pump(ms);
            return rig.form->cycle.NumericReplies > 0 && rig.form->link.Connected;
        });
    ok &= Scenario("handshake RS232", Link::RS232, false, [](Rig &rig) { return rig.connect(Link::RS232); });
    ok &= Scenario("handshake LAN", Link::LAN, false, [](Rig &rig) { return rig.connect(Link::LAN); });
    ok &= Scenario("Default RS232", Link::RS232, true, [](Rig &rig) {
        rig.form->ui.ZEMPage->setCurrentIndex(TZEMForm::PageSystemConfiguration);
        rig.form->sysConfig.ConfigDefaultBtn->click();
        return rig.form->link.Connected.load();
    });
    ok &= Scenario("standby test RS232", Link::RS232, true, [&](Rig &rig) {
        TZEMForm &form = *rig.form;
        form.ui.TestReportAction->trigger();
        auto &t = form.testReport;
        t.ReportStopHHEdit->setText(QStringLiteral("0"));
        t.ReportStopMMEdit->setText(QStringLiteral("0"));
        t.ReportStopSSEdit->setText(QString::number(seconds));
        t.TestReportStartBtn->click();
        return rig.waitUntil([&] { return !form.cycle.Measuring && t.TestReportStartBtn->isEnabled(); },
                             ms + 20000)
            && form.link.Connected.load();
    });
    return ok ? 0 : 1;
}
