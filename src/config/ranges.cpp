// The range side of the System Configuration page: choosing a range, auto ranging, reading the
// meter's present range back and showing it on the range indicators of both pages.

#include "app/platform.h"
#include "config/range_controls.h"
#include "config/range_rules.h"

#include <QTimer>

using zem::RangeKind;
using namespace ranges_ui;

namespace {
// The setter and the query share one header: SetRange sends it with the argument and AskRange with
// "?" appended.
std::string RangeCommand(RangeKind kind)
{
    return kind == RangeKind::Volt ? ":VOLTAGE:RANGE" : ":CURRENT:RANGE";
}
std::string AutoCommand(RangeKind kind)
{
    return kind == RangeKind::Volt ? ":VOLTAGE:AUTO" : ":CURRENT:AUTO";
}
} // namespace

// Writes the same number and unit into every status set, so the Measure page and its Test Report
// twin never disagree.
void TZEMForm::WriteRangeIndicator(RangeKind kind, const QString &number, const QString &unit)
{
    for (StatusLabels &labels : statusSets) {
        (kind == RangeKind::Volt ? labels.VoltRangeLab : labels.CurrentRangeLab)->setText(number);
        (kind == RangeKind::Volt ? labels.VoltRangeUnitLab : labels.CurrentRangeUnitLab)->setText(unit);
    }
}

// Names the range from the table alone, without a meter reply. SetCrestFactor uses it to rename
// the kept range indexes under a new crest factor. An index or crest factor with no entry leaves
// the indicators as they were.
void TZEMForm::ShowTableRangeIndicator(RangeKind kind, int crestFactor, int index)
{
    const zem::RangeSpelling *range = zem::RangeEntry(kind, crestFactor, index);
    if (range == nullptr)
        return;
    WriteRangeIndicator(kind, Text(range->number),
                        kind == RangeKind::Volt ? QStringLiteral("V")
                                                : Text(zem::CurrentRangeUnit(crestFactor, index)));
}

void TZEMForm::SetRange(RangeKind kind, int index)
{
    link.RetryCount = 0;
    // The known index is a reference into settings and is taken over before the exchange. Choosing
    // the same index again sends nothing, even when this exchange was not confirmed.
    int &known = kind == RangeKind::Volt ? settings.KnownVoltRange : settings.KnownCurrentRange;
    if (index == known)
        return;
    known = index;

    const int cf = SelectedCrestFactor(ActiveSet());
    const zem::RangeSpelling *entry = zem::RangeEntry(kind, cf, index);
    // An index with no table entry sends the command with an empty argument.
    const std::string argument = entry != nullptr ? std::string(entry->command) : std::string();
    const std::string command = RangeCommand(kind);
    zem::RangeReply reply;
    // The lambda keeps the last converted reply in reply, so the indicator below shows what the
    // meter actually answered. ExchangeSetting re-sends while RetryCount is under 3.
    const bool confirmed = ExchangeSetting(command + " " + argument, command + "?", [&](const std::string &text) {
        // An empty reply is not converted: it is a mismatch.
        reply = text.empty() ? zem::RangeReply{} : zem::ConvertRangeReply(kind, text);
        return zem::RangeReplyConfirms(reply, argument);
    });
    if (!confirmed)
        return;

    (kind == RangeKind::Volt ? VoltRangeIndex : CurrentRangeIndex) = index;
    // When RangeSkipEnabled, the group's items are not the table's indexes one for one, so the
    // index is mapped to its list item.
    RangeGroup(ActiveSet(), kind)->setItemIndex(ranges.RangeSkipEnabled ? ItemOfRangeIndex(kind, index) : index);
    const zem::RangeIndicator shown = zem::ConfirmedRangeIndicator(kind, cf, index, reply);
    WriteRangeIndicator(kind, Text(shown.number), Text(shown.unit));
    SetWaveScale(kind);
}

// Sends one query and waits 50 ms. An empty first reply returns at once with replied false and
// leaves RetryCount at 0. An unrecognised reply is queried again without the wait, at most three
// times: RetryCount goes 0, 1, 2, 3, and at 3 the method returns without SettleRetryCount. The
// caller's RetryCount > 2 test then reports the link lost.
zem::RangeAnswer TZEMForm::AskRange(RangeKind kind, int crestFactor)
{
    zem::RangeAnswer answer;
    link.RetryCount = 0;
    const std::string query = RangeCommand(kind) + "?";
    SendCommand(query);
    SleepMs(50);
    std::string reply = ReadResponse();
    if (reply.empty())
        return answer;
    answer.replied = true;
    answer.reply = zem::ConvertRangeReply(kind, reply);
    answer.index = zem::FindRangeCommand(kind, crestFactor, answer.reply);
    while (answer.index < 0) {
        if (link.RetryCount > 2)
            return answer;
        SendCommand(query);
        reply = ReadResponse();
        answer.reply = reply.empty() ? zem::RangeReply{} : zem::ConvertRangeReply(kind, reply);
        answer.index = zem::FindRangeCommand(kind, crestFactor, answer.reply);
        ++link.RetryCount;
    }
    // Reached only once FindRangeCommand has matched a reply.
    SettleRetryCount(true);
    return answer;
}

// A negative index changes nothing. Otherwise it stores the meter's range as both the shown index
// and the known one, so a later SetRange to it sends nothing.
void TZEMForm::ShowRange(RangeKind kind, int crestFactor, const zem::RangeAnswer &answer)
{
    if (answer.index < 0)
        return;
    if (kind == RangeKind::Volt)
        VoltRangeIndex = settings.KnownVoltRange = answer.index;
    else
        CurrentRangeIndex = settings.KnownCurrentRange = answer.index;
    RangeGroup(ActiveSet(), kind)
        ->setItemIndex(ranges.RangeSkipEnabled ? ItemOfRangeIndex(kind, answer.index) : answer.index);
    const zem::RangeIndicator shown = zem::ConfirmedRangeIndicator(kind, crestFactor, answer.index, answer.reply);
    WriteRangeIndicator(kind, Text(shown.number), Text(shown.unit));
    SetWaveScale(kind);
}

void TZEMForm::QueryRange(RangeKind kind)
{
    // The crest factor is read once, so the ask and the show look in the same table.
    const int cf = SelectedCrestFactor(ActiveSet());
    ShowRange(kind, cf, AskRange(kind, cf));
}

void TZEMForm::SetAutoRange(RangeKind kind, const std::string &value)
{
    link.RetryCount = 0;
    int &known = kind == RangeKind::Volt ? settings.KnownVoltAuto : settings.KnownCurrentAuto;
    // Any value other than "1" counts as off for the known-value test, but value itself is what is
    // sent and must come back unchanged.
    const int wanted = value == "1" ? 1 : 0;
    if (wanted == known)
        return;
    known = wanted;

    const std::string command = AutoCommand(kind);
    if (!ExchangeSetting(command + " " + value, command + "?",
                         [&](const std::string &reply) { return reply == value; }))
        return;

    for (StatusLabels &labels : statusSets)
        AutoLab(labels, kind)->setText(QStringLiteral("Auto"));
    QueryRange(kind);
}

int TZEMForm::RangeIndexOfItem(RangeKind kind, int item)
{
    return zem::RangeIndexOfListItem(kind, settings.KnownCrestFactor, Captions(RangeGroup(ActiveSet(), kind)), item);
}

int TZEMForm::ItemOfRangeIndex(RangeKind kind, int index)
{
    return zem::ListItemOfRangeIndex(kind, settings.KnownCrestFactor, Captions(RangeGroup(ActiveSet(), kind)), index);
}

namespace {
// RetryCount above 2 after SetRange means the exchange was exhausted, so the warning query is
// skipped. The warning query can exhaust the retries itself, hence the second test.
void RangeClick(TZEMForm &form, RangeKind kind)
{
    int index = RangeGroup(form.ActiveSet(), kind)->itemIndex();
    if (form.ranges.RangeSkipEnabled)
        index = form.RangeIndexOfItem(kind, index);
    form.SetRange(kind, index);
    if (form.link.RetryCount > 2) {
        form.ReportOffLine();
        return;
    }
    form.FocusSettingPanel();
    form.platform().sleep(100);
    form.QueryWarning();
    if (form.link.RetryCount > 2)
        form.ReportOffLine();
}

void AutoCheckBoxClick(TZEMForm &form, RangeKind kind)
{
    SettingControls &set = form.ActiveSet();
    const bool on = AutoBox(set, kind)->isChecked();
    // The range group is locked while auto ranging is on, and the Auto labels follow the box
    // before the meter has confirmed anything.
    RangeGroup(set, kind)->setEnabled(!on);
    for (StatusLabels &labels : form.statusSets)
        AutoLab(labels, kind)->setVisible(on);
    form.SetAutoRange(kind, on ? "1" : "0");
    if (form.link.RetryCount > 2) {
        form.ReportOffLine();
        return;
    }
    form.FocusSettingPanel();
    // The meter needs longer to settle on a current range when it may step through all twelve.
    int limit = 1;
    if (kind == RangeKind::Current)
        limit = form.mainSet.CurrentRange->count() < 7 ? 2 : 5;
    form.StartRangeSettle(limit);
}
} // namespace

void TZEMForm::VoltRangeClick()
{
    RangeClick(*this, RangeKind::Volt);
}
void TZEMForm::CurrentRangeClick()
{
    RangeClick(*this, RangeKind::Current);
}
void TZEMForm::VoltAutoCheckBoxClick()
{
    AutoCheckBoxClick(*this, RangeKind::Volt);
}
void TZEMForm::CurrentAutoCheckBoxClick()
{
    AutoCheckBoxClick(*this, RangeKind::Current);
}

// Locks the active setting panel and ticks the timer every 1000 ms. CancelRangeSettle restores the
// 2000 ms interval and unlocks the panel.
void TZEMForm::StartRangeSettle(int limit)
{
    RangeSettlePending = true;
    RangeSettleTicks = 0;
    RangeSettleLimit = limit;
    WarnRangeTimer->setInterval(1000);
    WarnRangeTimer->start();
    ActiveSet().Panel->setEnabled(false);
}

void TZEMForm::CancelRangeSettle(SettingControls &set)
{
    // A page unlocked while off-line would send its settings over a link the window declared lost.
    if (RangeSettlePending && link.Connected) {
        WarnRangeTimer->setInterval(2000);
        set.Panel->setEnabled(true);
    }
    RangeSettlePending = false;
    RangeSettleTicks = 0;
    RangeSettleLimit = 1;
}

// Resets the settle state as CancelRangeSettle does, but unlocks no setting panel, and clears
// CrestFactorUnconfirmed.
void TZEMForm::EndConfigWaits()
{
    LoadParaPanel->hide();
    VASkippingEditPanel->hide();
    // The page control comes back unless a panel that needs no meter still holds it.
    if (!ConnectionPanel->isVisible() && !SetEnlargeItemPanel->isVisible() && !ReportTestSavePanel->isVisible())
        ui.ZEMPage->setEnabled(true);
    RangeSettlePending = false;
    RangeSettleTicks = 0;
    RangeSettleLimit = 1;
    WarnRangeTimer->setInterval(2000);
    CrestFactorUnconfirmed = false;
}
