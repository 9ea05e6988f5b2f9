// Appending one record to the list log: open, append, close, as every record is written so that it is
// on disk at once. One record goes out per logging interval (one second at the least); the budget is
// 1 ms. The list has its eight start items with readings in their Measure cells.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QCheckBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

void AppendListRecord(benchmark::State &state)
{
    TestPlatform platform;
    TZEMForm form(platform);
    for (int row = 1; row <= form.list.ListItemCount; ++row)
        form.SetListCell(row, 2, QStringLiteral("+230.12 V"));
    form.measure.LogFileNameEdit->setText(QStringLiteral("Bench"));
    form.logs.ListLogTarget = 1;
    form.logs.ListLogFileNo = 1;
    form.BuildLogNames(false);
    form.CreateListLog(form.logs.ListLogFile);
    for (auto _ : state)
        form.WriteListRecord();
    state.counters["records"] = form.logs.ListLogRecordNo;
}
BENCHMARK(AppendListRecord)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace
