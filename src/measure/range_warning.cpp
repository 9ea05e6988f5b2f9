// The over-range and peak warning marks of the System Status area.

#include "app/zemform.h"
#include "measure/decode.h"

#include <QLabel>

namespace {
// Restyling a widget is costly and every reading carries the warning code: change only what changed.
void SetTextColour(QWidget *w, const char *colour)
{
    const QString style = QStringLiteral("color: %1;").arg(QLatin1String(colour));
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}
} // namespace

void TZEMForm::ShowWarningCode(const std::string &code)
{
    // Position 1 and 2: voltage and current over range (red, else lime); 3 and 4: voltage and
    // current peak exceeded (red, else grey). Missing positions keep their state.
    auto on = [&code](std::size_t p) { return code[p] == '1'; };
    if (code.size() >= 1)
        for (QWidget *w : std::initializer_list<QWidget *>{measure.MeasVoltRangeGroupBox, measure.MeasVoltRangeLab,
                                                           measure.MeasVoltRangeUnitLab, measure.MeasVoltRangeAutoLab})
            SetTextColour(w, on(0) ? "red" : "lime");
    if (code.size() >= 2)
        for (QWidget *w : std::initializer_list<QWidget *>{measure.MeasCurrentRangeGroupBox, measure.MeasCurrentRangeLab,
                                                           measure.MeasCurrentRangeUnitLab,
                                                           measure.MeasCurrentRangeAutoLab})
            SetTextColour(w, on(1) ? "red" : "lime");
    if (code.size() >= 3)
        SetTextColour(measure.MeasPVStatusLab, on(2) ? "red" : "grey");
    if (code.size() >= 4)
        SetTextColour(measure.MeasPIStatusLab, on(3) ? "red" : "grey");
}

void TZEMForm::QueryWarning()
{
    auto counts = [](const std::string &reply) { return zem::CheckNumberText(1, reply) && reply.size() > 3; };
    link.RetryCount = 0;
    SendCommand(":RECALL:WARN?");
    SleepMs(50);
    std::string reply = ReadResponse();
    while (!counts(reply)) {
        if (link.RetryCount > 2)
            return;
        SendCommand(":RECALL:WARN?");
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(counts(reply));
    ShowWarningCode(reply.substr(0, 4));
}
