// The System Status area of the Measure page and its twin on the Test Report page: a confirmed
// setting always shows on both.

#include "app/zemform.h"
#include "config/setting_table.h"

#include <QLabel>
#include <QStyle>

namespace {

QString Caption(zem::PlainSetting setting, int item, std::string_view (*part)(const zem::SettingChoice &))
{
    const auto &choices = zem::SettingSpec(setting).choices;
    if (item < 0 || static_cast<std::size_t>(item) >= choices.size())
        return {};
    const std::string_view text = part(choices[static_cast<std::size_t>(item)]);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view CaptionPart(const zem::SettingChoice &c)
{
    return c.caption;
}
std::string_view ArgumentPart(const zem::SettingChoice &c)
{
    return c.argument;
}

// The labels' colours live in the status area's fixed style sheet, chosen by their "lamp" property
// ("lime", "red", or "grey" for the sheet's plain colour). Only a label whose lamp changes is
// restyled.
void SetLamp(QLabel *label, const char *colour)
{
    if (label->property("lamp").toString() == QLatin1String(colour))
        return;
    label->setProperty("lamp", QLatin1String(colour));
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->update();
}

} // namespace

void TZEMForm::ShowMeasModeStatus(int item)
{
    const QString text = Caption(zem::PlainSetting::MeasureMode, item, CaptionPart);
    if (text.isEmpty())
        return;
    for (const StatusLabels &status : statusSets)
        status.MeasModeStatusLab->setText(text);
}

void TZEMForm::ShowCrestFactorStatus(int crestFactor)
{
    const QString text = Caption(zem::PlainSetting::CrestFactor, crestFactor, CaptionPart);
    if (text.isEmpty())
        return;
    for (const StatusLabels &status : statusSets)
        status.CFStatusLab->setText(text);
}

void TZEMForm::ShowAverageStatus(int item)
{
    const QString count = Caption(zem::PlainSetting::Averaging, item, ArgumentPart);
    if (count.isEmpty())
        return;
    for (const StatusLabels &status : statusSets)
        status.AvgStatusLab->setText(QStringLiteral("AVG-") + count);
}

void TZEMForm::ShowFilterStatus(bool on)
{
    for (const StatusLabels &status : statusSets)
        SetLamp(status.FilterStatusLab, on ? "lime" : "grey");
}

void TZEMForm::ShowScalingStatus(const std::string &kind, bool on)
{
    for (const StatusLabels &status : statusSets)
        SetLamp(kind == "PT" ? status.PTStatusLab : status.CTStatusLab, on ? "lime" : "grey");
}

void TZEMForm::ShowMaxHoldStatus(bool on)
{
    for (const StatusLabels &status : statusSets)
        SetLamp(status.MaxHoldStatusLab, on ? "red" : "grey");
}
