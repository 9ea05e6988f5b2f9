// The configuration page's costs.
// - One set-and-verify exchange (the filter switched on and off) against zem-sim on each link: wall
//   time against the protocol's own waits during it (the sleeps the program asks for), ratio <= 1.05.
// - Parsing and applying the meter's 597-character set-up record to both control sets, the status
//   labels and the list, with the System Configuration page shown and painted: budget 2 ms.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "fixtures/test_platform.h"
#include "link/setup_record.h"
#include "link_rig.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <numeric>

namespace {

void SetAndVerify(benchmark::State &state)
{
    LinkRig rig(static_cast<int>(state.range(0)));
    if (!rig.form) {
        state.SkipWithError("zem-sim or the link did not come up");
        return;
    }
    TZEMForm &form = *rig.form;
    // The meter starts with the filter off; the cache says so.
    form.settings.KnownFilter = 1;
    int item = 1;
    double waitsMs = 0;
    for (auto _ : state) {
        item = 1 - item;
        state.PauseTiming();
        form.mainSet.FilterSetup->setItemIndex(item);
        rig.platform.clearRecords();
        state.ResumeTiming();
        form.SetFilter();
        state.PauseTiming();
        const auto sleeps = rig.platform.sleeps();
        waitsMs += std::accumulate(sleeps.begin(), sleeps.end(), 0.0);
        if (form.link.RetryCount != 0 || form.settings.KnownFilter != item) {
            state.SkipWithError("the meter did not confirm the filter");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["waits_ms"] = waitsMs / static_cast<double>(state.iterations());
    // Seconds per iteration divided by the waits per iteration.
    state.counters["ratio"] = benchmark::Counter(waitsMs / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SetAndVerify)->ArgName("link")->Arg(1)->Arg(3)->Arg(4)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string RecordText(int variant)
{
    std::string text;
    for (int n = 0; n < zem::kSetupFieldCount; ++n) {
        int value = 0;
        switch (n) {
        case 40: value = 1 + variant % 3; break;
        case 41: case 43: case 46: case 51: case 81: case 180: value = 1 + variant % 2; break;
        case 42: value = 1 + variant % 2; break;
        case 44: value = 1 + variant % 7; break;
        case 45: value = 1 + variant % 3; break;
        case 48: case 53: value = 2; break;
        case 50: value = 244; break;
        case 60: case 61: value = 1 + variant % 2; break;
        case 64: value = 30; break;
        case 70: value = variant % 7; break;
        case 71: value = variant % 13; break;
        case 72: value = 1 + variant % 3; break;
        default:
            if (n >= 73 && n <= 80)
                value = 2 + (n + variant) % 17;
            else if (n >= 181)
                value = (n + variant) % 3 == 0 ? 2 : 1;
        }
        char digits[8];
        std::snprintf(digits, sizeof digits, "%03d", value);
        text += digits;
    }
    return text;
}

void ApplySetupRecordPainted(benchmark::State &state)
{
    TestPlatform platform;
    TZEMForm form(platform);
    form.ui.ZEMPage->setCurrentIndex(static_cast<int>(state.range(0)));
    form.show();
    QCoreApplication::processEvents();
    // Records that change every setting from one to the next, or (second argument 0) the same
    // record each time, where nothing changes on screen and only the applying itself costs.
    std::vector<std::string> records;
    const int variants = state.range(1) != 0 ? 8 : 1;
    for (int variant = 0; variant < variants; ++variant)
        records.push_back(RecordText(variant));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto record = zem::ParseSetupRecord(records[i++ % records.size()]);
        if (!record) {
            state.SkipWithError("record not parsed");
            break;
        }
        form.ApplySetupRecord(*record);
        form.WarnRangeTimer->stop();
        QCoreApplication::processEvents();
    }
}
// Shown on the System Configuration page, where every control it sets is painted, and on the
// Measure page, where the record is read at connection.
BENCHMARK(ApplySetupRecordPainted)
    ->ArgNames({"page", "changing"})
    ->Args({TZEMForm::PageSystemConfiguration, 1})
    ->Args({TZEMForm::PageMeasure, 1})
    ->Args({TZEMForm::PageSystemConfiguration, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
