// The System Status area of the Measure page and its twin on the Test Report page: a confirmed
// setting always shows on both.

#include "app/zemform.h"
#include "config/setting_table.h"
#include "config/status_lamp.h"

#include <QLabel>
#include <QPalette>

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

} // namespace

// A status label's colour is its own palette's text colour: grey, or lime or red while its setting
// is on. The status area's style sheet gives every label its black face but no text colour, so a lamp
// changes without restyling anything (a restyle costs far more, and the whole set-up record turns
// several lamps at once). The "lamp" property tells tests and tools which colour is lit.
void SetLamp(QLabel *label, const char *colour)
{
    if (label->property("lamp").toString() == QLatin1String(colour))
        return;
    label->setProperty("lamp", QLatin1String(colour));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(QLatin1String(colour)));
    label->setPalette(palette);
}

void TZEMForm::ShowMeasModeStatus(int item)
{
    // Anything but DC and AC measures both parts.
    const QString text = Caption(zem::PlainSetting::MeasureMode, item == 0 || item == 1 ? item : 2, CaptionPart);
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
    // An averaging the page has no choice for shows nothing rather than a count nobody set.
    const QString count = Caption(zem::PlainSetting::Averaging, item, ArgumentPart);
    for (const StatusLabels &status : statusSets)
        status.AvgStatusLab->setText(count.isEmpty() ? QString() : QStringLiteral("AVG-") + count);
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
