// Printing a standby power report: the title, the header grid, the result table and the power
// chart on one page. The report's print takes the printable "Separate Result" grids and draws the
// chart as vectors; the history's print takes the loaded grids and the saved bitmap. A printer whose
// output format is PDF gets the same page as a PDF file.

#include "app/platform.h"
#include "app/zemform.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPicture>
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

// Paints every row and column of a grid: cell colours where the grid has them (white and black
// otherwise), the texts centred and cut to their cells, and the lines. The columns share the width
// as they share it on screen. Returns the bottom of the grid.
double PaintGrid(QPainter &painter, const QTableWidget &grid, double top)
{
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    if (columns == 0 || rows == 0)
        return top;
    std::vector<double> widths(static_cast<std::size_t>(columns));
    for (int column = 0; column < columns; ++column)
        widths[static_cast<std::size_t>(column)] = std::max(1, grid.columnWidth(column));
    const double screenWidth = std::accumulate(widths.begin(), widths.end(), 0.0);
    for (double &width : widths)
        width *= (kGridRight - kGridLeft) / screenWidth;

    painter.setFont(TahomaFont(8, false));
    const QFontMetricsF metrics(painter.font());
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
            painter.drawText(inner, Qt::AlignCenter,
                             metrics.elidedText(item->text(), Qt::ElideRight, inner.width()));
        }
    }
    return top + rows * kRowHeight;
}

} // namespace

void TZEMForm::PrintTestReport(QPrinter &printer, QTableWidget *header, QTableWidget *results,
                               const QPicture &picture)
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

    // The picture is stretched into its rectangle, whatever its own shape.
    const QRectF source = picture.boundingRect();
    if (!picture.isNull() && source.width() > 0 && source.height() > 0) {
        painter.save();
        painter.setClipRect(kPictureRect);
        painter.translate(kPictureRect.topLeft());
        painter.scale(kPictureRect.width() / source.width(), kPictureRect.height() / source.height());
        painter.translate(-source.topLeft());
        painter.drawPicture(0, 0, picture);
        painter.restore();
    }
    painter.end();
}

QPicture TZEMForm::ReportChartPicture()
{
    QPicture picture;
    QPainter painter(&picture);
    if (ReportChart) {
        // The whole chart as drawing commands, so that it prints sharp at the printer's resolution.
        const QRectF area(QPointF(0, 0), QSizeF(ReportChart->size()));
        ReportChart->chart()->resize(area.size());
        ReportChart->scene()->render(&painter, area, ReportChart->chart()->geometry());
    } else {
        testReport.ReportChartFrame->render(&painter);
    }
    painter.end();
    return picture;
}

void TZEMForm::TestReportPrintSetupbtnClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Standby Power Measurement"));
    if (!platform_.printDialog(isVisible() ? this : nullptr, printer))
        return;
    PrintTestReport(printer, testReport.ReportResultConfigGrid1, testReport.ReportResultMeasGrid1,
                    ReportChartPicture());
}

void TZEMForm::HistoryReportPrintBtnClick()
{
    // The graph as the history shows it, taken before the dialog: a bitmap of the picture's size.
    QLabel *image = testReport.HistoryGraphImage;
    QPixmap bitmap(image->size());
    bitmap.fill(Qt::white);
    image->render(&bitmap, QPoint(), QRegion(), QWidget::DrawChildren);
    QPicture picture;
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, bitmap);
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Standby Power Measurement"));
    if (!platform_.printDialog(isVisible() ? this : nullptr, printer))
        return;
    PrintTestReport(printer, testReport.HistoryReportResultConfigGrid, testReport.HistoryReportResultMeasGrid,
                    picture);
}
