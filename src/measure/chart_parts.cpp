#include "chart_parts.h"

#include "measure/waveform.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Room left of the axis labels for the unit title, "(mA)" or "(MV)".
constexpr int kUnitTitleWidth = 40;

QChart *PrepareChart(QChartView *view, const char *title)
{
    QChart *chart = view->chart();
    chart->setTitle(QLatin1String(title));
    chart->legend()->hide();
    chart->setMargins(QMargins(kUnitTitleWidth, 2, 4, 2));
    chart->setBackgroundRoundness(0);
    view->setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    return chart;
}

QValueAxis *AddAxis(QChart *chart, Qt::Alignment side, double min, double max)
{
    auto *axis = new QValueAxis(chart);
    axis->setRange(min, max);
    chart->addAxis(axis, side);
    // Hair lines: the same one pixel, without working out a stroke for each line at every repaint.
    QPen grid = axis->gridLinePen();
    grid.setWidth(0);
    axis->setGridLinePen(grid);
    return axis;
}

// The vertical axis' unit written across, left of the plot area, rather than up the axis: the axis
// keeps its title text, the chart shows it turned the right way.
void ShowUnitTitleAcross(QChart *chart, QValueAxis *axis)
{
    axis->setTitleVisible(false);
    auto *title = new QGraphicsSimpleTextItem(chart);
    title->setFont(axis->titleFont());
    title->setBrush(axis->titleBrush());
    auto place = [chart, title] {
        const QRectF plot = chart->plotArea();
        title->setPos(6, plot.center().y() - title->boundingRect().height() / 2);
    };
    QObject::connect(axis, &QAbstractAxis::titleTextChanged, chart, [title, place](const QString &text) {
        title->setText(text);
        place();
    });
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
}

// A round number near x: 1, 2 or 5 times a power of ten, the next one up when ceiling is set.
double NiceNumber(double x, bool ceiling)
{
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    const double q = x / power;
    if (ceiling)
        return (q <= 1.0 ? 1.0 : q <= 2.0 ? 2.0 : q <= 5.0 ? 5.0 : 10.0) * power;
    return (q < 1.5 ? 1.0 : q < 3.0 ? 2.0 : q < 7.0 ? 5.0 : 10.0) * power;
}

} // namespace

QLineSeries *AddWaveSeries(QChartView *view, const char *title, Qt::GlobalColor colour, QValueAxis *&vertical)
{
    // Drawn without antialiasing: smoothing the grid and the 481-point trace would cost as much again
    // as the rest of a reply's repaint, and the waveform arrives every cycle.
    QChart *chart = PrepareChart(view, title);
    auto *series = new QLineSeries(chart);
    series->setColor(colour);
    chart->addSeries(series);
    QValueAxis *samples = AddAxis(chart, Qt::AlignBottom, 0, zem::kWaveSamples - 1);
    samples->setTickCount(7);
    samples->setLabelFormat(QStringLiteral("%d"));
    vertical = AddAxis(chart, Qt::AlignLeft, -1, 1);
    ShowUnitTitleAcross(chart, vertical);
    series->attachAxis(samples);
    series->attachAxis(vertical);
    return series;
}

QBarSet *AddBarSeries(QChartView *view, const char *title, Qt::GlobalColor colour, QValueAxis *&vertical)
{
    QChart *chart = PrepareChart(view, title);
    auto *series = new QBarSeries(chart);
    auto *bars = new QBarSet(QLatin1String(title), series);
    bars->setColor(colour);
    bars->setBorderColor(colour);
    series->append(bars);
    series->setBarWidth(0.6);
    chart->addSeries(series);
    // Bar n stands at n: the orders 1 to 13 between the fixed ends 0 and 14.
    QValueAxis *orders = AddAxis(chart, Qt::AlignBottom, 0, 14);
    orders->setTickCount(15);
    orders->setLabelFormat(QStringLiteral("%d"));
    orders->setGridLineVisible(false);
    vertical = AddAxis(chart, Qt::AlignLeft, 0, 1);
    ShowUnitTitleAcross(chart, vertical);
    series->attachAxis(orders);
    series->attachAxis(vertical);
    return bars;
}

// A changed range makes the chart lay its series out again, which costs as much as the new points
// themselves: the axis is only touched when the round limits change.
void FitValueAxis(QValueAxis *axis, double low, double high)
{
    if (!std::isfinite(high - low))
        return;
    if (!(low < high)) {
        const double span = std::max(1.0, std::abs(high));
        low -= span;
        high += span;
    }
    const double step = NiceNumber(NiceNumber(high - low, true) / 4.0, false);
    const double min = std::floor(low / step) * step;
    const double max = std::ceil(high / step) * step;
    const int ticks = static_cast<int>(std::lround((max - min) / step)) + 1;
    if (axis->min() != min || axis->max() != max)
        axis->setRange(min, max);
    if (axis->tickCount() != ticks)
        axis->setTickCount(ticks);
}
