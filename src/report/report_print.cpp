// Printing a standby power report: the title, the header grid, the result table and the power
// chart on one page. The report's print takes the printable "Separate Result" grids and draws the
// chart as vectors; the history's print takes the loaded grids and the saved bitmap. A printer whose
// output format is PDF gets the same page as a PDF file.

#include "app/platform.h"
#include "app/zemform.h"

#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QTableWidget>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// The page is laid out in the units of a 600 dpi printer, as the report was designed: its printable
// area is about 4800 by 6700 of them. Other printers and PDF scale this to their page.
constexpr double kPageWidth = 4800;
constexpr double kPageHeight = 6700;
constexpr double kUnitsPerPoint = 600.0 / 72.0;
constexpr double kGridLeft = 500;
constexpr double kGridRight = 4500;
constexpr double kHeaderTop = 400;
constexpr double kGridGap = 200;
constexpr double kRowHeight = 100;
const QRectF kPictureRect(QPointF(500, 4800), QPointF(4500, 6500));

QFont TahomaFont(double points, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(static_cast<int>(points * kUnitsPerPoint + 0.5));
    font.setBold(bold);
    return font;
}

// The widths of a grid's columns on the page: each as wide as its longest text, all of them
// stretched or shrunk together to the width of the page's grids.
std::vector<double> ColumnWidths(const QTableWidget &grid, const QFontMetricsF &metrics)
{
    constexpr double kPadding = 60;
    std::vector<double> widths(static_cast<std::size_t>(grid.columnCount()), kPadding);
    for (int row = 0; row < grid.rowCount(); ++row)
        for (int column = 0; column < grid.columnCount(); ++column)
            if (const QTableWidgetItem *item = grid.item(row, column))
                widths[static_cast<std::size_t>(column)] = std::max(widths[static_cast<std::size_t>(column)],
                                                                    metrics.horizontalAdvance(item->text()) + kPadding);
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    for (double &width : widths)
        width *= (kGridRight - kGridLeft) / total;
    return widths;
}

// Paints every row and column of a grid: cell colours where the grid has them (white and black
// otherwise), the texts centred and cut to their cells when the page is too narrow, and the lines.
// Returns the bottom of the grid.
double PaintGrid(QPainter &painter, const QTableWidget &grid, double top)
{
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    if (columns == 0 || rows == 0)
        return top;
    painter.setFont(TahomaFont(8, false));
    const QFontMetricsF metrics(painter.font());
    const std::vector<double> widths = ColumnWidths(grid, metrics);
    QPen line(Qt::black);
    line.setWidthF(3);
    for (int row = 0; row < rows; ++row) {
        double left = kGridLeft;
        const double y = top + row * kRowHeight;
        for (int column = 0; column < columns; ++column) {
            const QRectF cell(left, y, widths[static_cast<std::size_t>(column)], kRowHeight);
            left += cell.width();
            const QTableWidgetItem *item = grid.item(row, column);
            const QBrush background = item ? item->background() : QBrush();
            painter.fillRect(cell, background.style() == Qt::NoBrush ? QBrush(Qt::white) : background);
            painter.setPen(line);
            painter.drawRect(cell);
            if (!item || item->text().isEmpty())
                continue;
            const QBrush foreground = item->foreground();
            painter.setPen(foreground.style() == Qt::NoBrush ? QColor(Qt::black) : foreground.color());
            const QRectF inner = cell.adjusted(12, 0, -12, 0);
            painter.drawText(inner, Qt::AlignCenter, metrics.elidedText(item->text(), Qt::ElideRight, inner.width()));
        }
    }
    return top + rows * kRowHeight;
}

} // namespace

void TZEMForm::PrintTestReport(QPrinter &printer, QTableWidget *header, QTableWidget *results,
                               const std::function<void(QPainter &, const QRectF &)> &drawPicture)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const double scale = std::min(page.width() / kPageWidth, page.height() / kPageHeight);
    painter.scale(scale, scale);

    painter.setFont(TahomaFont(20, true));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(1300, 100, kPageWidth - 1300, 300), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Standby Power Measurement"));

    const double headerBottom = PaintGrid(painter, *header, kHeaderTop);
    PaintGrid(painter, *results, headerBottom + kGridGap);

    painter.save();
    drawPicture(painter, kPictureRect);
    painter.restore();
    painter.end();
}

void TZEMForm::DrawReportChart(QPainter &painter, const QRectF &target)
{
    if (!ReportChart) {
        const QPixmap frame = testReport.ReportChartFrame->grab();
        painter.drawPixmap(target, frame, QRectF(frame.rect()));
        return;
    }
    // The chart's own drawing, so that it prints sharp at the printer's resolution. It is laid out at
    // a fixed size of the picture's shape, whatever its size on screen: a Graph tab never shown holds
    // a chart of a few pixels, which stretched to the page is unreadable.
    QChart *chart = ReportChart->chart();
    const QSizeF shown = chart->size();
    const QSizeF layout(960.0, 960.0 * target.height() / target.width());
    chart->resize(layout);
    if (chart->layout())
        chart->layout()->activate();
    ReportChart->scene()->render(&painter, target, QRectF(chart->pos(), layout), Qt::IgnoreAspectRatio);
    chart->resize(shown);
    if (chart->layout())
        chart->layout()->activate();
}

namespace {

// One copy, named after the report.
void PreparePrinter(QPrinter &printer)
{
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Standby Power Measurement"));
}

} // namespace

void TZEMForm::TestReportPrintSetupbtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    if (!platform_.printDialog(isVisible() ? this : nullptr, printer))
        return;
    PrintTestReport(printer, testReport.ReportResultConfigGrid1, testReport.ReportResultMeasGrid1,
                    [this](QPainter &painter, const QRectF &target) { DrawReportChart(painter, target); });
}

void TZEMForm::HistoryReportPrintBtnClick()
{
    // The graph as the history shows it, taken before the dialog: a bitmap of the picture's size.
    QLabel *image = testReport.HistoryGraphImage;
    QPixmap bitmap(image->size());
    bitmap.fill(Qt::white);
    image->render(&bitmap, QPoint(), QRegion(), QWidget::DrawChildren);
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer);
    if (!platform_.printDialog(isVisible() ? this : nullptr, printer))
        return;
    PrintTestReport(printer, testReport.HistoryReportResultConfigGrid, testReport.HistoryReportResultMeasGrid,
                    [&bitmap](QPainter &painter, const QRectF &target) {
                        painter.drawPixmap(target, bitmap, QRectF(bitmap.rect()));
                    });
}
