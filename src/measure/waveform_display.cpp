// The four charts of the graph pages: their build, the waveform samples plotted on the voltage and
// current charts, the axis titles and the count value of the present ranges.

#include "app/choice_groups.h"
#include "app/zemform.h"
#include "measure/chart_parts.h"
#include "measure/waveform.h"

#include <QBarSet>
#include <QCheckBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString Text(const std::string &text)
{
    return QString::fromStdString(text);
}

double RatioOf(const QCheckBox *check, const QLineEdit *edit, bool localeUsesComma)
{
    if (!check->isChecked())
        return 1.0;
    const auto ratio = zem::NumberValue(zem::FixDecimalComma(edit->text().toStdString(), localeUsesComma));
    return ratio && *ratio > 0.0 ? *ratio : 1.0;
}

} // namespace

void TZEMForm::BuildCharts()
{
    charts.VoltSeries = AddWaveSeries(measure.VoltChart, "Voltage", Qt::blue, charts.VoltAxis);
    charts.CurrentSeries = AddWaveSeries(measure.CurrentChart, "Current", Qt::red, charts.CurrentAxis);
    charts.HarmVoltBars = AddBarSeries(measure.HarmonicsVChart, "Harmonics Voltage", Qt::blue, charts.HarmVoltAxis);
    charts.HarmCurrBars = AddBarSeries(measure.HarmonicsIChart, "Harmonics Current", Qt::red, charts.HarmCurrAxis);
    BuildHarmonicsGrid();
    SetWaveScale(zem::RangeKind::Volt);
    SetWaveScale(zem::RangeKind::Current);
    // Until the meter's ranges are known.
    for (QValueAxis *axis : {charts.VoltAxis, charts.HarmVoltAxis})
        axis->setTitleText(QStringLiteral("(V)"));
    for (QValueAxis *axis : {charts.CurrentAxis, charts.HarmCurrAxis})
        axis->setTitleText(QStringLiteral("(A)"));
}

void TZEMForm::ClearCharts()
{
    charts.VoltSeries->clear();
    charts.CurrentSeries->clear();
    charts.HarmVoltBars->remove(0, charts.HarmVoltBars->count());
    charts.HarmCurrBars->remove(0, charts.HarmCurrBars->count());
}

void TZEMForm::SetWaveScale(zem::RangeKind kind)
{
    const int cf = mainSet.CFSetup->itemIndex() == 1 ? 1 : 0;
    if (kind == zem::RangeKind::Volt)
        graphs.WaveVoltScale =
            zem::WaveScale(kind, VoltRangeIndex, cf, RatioOf(mainSet.PTCheck, mainSet.PTEdit, LocaleUsesComma));
    else
        graphs.WaveCurrScale =
            zem::WaveScale(kind, CurrentRangeIndex, cf, RatioOf(mainSet.CTCheck, mainSet.CTEdit, LocaleUsesComma));
}

void TZEMForm::SetChartUnits()
{
    const int cf = mainSet.CFSetup->itemIndex() == 1 ? 1 : 0;
    const double pt = RatioOf(mainSet.PTCheck, mainSet.PTEdit, LocaleUsesComma);
    const double ct = RatioOf(mainSet.CTCheck, mainSet.CTEdit, LocaleUsesComma);
    const zem::ChartUnits units = zem::ChartUnitsFor(VoltRangeIndex, CurrentRangeIndex, cf, pt, ct);
    charts.VoltAxis->setTitleText(Text(units.voltTitle));
    charts.CurrentAxis->setTitleText(Text(units.currentTitle));
    graphs.ChartVoltUnit = units.voltUnit;
    graphs.ChartCurrUnit = units.currentUnit;
    // The samples are plotted in the unit their axis names, which follows the crest factor and the
    // ratios. (The harmonics bars take the unit of the readings they are made from.)
    SetWaveScale(zem::RangeKind::Volt);
    SetWaveScale(zem::RangeKind::Current);
}

zem::WaveCalibration TZEMForm::WaveCalibrationOf(zem::RangeKind kind) const
{
    zem::WaveCalibration cal;
    const bool volt = kind == zem::RangeKind::Volt;
    cal.scale = volt ? graphs.WaveVoltScale : graphs.WaveCurrScale;
    const int index = volt ? VoltRangeIndex : CurrentRangeIndex;
    // A range outside the table has no calibration of its own (and a count value of 0).
    if (index < 0 || index >= zem::RangeCount(kind))
        return cal;
    const auto i = static_cast<std::size_t>(index);
    cal.zero = volt ? calibration.VoltZero[i] : calibration.CurrZero[i];
    cal.gainPos = volt ? calibration.VoltGainPos[i] : calibration.CurrGainPos[i];
    cal.gainNeg = volt ? calibration.VoltGainNeg[i] : calibration.CurrGainNeg[i];
    return cal;
}

void TZEMForm::UpdateWaveformDisplay()
{
    const std::string_view block(shownReply.Wave);
    ShowWaveform(zem::DecodeBinaryWave(block, WaveCalibrationOf(zem::RangeKind::Volt),
                                       WaveCalibrationOf(zem::RangeKind::Current)));
}

void TZEMForm::UpdateGpibWaveformDisplay()
{
    const std::string_view block(shownReply.Wave);
    ShowWaveform(
        zem::DecodeHexWave(block, WaveCalibrationOf(zem::RangeKind::Volt), WaveCalibrationOf(zem::RangeKind::Current)));
}

void TZEMForm::ShowWaveform(const zem::WaveSamples &samples)
{
    graphs.WaveVolt = samples.volt;
    graphs.WaveCurr = samples.current;
    // One replacement per series: the chart lays out and repaints once, not once per point.
    auto plot = [](QLineSeries *series, QValueAxis *axis, const std::array<double, zem::kWaveArraySize> &values,
                   int count) {
        QList<QPointF> points;
        points.reserve(count);
        double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
        for (int n = 0; n < count; ++n) {
            const double v = values[static_cast<std::size_t>(n)];
            points.append(QPointF(n, v));
            // A calibration record with absurd gains must not take the axis with it.
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        if (low > high)
            low = high = 0.0;
        series->replace(points);
        FitValueAxis(axis, low, high);
    };
    plot(charts.VoltSeries, charts.VoltAxis, samples.volt, samples.voltCount);
    plot(charts.CurrentSeries, charts.CurrentAxis, samples.current, samples.currentCount);
}
