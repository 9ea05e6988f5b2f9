// The Harmonics tab and the harmonics bar charts: each accepted harmonics reply becomes a table of
// amplitudes in the units of the present readings, beside the frequency, THD and power factor
// readings.

#include "app/zemform.h"
#include "measure/chart_parts.h"
#include "measure/harmonics.h"

#include <QBarSet>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// The table's cells hold one line of text each and are never selected or edited: the text is drawn
// centred and nothing else, which halves the text layout work of the full item painting.
class CentredTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->save();
        painter->setPen(option.palette.color(group, QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

// Bar heights of orders 1 to 13 at 1 to 13; nothing stands at 0.
QList<qreal> Bars(const std::array<double, zem::kHarmonicOrders> &values)
{
    QList<qreal> bars{0.0};
    for (const double v : values)
        bars.append(v);
    return bars;
}

// New heights for the bars that stand, rather than new bars: the chart keeps its bar items.
void ShowBars(QBarSet *set, const QList<qreal> &bars)
{
    if (set->count() != bars.size()) {
        set->remove(0, set->count());
        set->append(bars);
        return;
    }
    for (int n = 0; n < bars.size(); ++n)
        if (set->at(n) != bars[n])
            set->replace(n, bars[n]);
}

double Tallest(const QList<qreal> &bars)
{
    double high = 0.0;
    for (const qreal v : bars)
        if (std::isfinite(v))
            high = std::max(high, v);
    return high > 0.0 ? high : 1.0;
}

} // namespace

void TZEMForm::BuildHarmonicsGrid()
{
    QTableWidget *grid = measure.HarmonicsGrid;
    grid->setHorizontalHeaderLabels({QStringLiteral("Order"), QStringLiteral("Voltage[V]"), QStringLiteral("Hdf(%)"),
                                     QStringLiteral("Current[A]"), QStringLiteral("Hdf(%)")});
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->setItemDelegate(new CentredTextDelegate(grid));
    // The table shows what the meter measured; a typed value would mean nothing and be gone with the
    // next reply, so no cell takes input.
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int column = 0; column < grid->columnCount(); ++column) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(Qt::ItemIsEnabled);
            grid->setItem(row, column, item);
        }
    }
    grid->item(0, 0)->setText(QStringLiteral("Total"));
    for (int order = 1; order <= zem::kHarmonicOrders; ++order)
        grid->item(order, 0)->setText(QString::number(order));
}

QString TZEMForm::HarmonicsCell(int row, int column) const
{
    const QTableWidgetItem *item = measure.HarmonicsGrid->item(row - 1, column);
    return item ? item->text() : QString();
}

void TZEMForm::UpdateHarmonicsDisplay()
{
    const std::optional<zem::HarmonicsFields> fields = zem::ParseHarmonicsReply(shownReply.Line);
    if (!fields) {
        // Shown nothing; the cycle asks for the harmonics again, a few times: a meter that keeps
        // answering so must not stop the readings and the logs. The round then goes on without them.
        cycle.RepeatPhase = ++HarmonicsRejects < kHarmonicsTries;
        if (!cycle.RepeatPhase)
            HarmonicsRejects = 0;
        return;
    }
    HarmonicsRejects = 0;
    graphs.HarmVoltText = fields->volt;
    graphs.HarmCurrText = fields->current;
    ShowHarmonics();
}

void TZEMForm::ShowHarmonics()
{
    const auto &text = tracking.MeasText;
    measure.HarmPFEdit->setText(Text(text[11]));
    measure.HarmTHDVEdit->setText(Text(text[17]));
    measure.HarmFreqVEdit->setText(Text(text[15]));
    measure.HarmTHDIEdit->setText(Text(text[18]));
    measure.HarmFreqIEdit->setText(Text(text[16]));

    const zem::HarmonicsTable table =
        zem::ComputeHarmonics(zem::HarmonicsFields{graphs.HarmVoltText, graphs.HarmCurrText}, text[0], text[3]);
    QTableWidget *grid = measure.HarmonicsGrid;
    grid->item(0, 1)->setText(Text(table.totalVoltage));
    grid->item(0, 3)->setText(Text(table.totalCurrent));
    for (int n = 0; n < zem::kHarmonicOrders; ++n) {
        const zem::HarmonicsRow &row = table.orders[static_cast<std::size_t>(n)];
        grid->item(n + 1, 1)->setText(Text(row.voltage));
        grid->item(n + 1, 2)->setText(Text(row.voltShare));
        grid->item(n + 1, 3)->setText(Text(row.current));
        grid->item(n + 1, 4)->setText(Text(row.currentShare));
    }

    // The bars stand in the unit of the readings they are made from, and their axes say so.
    charts.HarmVoltAxis->setTitleText(QStringLiteral("(%1)").arg(Text(table.voltUnit)));
    charts.HarmCurrAxis->setTitleText(QStringLiteral("(%1)").arg(Text(table.currentUnit)));
    if (!measure.THDGraph->isChecked()) {
        charts.HarmVoltBars->remove(0, charts.HarmVoltBars->count());
        charts.HarmCurrBars->remove(0, charts.HarmCurrBars->count());
        return;
    }
    const QList<qreal> volt = Bars(table.voltBars);
    const QList<qreal> current = Bars(table.currentBars);
    ShowBars(charts.HarmVoltBars, volt);
    ShowBars(charts.HarmCurrBars, current);
    FitValueAxis(charts.HarmVoltAxis, 0.0, Tallest(volt));
    FitValueAxis(charts.HarmCurrAxis, 0.0, Tallest(current));
}
