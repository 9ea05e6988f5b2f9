// Sending a whole set-up to the meter after a file has been loaded: every setting of the active set
// goes through its own set-and-verify routine, so only what the meter does not hold already is sent.

#include "app/platform.h"
#include "config/range_controls.h"

#include <QTimer>

#include <utility>

using zem::RangeKind;
using namespace ranges_ui;

namespace {
// Auto ranging, or the chosen range, of one kind. The range to send (one a loaded file asks for, or
// the one the page showed before the lists were rebuilt) is selected again first: rebuilding the
// lists selected the range the meter holds.
bool ApplyRange(TZEMForm &form, RangeKind kind, std::optional<int> loaded)
{
    SettingControls &set = form.ActiveSet();
    RadioGroup *group = RangeGroup(set, kind);
    const bool autoOn = AutoBox(set, kind)->isChecked();
    if (loaded && !autoOn) {
        const int item = form.ranges.RangeSkipEnabled ? form.ItemOfRangeIndex(kind, *loaded) : *loaded;
        const bool listed = item >= 0 && item < group->count()
                            && (!form.ranges.RangeSkipEnabled || form.RangeIndexOfItem(kind, item) == *loaded);
        if (listed) {
            group->setItemIndex(item);
        } else {
            // Range skipping hides the range asked for: the meter keeps the range it has rather than
            // another one taking its place unseen.
            const zem::RangeSpelling *asked = zem::RangeEntry(kind, form.settings.KnownCrestFactor, *loaded);
            const int known = kind == RangeKind::Volt ? form.settings.KnownVoltRange : form.settings.KnownCurrentRange;
            group->setItemIndex(form.ranges.RangeSkipEnabled ? form.ItemOfRangeIndex(kind, known) : known);
            form.platform().showWarning(
                form.isVisible() ? &form : nullptr, form.WarningCaption,
                QStringLiteral("The %1 range %2 is skipped: the meter keeps its range.")
                    .arg(kind == RangeKind::Volt ? QStringLiteral("voltage") : QStringLiteral("current"),
                         asked != nullptr ? Text(asked->item) : QString::number(*loaded)));
        }
    }

    group->setEnabled(!autoOn);
    for (StatusLabels &labels : form.statusSets)
        AutoLab(labels, kind)->setVisible(autoOn);
    if (autoOn) {
        form.SetAutoRange(kind, "1");
        return form.link.RetryCount < 3;
    }
    int index = group->itemIndex();
    if (form.ranges.RangeSkipEnabled)
        index = form.RangeIndexOfItem(kind, index);
    form.SetAutoRange(kind, "0");
    if (form.link.RetryCount >= 3)
        return false;
    form.SetRange(kind, index);
    return form.link.RetryCount < 3;
}
} // namespace

void TZEMForm::ApplyAllSettings()
{
    // The ranges a loaded file asks for are this apply's alone: taken now, so that an apply ended
    // early by a lost link leaves none for a later one.
    std::optional<int> loadedVolt = std::exchange(LoadedVoltRange, std::nullopt);
    std::optional<int> loadedCurrent = std::exchange(LoadedCurrentRange, std::nullopt);
    // Every step is followed by the link check: a lost link ends the apply at once and leaves the
    // loading panel to the off-line state. The crest factor went out while the file was read.
    if (std::exchange(CrestFactorUnconfirmed, false)) {
        link.RetryCount = 3;
        (void)LinkLost();
        return;
    }
    SetMeasureMode();
    if (LinkLost())
        return;
    SendRangeConfig(RangeKind::Volt);
    if (LinkLost())
        return;
    SendRangeConfig(RangeKind::Current);
    if (LinkLost())
        return;
    SetRangeSkipping();
    if (LinkLost())
        return;
    // Rebuilding the lists selects the range the meter holds; the range the page shows is the one
    // to send, unless a loaded file named one.
    for (const auto &[kind, loaded] :
         {std::pair{RangeKind::Volt, &loadedVolt}, std::pair{RangeKind::Current, &loadedCurrent}}) {
        const int item = RangeGroup(ActiveSet(), kind)->itemIndex();
        if (!*loaded && item >= 0)
            *loaded = RangeIndexOfItem(kind, item);
    }
    RebuildRangeLists();
    if (!ApplyRange(*this, RangeKind::Volt, loadedVolt) || !ApplyRange(*this, RangeKind::Current, loadedCurrent)) {
        ReportOffLine();
        return;
    }
    for (void (TZEMForm::*step)() : {&TZEMForm::SetSyncSource, &TZEMForm::SetFilter, &TZEMForm::SetAutoZero,
                                     &TZEMForm::SetHarmonicsThd, &TZEMForm::SetAveraging}) {
        (this->*step)();
        if (LinkLost())
            return;
    }
    for (const char *kind : {"PT", "CT"})
        if (!SendScaling(kind))
            return;
    for (void (TZEMForm::*step)() : {&TZEMForm::SetLcdDisplay, &TZEMForm::SetDisplayPage, &TZEMForm::SetMaxHold}) {
        (this->*step)();
        if (LinkLost())
            return;
    }
    // The meter needs a few seconds on its new ranges; the loading panel stays up until the settling
    // wait ends.
    RangeSettlePending = true;
    RangeSettleTicks = 0;
    RangeSettleLimit = 5;
    WarnRangeTimer->start();
}
