// The stability panel and the supply marks of the standby test page: fed with each reading of a
// test, cleared by Clear, and the stability written after a saved result when the user asks for it.

#include "app/platform.h"
#include "app/zemform.h"
#include "measure/functions.h"
#include "report/readout_label.h"
#include "report/run_cells.h"

#include <QCheckBox>

#include <chrono>

namespace {

// Each rule ties one supply check to the meter function whose readings feed it. It also names the
// header row its bound is taken from and the caption and unit the page shows.
struct MarkRule {
    zem::SupplyCheck check;
    int func;
    int headerRow; // row of the all-results grid whose column 1 holds the header value; -1 none
    const char *caption;
    const char *unit;
};

// Entry i describes SupplyMarks[i], SupplyBounds[i] and the label MarkLabel returns for i, so
// these orders must stay together. Rows 19 and 20 hold the test voltage and frequency in column 1,
// and the distortion and crest checks read no header.
constexpr MarkRule kMarks[] = {
    {zem::SupplyCheck::Voltage, zem::VoltFunc, 19, "V", "V"},
    {zem::SupplyCheck::Frequency, zem::VoltFreqFunc, 20, "Hz", "Hz"},
    {zem::SupplyCheck::VoltageThd, zem::VoltThdFunc, -1, "THD", "%"},
    {zem::SupplyCheck::VoltageCrest, zem::VoltCrestFunc, -1, "CF", ""},
};

ReadoutLabel *MarkLabel(TZEMForm &form, std::size_t which)
{
    ReadoutLabel *labels[] = {form.testReport.ReportVoltMark, form.testReport.ReportFreqMark,
                              form.testReport.ReportThdMark, form.testReport.ReportCrestMark};
    return labels[which];
}

QString Number(double value)
{
    // This uses up to six significant digits, with no trailing zeros: 230 gives "230" and 232.3
    // gives "232.3".
    return QString::number(value, 'g', 6);
}

// What the mark holds the readings to, in words.
QString BoundText(std::size_t which, const zem::SupplyBound &bound)
{
    // The percentages and fixed limits in these texts are plain words. They are not read from
    // BoundOf, so a change there must be repeated here.
    switch (kMarks[which].check) {
    case zem::SupplyCheck::Voltage:
        return QStringLiteral("Voltage within 1 % of the test voltage: %1 V to %2 V")
            .arg(Number(bound.low), Number(bound.high));
    case zem::SupplyCheck::Frequency:
        return QStringLiteral("Frequency within 1 % of the test frequency: %1 Hz to %2 Hz")
            .arg(Number(bound.low), Number(bound.high));
    case zem::SupplyCheck::VoltageThd:
        return QStringLiteral("Voltage THD at most 2 %");
    case zem::SupplyCheck::VoltageCrest:
        return QStringLiteral("Voltage crest factor from 1.34 to 1.49");
    }
    return {};
}

void ShowMark(ReadoutLabel *label, const char *caption, const zem::SupplyMark &mark, const QString &boundText)
{
    const std::string_view word = zem::MarkWord(mark.state);
    label->setReadout(QString::fromLatin1(caption),
                      QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size())));
    // Lime means in bound, red means broken, and silver covers both waiting and not judged. The
    // "mark" property remembers the colour already applied, so the style sheet is reset only when
    // the colour changes, not on every reading.
    const char *colour = mark.state == zem::MarkState::Ok       ? "lime"
                         : mark.state == zem::MarkState::Broken ? "red"
                                                                : "silver";
    if (label->property("mark").toString() != QLatin1String(colour)) {
        label->setProperty("mark", QLatin1String(colour));
        label->setStyleSheet(
            QStringLiteral("QLabel { background-color: %1; color: black; }").arg(QLatin1String(colour)));
    }
    // The tip puts the bound first and the mark's reason on the next line. For example: "Voltage
    // within 1 % of the test voltage: 227.7 V to 232.3 V", then "Broken by the reading 233.1 V".
    QString tip = boundText;
    if (!mark.why.empty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(mark.why);
    if (label->toolTip() != tip)
        label->setToolTip(tip);
}

} // namespace

void TZEMForm::StartSupplyAndStability()
{
    for (std::size_t i = 0; i < SupplyMarks.size(); ++i) {
        const MarkRule &rule = kMarks[i];
        // The voltage and frequency bounds come from the header values the grid shows at Start.
        // Editing the header later does not move them until the next Start.
        const QString header =
            rule.headerRow >= 0 ? CellText(testReport.TestReportTempGrid, rule.headerRow, 1) : QString();
        SupplyBounds[i] = zem::BoundOf(rule.check, header.toStdString());
        SupplyMarks[i] = zem::StartMark(SupplyBounds[i]);
    }
    Stability.clear();
    // The start tick is milliseconds since the epoch, cut to 32 bits. Unsigned subtraction later
    // still gives the right elapsed time across a wrap, as long as a test stays under about 49.7
    // days.
    StabilityStartTick = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(platform_.now().time_since_epoch()).count());
    ShowSupplyAndStability();
}

void TZEMForm::ClearSupplyAndStability()
{
    for (std::size_t i = 0; i < SupplyMarks.size(); ++i) {
        SupplyBounds[i] = {};
        // Each bound is reset to unjudged, so ShowSupplyAndStability gives no bound text in the
        // tip, only "No test running".
        SupplyMarks[i] = {zem::MarkState::Waiting, "No test running"};
    }
    Stability.clear();
    ShowSupplyAndStability();
}

void TZEMForm::TakeSupplyAndStability(int func, std::string_view field)
{
    if (func == zem::PowerFunc) {
        if (const std::optional<double> watts = zem::FieldValue(field)) {
            // The reply's own time: the moment the meter's answer was complete.
            const std::uint32_t tick =
                report.ReplyTick != 0
                    ? report.ReplyTick
                    : static_cast<std::uint32_t>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(platform_.now().time_since_epoch())
                            .count());
            Stability.add(static_cast<double>(tick - StabilityStartTick) / 1000.0, *watts);
        }
        // Power readings feed only the stability track, never a supply mark.
        return;
    }
    for (std::size_t i = 0; i < SupplyMarks.size(); ++i) {
        if (kMarks[i].func != func)
            continue;
        const std::optional<double> value = zem::FieldValue(field);
        // The reading text goes into a broken mark's reason: "233.1 V" for the voltage, and "1.41"
        // for the crest factor, which has no unit.
        const std::string text =
            value ? Number(*value).toStdString() + (*kMarks[i].unit ? " " : "") + kMarks[i].unit : std::string(field);
        zem::TakeSupplyReading(SupplyMarks[i], SupplyBounds[i], value, text);
    }
}

void TZEMForm::ShowSupplyAndStability()
{
    // Taking a reading draws nothing. This is where the marks and the stability figures reach the
    // page.
    for (std::size_t i = 0; i < SupplyMarks.size(); ++i)
        ShowMark(MarkLabel(*this, i), kMarks[i].caption, SupplyMarks[i],
                 SupplyBounds[i].judged ? BoundText(i, SupplyBounds[i]) : QString());

    const zem::StabilityFigures f = Stability.figures();
    const auto q = [](const std::string &text) { return QString::fromStdString(text); };
    ReadoutLabel *verdict = testReport.ReportStabilityLab;
    verdict->setReadout(QStringLiteral("Stability:"), q(zem::StabilityVerdictText(f)));
    // A reading that is not stable shows yellow, not the red of a broken supply mark.
    const char *colour = !f.valid ? "silver" : f.stable ? "lime" : "yellow";
    if (verdict->property("mark").toString() != QLatin1String(colour)) {
        verdict->setProperty("mark", QLatin1String(colour));
        verdict->setStyleSheet(
            QStringLiteral("QLabel { background-color: %1; color: black; }").arg(QLatin1String(colour)));
    }
    // The slope label joins the two slope texts only when the figures are valid. Otherwise it
    // shows a single "n/a" rather than "n/a, n/a".
    testReport.ReportSlopeLab->setReadout(QStringLiteral("Slope:"), f.valid ? q(zem::SlopeMilliwattsText(f))
                                                                                  + QStringLiteral(", ")
                                                                                  + q(zem::SlopePercentText(f))
                                                                            : QStringLiteral("n/a"));
    testReport.ReportHalvesLab->setReadout(QStringLiteral("Halves:"), q(zem::HalvesText(f)));
}
