// Rendering a whole standby power report to PDF: title, the 28-row header grid, the result table
// and the power chart as drawing, written to a file. The user waits for it after the print dialog;
// the budget is 1 s.

#include "app/zemform.h"
#include "fixtures/test_platform.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include <benchmark/benchmark.h>

namespace {

void Fill(QTableWidget *grid, const QString &text)
{
    for (int row = 0; row < grid->rowCount(); ++row)
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setItem(row, column, new QTableWidgetItem(QStringLiteral("%1 %2-%3").arg(text).arg(row).arg(column)));
}

void ReportToPdf(benchmark::State &state)
{
    TestPlatform platform;
    TZEMForm form(platform);
    Fill(form.testReport.ReportResultConfigGrid1, QStringLiteral("Header value"));
    Fill(form.testReport.ReportResultMeasGrid1, QStringLiteral("0.4500 W"));
    // A twenty-minute test: one point a second.
    auto *series = new QLineSeries;
    for (int second = 0; second <= 1200; ++second)
        series->append(second, 0.45 + 0.01 * (second % 7));
    auto *view = new QChartView(form.testReport.ReportChartFrame);
    view->chart()->addSeries(series);
    view->chart()->createDefaultAxes();
    view->setGeometry(form.testReport.ReportChartFrame->rect());
    form.ReportChart = view;
    const QString pdf = platform.dataRoot() + QStringLiteral("/bench.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        form.PrintTestReport(
            printer, form.testReport.ReportResultConfigGrid1, form.testReport.ReportResultMeasGrid1,
            [&form](QPainter &painter, const QRectF &target) { form.DrawReportChart(painter, target); });
    }
    state.counters["budget_ms"] = 1000;
    state.counters["pdf_kB"] = static_cast<double>(QFileInfo(pdf).size()) / 1024.0;
}
BENCHMARK(ReportToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
