// The range indicators and the over-range and peak warning marks of the System Status area and its
// twin on the Test Report page, and the timer that keeps them current while no measurement runs.

#include "app/zemform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"
#include "link/link_thread.h"
#include "measure/decode.h"

#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    for (const StatusLabels &labels : statusSets) {
        if (code.size() >= 1)
            for (QWidget *w : std::initializer_list<QWidget *>{labels.VoltRangeGroupBox, labels.VoltRangeLab,
                                                               labels.VoltRangeUnitLab, labels.VoltRangeAutoLab})
                SetWarningMark(w, on(0));
        if (code.size() >= 2)
            for (QWidget *w : std::initializer_list<QWidget *>{labels.CurrentRangeGroupBox, labels.CurrentRangeLab,
                                                               labels.CurrentRangeUnitLab, labels.CurrentRangeAutoLab})
                SetWarningMark(w, on(1));
        if (code.size() >= 3)
            SetWarningMark(labels.PVStatusLab, on(2));
        if (code.size() >= 4)
            SetWarningMark(labels.PIStatusLab, on(3));
    }
}

std::optional<std::string> TZEMForm::AskWarning()
{
    auto counts = [](const std::string &reply) { return zem::CheckNumberText(1, reply) && reply.size() > 3; };
    link.RetryCount = 0;
    SendCommand(":RECALL:WARN?");
    SleepMs(50);
    std::string reply = ReadResponse();
    while (!counts(reply)) {
        if (link.RetryCount > 2)
            return std::nullopt;
        SendCommand(":RECALL:WARN?");
        reply = ReadResponse();
        ++link.RetryCount;
    }
    SettleRetryCount(counts(reply));
    return reply.substr(0, 4);
}

void TZEMForm::QueryWarning()
{
    if (const std::optional<std::string> code = AskWarning())
        ShowWarningCode(*code);
}

void TZEMForm::ShowRangeLabel(zem::RangeKind kind)
{
    using namespace ranges_ui;
    const bool volt = kind == zem::RangeKind::Volt;
    const std::string &text = tracking.MeasText[volt ? 26 : 27];
    const auto reading = zem::DecodeRangeReading(kind, SelectedCrestFactor(ActiveSet()), text);
    if (!reading)
        return;
    (volt ? VoltRangeIndex : CurrentRangeIndex) = reading->index;
    RangeGroup(ActiveSet(), kind)
        ->setItemIndex(ranges.RangeSkipEnabled ? ItemOfRangeIndex(kind, reading->index) : reading->index);
    if (reading->indicator)
        WriteRangeIndicator(kind, Text(reading->indicator->number), Text(reading->indicator->unit));
    SetWaveScale(kind);
}

void TZEMForm::WarnRangeTimerTimer()
{
    // The tick asks the meter only while the indicators are in sight (the Measure page, or the test
    // report's results with their twins) or a range change is settling.
    const int page = ui.ZEMPage->currentIndex();
    const bool indicatorsShown =
        page == PageMeasure || (ReportMode && page == PageTestReport && testReport.TestReportPage->currentIndex() == 0);
    if (WarnTimerSuspended || (!indicatorsShown && !RangeSettlePending))
        return;

    // The handshake's own steps ask the meter everything while connecting.
    if (IdleQueryPending || Handshaking)
        return;
    // The questions go to the link thread; their answers are shown when they come back, unless the
    // window has talked to the meter meanwhile (a setting changed), so that a range read before the
    // change never overwrites it.
    struct Answers {
        std::vector<std::pair<zem::RangeKind, zem::RangeAnswer>> ranges;
        std::optional<std::string> warning;
        bool asked = false; // a link thread that stopped first asks nothing
        bool lost = false;
    };
    const SettingControls &set = ActiveSet();
    std::vector<zem::RangeKind> kinds;
    for (zem::RangeKind kind : {zem::RangeKind::Volt, zem::RangeKind::Current})
        if (ranges_ui::AutoBox(set, kind)->isChecked())
            kinds.push_back(kind);
    const int cf = ranges_ui::SelectedCrestFactor(set);
    const unsigned long calls = linkThread->calls();
    auto answers = std::make_shared<Answers>();
    IdleQueryPending = true;
    linkThread->submit(
        [this, kinds, cf, answers] {
            answers->asked = true;
            for (zem::RangeKind kind : kinds) {
                answers->ranges.emplace_back(kind, AskRange(kind, cf));
                if (link.RetryCount >= 3) {
                    answers->lost = true;
                    return;
                }
                SleepMs(100);
            }
            answers->warning = AskWarning();
            answers->lost = link.RetryCount >= 3;
        },
        [this, cf, calls, answers] {
            IdleQueryPending = false;
            if (!answers->asked || !link.Connected)
                return;
            if (answers->lost) {
                // Off-line, the settling wait is over and the page stays locked: its settings have no
                // link to go out on.
                ReportOffLine();
                return;
            }
            if (linkThread->calls() == calls) {
                for (const auto &[kind, answer] : answers->ranges)
                    ShowRange(kind, cf, answer);
                if (answers->warning)
                    ShowWarningCode(*answers->warning);
            }
            FinishRangeSettle();
        });
}

void TZEMForm::FinishRangeSettle()
{
    const int page = ui.ZEMPage->currentIndex();
    if (!RangeSettlePending || (page != PageSystemConfiguration && page != PageTestReport))
        return;
    if (++RangeSettleTicks < RangeSettleLimit)
        return;
    WarnRangeTimer->setInterval(2000);
    WarnRangeTimer->stop();
    RangeSettlePending = false;
    if (LoadParaPanel->isVisible()) {
        LoadParaPanel->hide();
        ui.ZEMPage->setEnabled(true);
        if (!ReportMode)
            sysConfig.SysConfigPanel->setFocus();
        else if (testReport.TestReportConfigPage->currentIndex() == 1)
            testReport.TestReportConfigSysPanel->setFocus();
        else
            testReport.TestReportConfigTestReportPanel->setFocus();
    } else {
        ActiveSet().Panel->setEnabled(true);
    }
}
