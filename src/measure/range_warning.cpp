// The over-range and peak warning marks of the System Status area.

#include "app/zemform.h"
#include "measure/decode.h"

#include <QLabel>
#include <QStyle>
#include <QVariant>

namespace {
// The indicators' fonts and colours live in their fixed style sheets, which colour a widget by its
// "warning" property. A warning only flips that property, so nothing else of the look changes, and
// since every reading carries the warning code, only a mark that changes is restyled.
void SetWarningMark(QWidget *w, bool on)
{
    const QVariant now = w->property("warning");
    if (now.isValid() && now.toBool() == on)
        return;
    w->setProperty("warning", on);
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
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
            SetWarningMark(w, on(0));
    if (code.size() >= 2)
        for (QWidget *w : std::initializer_list<QWidget *>{measure.MeasCurrentRangeGroupBox, measure.MeasCurrentRangeLab,
                                                           measure.MeasCurrentRangeUnitLab,
                                                           measure.MeasCurrentRangeAutoLab})
            SetWarningMark(w, on(1));
    if (code.size() >= 3)
        SetWarningMark(measure.MeasPVStatusLab, on(2));
    if (code.size() >= 4)
        SetWarningMark(measure.MeasPIStatusLab, on(3));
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
