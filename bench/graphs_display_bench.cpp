// Main-thread cost of the two graph replies, painted: a waveform reply (both halves decoded, both
// line series replaced, the voltage and current charts repainted) and a harmonics reply (the table,
// the five readings and both bar charts repainted). Each arrives once per polling cycle; the budget
// is 2 ms each. The pages that show them are the ones in front, as while measuring.

#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "measure/waveform.h"

#include <QBarSet>
#include <QChartView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineSeries>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

// Counts the paints of the chart views, so that a figure without its repaint shows up.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    long paints = 0;
};

// A serial or LAN block of one period with the meter's harmonics; `variant` shifts the phase so
// that every reply draws something new.
std::string WaveBlock(int variant)
{
    std::string block = "V_S";
    auto put = [&block](double value) {
        const auto word = static_cast<unsigned>(std::lround(32768 + value));
        block += static_cast<char>(word >> 8);
        block += static_cast<char>(word & 0xFF);
    };
    for (int half = 0; half < 2; ++half) {
        for (int n = 0; n < zem::kWaveSamples; ++n) {
            const double t = 2 * std::numbers::pi * n / (zem::kWaveSamples - 1) + variant * 0.05 - half * 0.5;
            put(6000 * std::sin(t) + 120 * std::sin(3 * t) + (half ? 600 * std::sin(5 * t) : 0.0));
        }
        block += half == 0 ? "V_EA_S" : "A_E\r\n";
    }
    return block;
}

std::string HarmonicsLine(int variant)
{
    std::string line = "V_S100.00";
    char field[16];
    for (int n = 2; n <= 13; ++n) {
        std::snprintf(field, sizeof field, ",%.4f", (n % 2 == 1 ? 3.0 / n : 0.1) + variant * 0.01);
        line += field;
    }
    line += "V_E,A_S100.00";
    for (int n = 2; n <= 13; ++n) {
        std::snprintf(field, sizeof field, ",%.4f", (n % 2 == 1 ? 30.0 / n : 0.5) + variant * 0.01);
        line += field;
    }
    return line + "A_E\r\n";
}

struct Window {
    Window()
    {
        form.UnlockOnLinePanels();
        form.measure.VoltCurrentGraph->setChecked(true);
        form.measure.THDGraph->setChecked(true);
        form.VoltRangeIndex = 4;
        form.CurrentRangeIndex = 6;
        form.SetWaveScale(zem::RangeKind::Volt);
        form.SetChartUnits();
        auto &text = form.tracking.MeasText;
        text[0] = "+230.00 V";
        text[3] = "+400.00 mA";
        text[11] = "+0.8660";
        text[15] = text[16] = "+50.000 Hz";
        text[17] = "+3.0000 %";
        text[18] = "+10.000 %";
        form.cycle.Measuring = true;
        form.link.LinkType = 3;
        for (QChartView *view : {form.measure.VoltChart, form.measure.CurrentChart, form.measure.HarmonicsVChart,
                                 form.measure.HarmonicsIChart})
            view->viewport()->installEventFilter(&counter);
        form.show();
        QCoreApplication::processEvents();
    }
    TestPlatform platform;
    TZEMForm form{platform};
    PaintCounter counter;
};

void WaveformReply(benchmark::State &state)
{
    Window w;
    TZEMForm &form = w.form;
    form.measure.GraphPage->setCurrentIndex(0);
    QCoreApplication::processEvents();
    std::vector<std::string> blocks;
    for (int variant = 0; variant < 10; ++variant)
        blocks.push_back(WaveBlock(variant));
    const long paintsBefore = w.counter.paints;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string &block = blocks[i++ % blocks.size()];
        std::memcpy(form.link.RxBuffer.data(), block.data(), block.size());
        form.link.RxLength = static_cast<int>(block.size());
        form.link.LastCommand = ":RECALL:PROCESSOR:AD:CURRENT?";
        form.cycle.PollPhase = 2;
        form.PostProcessReply();
        form.cycle.QueryDue = false;
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_reply"] =
        static_cast<double>(w.counter.paints - paintsBefore) / static_cast<double>(state.iterations());
    if (form.charts.VoltSeries->count() != zem::kWaveSamples)
        state.SkipWithError("the waveform was not plotted");
}
BENCHMARK(WaveformReply)->Unit(benchmark::kMicrosecond);

void HarmonicsReply(benchmark::State &state)
{
    Window w;
    TZEMForm &form = w.form;
    form.measure.MeasResultPage->setCurrentIndex(3);
    form.measure.GraphPage->setCurrentIndex(1);
    QCoreApplication::processEvents();
    std::vector<std::string> lines;
    for (int variant = 0; variant < 10; ++variant)
        lines.push_back(HarmonicsLine(variant));
    const long paintsBefore = w.counter.paints;
    std::size_t i = 0;
    for (auto _ : state) {
        form.link.LastReply = lines[i++ % lines.size()];
        form.link.LastCommand = ":RECALL:THD:ALL?";
        form.cycle.PollPhase = 1;
        form.PostProcessReply();
        form.cycle.QueryDue = false;
        QCoreApplication::processEvents();
    }
    state.counters["paints_per_reply"] =
        static_cast<double>(w.counter.paints - paintsBefore) / static_cast<double>(state.iterations());
    if (form.cycle.RepeatPhase || form.charts.HarmVoltBars->count() != 14)
        state.SkipWithError("the harmonics were not shown");
}
BENCHMARK(HarmonicsReply)->Unit(benchmark::kMicrosecond);

} // namespace
