// Range skipping: switching it on and off, the panel where the ranges auto ranging may use are
// ticked, sending that choice to the meter, and the range lists that then hold only those ranges.

#include "config/range_controls.h"
#include "config/range_rules.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <span>

using zem::RangeKind;
using namespace ranges_ui;

namespace {
CheckGroup *ConfigGroup(TZEMForm &form, RangeKind kind)
{
    return kind == RangeKind::Volt ? form.skipUi.VoltRangeConfig : form.skipUi.CurrentRangeConfig;
}

// The enabling flags by range index (the state keeps them from entry 1).
std::span<int> RangeOn(RangeSkipState &state, RangeKind kind)
{
    return kind == RangeKind::Volt ? std::span<int>(state.VoltRangeOn).subspan(1)
                                   : std::span<int>(state.CurrentRangeOn).subspan(1);
}

std::span<int> KnownRangeOn(RangeSkipState &state, RangeKind kind)
{
    return kind == RangeKind::Volt ? std::span<int>(state.KnownVoltRangeOn).subspan(1)
                                   : std::span<int>(state.KnownCurrentRangeOn).subspan(1);
}

QStringList ToStringList(const std::vector<std::string> &items)
{
    QStringList list;
    for (const std::string &item : items)
        list.append(QString::fromStdString(item));
    return list;
}
} // namespace

void TZEMForm::SetRangeCaptions(bool skipping)
{
    for (StatusLabels &labels : statusSets) {
        labels.VoltRangeGroupBox->setTitle(skipping ? QStringLiteral("V-Range-Config") : QStringLiteral("V-Range"));
        labels.CurrentRangeGroupBox->setTitle(skipping ? QStringLiteral("I-Range-Config") : QStringLiteral("I-Range"));
    }
}

void TZEMForm::SetRangeSkipping()
{
    const bool on = ActiveSet().VAConfigCheckBox->isChecked();
    SetRangeCaptions(on);

    link.RetryCount = 0;
    if (on == ranges.RangeSkipEnabled)
        return;
    ranges.RangeSkipEnabled = on;
    const std::string argument = on ? "1" : "0";
    (void)ExchangeSetting(":RCONFIG " + argument, ":RCONFIG?", [&](const std::string &reply) { return reply == argument; });
}

void TZEMForm::SendRangeConfig(RangeKind kind)
{
    link.RetryCount = 0;
    CheckGroup *group = ConfigGroup(*this, kind);
    const int count = zem::RangeCount(kind);
    std::vector<int> ticks(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
        ticks[static_cast<std::size_t>(index)] = group->isChecked(index) ? 1 : 0;
    const std::span<int> on = RangeOn(ranges, kind);
    const std::span<int> known = KnownRangeOn(ranges, kind);
    if (std::equal(ticks.begin(), ticks.end(), known.begin()))
        return;
    for (std::size_t index = 0; index < ticks.size(); ++index)
        on[index] = known[index] = zem::IsFixedRange(kind, static_cast<int>(index)) ? 1 : ticks[index];

    const int cf = SelectedCrestFactor(ActiveSet());
    const std::string argument = zem::RangeConfigArgument(kind, cf, ticks);
    const std::string command = kind == RangeKind::Volt ? ":VOLTAGE:CONFIG" : ":CURRENT:CONFIG";
    auto exchange = [&] {
        SendCommand(command + " " + argument);
        SendCommand(command + "?");
        return ReadResponse();
    };
    std::string reply = exchange();
    while (reply.empty()) {
        if (link.RetryCount > 2)
            return;
        reply = exchange();
        ++link.RetryCount;
    }
    link.RetryCount = 0;
    // Confirmed only by the meter enabling exactly what was sent: one that kept its old list refused.
    const std::vector<int> enabled(on.begin(), on.end());
    bool confirmed = zem::RangeConfigReplyConfirms(kind, cf, argument, reply, enabled);
    while (!confirmed) {
        if (link.RetryCount > 2)
            return;
        reply = exchange();
        confirmed = zem::RangeConfigReplyConfirms(kind, cf, argument, reply, enabled);
        ++link.RetryCount;
    }
    SettleRetryCount(true);
}

void TZEMForm::RebuildRangeLists()
{
    const int cf = settings.KnownCrestFactor;
    const bool skipping = ranges.RangeSkipEnabled;
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        const std::vector<std::string> items = zem::RangeListItems(kind, cf, skipping, RangeOn(ranges, kind));
        const int known = kind == RangeKind::Volt ? settings.KnownVoltRange : settings.KnownCurrentRange;
        const int item = skipping ? zem::ListItemOfRangeIndex(kind, cf, items, known) : known;
        for (SettingControls *set : {&mainSet, &reportSet}) {
            RadioGroup *group = RangeGroup(*set, kind);
            group->setItems(ToStringList(items));
            group->setItemIndex(item);
        }
    }
    for (SettingControls *set : {&mainSet, &reportSet})
        set->VoltCorrentRangeGroupBox->update();
}

void TZEMForm::RefillRangeConfigGroups()
{
    const int cf = settings.KnownCrestFactor;
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        CheckGroup *group = ConfigGroup(*this, kind);
        group->setItems(ToStringList(zem::RangeListItems(kind, cf, false, {})));
        const std::span<int> on = RangeOn(ranges, kind);
        for (int index = 0; index < group->count(); ++index) {
            const bool fixed = zem::IsFixedRange(kind, index);
            group->setChecked(index, fixed || on[static_cast<std::size_t>(index)] == 1);
            group->setItemEnabled(index, !fixed);
        }
    }
}

bool TZEMForm::VoltRangeConfigIsEnabled(int index) const
{
    return !zem::IsFixedRange(RangeKind::Volt, index);
}
bool TZEMForm::CurrentRangeConfigIsEnabled(int index) const
{
    return !zem::IsFixedRange(RangeKind::Current, index);
}

namespace {
bool EitherAuto(const SettingControls &set)
{
    return set.VoltAutoCheckBox->isChecked() || set.CurrentAutoCheckBox->isChecked();
}

// The settling wait after a change that makes the meter re-range on its own: longer when current
// auto ranging has to find its range among the enabled ones.
int SettleLimit(const SettingControls &set)
{
    return set.CurrentAutoCheckBox->isChecked() ? 5 : 1;
}
} // namespace

void TZEMForm::VAConfigCheckBoxClick()
{
    SetRangeSkipping();
    RebuildRangeLists();
    if (link.RetryCount >= 3) {
        ReportOffLine();
        return;
    }
    FocusSettingPanel();
    const SettingControls &set = ActiveSet();
    if (!EitherAuto(set)) {
        QueryRange(RangeKind::Volt);
        if (link.RetryCount < 3)
            QueryRange(RangeKind::Current);
        if (link.RetryCount < 3)
            QueryWarning();
        if (link.RetryCount > 2)
            ReportOffLine();
        return;
    }
    StartRangeSettle(SettleLimit(set));
}

void TZEMForm::SkipEditBtnClick()
{
    ui.ZEMPage->setEnabled(false);
    VASkippingEditPanel->show();
    VASkippingEditPanel->raise();
    VASkippingEditPanel->setFocus();
}

void TZEMForm::VoltRangeConfigCheckBoxClick(int index)
{
    if (index < 0 || index >= zem::kVoltRangeCount || !VoltRangeConfigIsEnabled(index))
        return;
    ranges.VoltRangeOn[static_cast<std::size_t>(index + 1)] = skipUi.VoltRangeConfig->isChecked(index) ? 1 : 0;
}

void TZEMForm::CurrentRangeConfigCheckBoxClick(int index)
{
    if (index < 0 || index >= zem::kCurrentRangeCount || !CurrentRangeConfigIsEnabled(index))
        return;
    ranges.CurrentRangeOn[static_cast<std::size_t>(index + 1)] = skipUi.CurrentRangeConfig->isChecked(index) ? 1 : 0;
}

void TZEMForm::SkipAllRangeCheckBoxClick()
{
    const bool all = skipUi.SkipAllRangeCheckBox->isChecked();
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        CheckGroup *group = ConfigGroup(*this, kind);
        const std::span<int> on = RangeOn(ranges, kind);
        for (int index = 0; index < zem::RangeCount(kind); ++index) {
            if (zem::IsFixedRange(kind, index))
                continue;
            group->setChecked(index, all);
            on[static_cast<std::size_t>(index)] = all ? 1 : 0;
        }
    }
}

namespace {
void CloseSkippingPanel(TZEMForm &form)
{
    form.VASkippingEditPanel->hide();
    form.ui.ZEMPage->setEnabled(true);
}
} // namespace

void TZEMForm::SkippConfigCancelBtnClick()
{
    // Cancel leaves what the meter has: unsent ticks would show in the next rebuild of the range
    // lists, and a later "Ok" would send them unasked.
    ranges.VoltRangeOn = ranges.KnownVoltRangeOn;
    ranges.CurrentRangeOn = ranges.KnownCurrentRangeOn;
    RefillRangeConfigGroups();
    {
        const QSignalBlocker quiet(skipUi.SkipAllRangeCheckBox);
        const auto allOn = [](const auto &on) {
            return std::all_of(on.begin() + 1, on.end(), [](int v) { return v == 1; });
        };
        skipUi.SkipAllRangeCheckBox->setChecked(allOn(ranges.VoltRangeOn) && allOn(ranges.CurrentRangeOn));
    }
    CloseSkippingPanel(*this);
    ActiveSet().Panel->setFocus();
}

void TZEMForm::SkippConfigOkBtnClick()
{
    for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
        SendRangeConfig(kind);
        if (link.RetryCount >= 3) {
            CloseSkippingPanel(*this);
            ReportOffLine();
            return;
        }
    }
    if (ranges.RangeSkipEnabled) {
        RebuildRangeLists();
        const SettingControls &set = ActiveSet();
        if (!EitherAuto(set)) {
            for (RangeKind kind : {RangeKind::Volt, RangeKind::Current}) {
                QueryRange(kind);
                if (link.RetryCount > 2) {
                    CloseSkippingPanel(*this);
                    ReportOffLine();
                    return;
                }
            }
            SleepMs(100);
            QueryWarning();
            if (link.RetryCount > 2)
                ReportOffLine();
        } else {
            StartRangeSettle(SettleLimit(set));
        }
    }
    CloseSkippingPanel(*this);
    update();
}

void TZEMForm::WireRangeHandlers()
{
    for (SettingControls *set : {&mainSet, &reportSet}) {
        connect(set->VoltRange, &RadioGroup::itemClicked, this, [this] { VoltRangeClick(); });
        connect(set->CurrentRange, &RadioGroup::itemClicked, this, [this] { CurrentRangeClick(); });
        connect(set->VoltAutoCheckBox, &QCheckBox::toggled, this, [this] { VoltAutoCheckBoxClick(); });
        connect(set->CurrentAutoCheckBox, &QCheckBox::toggled, this, [this] { CurrentAutoCheckBoxClick(); });
        connect(set->VAConfigCheckBox, &QCheckBox::toggled, this, [this] { VAConfigCheckBoxClick(); });
        connect(set->SkipEditBtn, &QPushButton::clicked, this, [this] { SkipEditBtnClick(); });
    }
    connect(skipUi.VoltRangeConfig, &CheckGroup::itemToggled, this,
            [this](int index) { VoltRangeConfigCheckBoxClick(index); });
    connect(skipUi.CurrentRangeConfig, &CheckGroup::itemToggled, this,
            [this](int index) { CurrentRangeConfigCheckBoxClick(index); });
    connect(skipUi.SkipAllRangeCheckBox, &QCheckBox::toggled, this, [this] { SkipAllRangeCheckBoxClick(); });
    connect(skipUi.SkippConfigOkBtn, &QPushButton::clicked, this, [this] { SkippConfigOkBtnClick(); });
    connect(skipUi.SkippConfigCancelBtn, &QPushButton::clicked, this, [this] { SkippConfigCancelBtnClick(); });
    connect(WarnRangeTimer, &QTimer::timeout, this, [this] { WarnRangeTimerTimer(); });
}
