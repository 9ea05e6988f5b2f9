// Keeping the Test Report page's copies of the setting controls and the System Configuration page's
// equal, in either direction. Copying shows; it runs no handler and sends nothing.

#include "app/choice_groups.h"
#include "app/zemform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
void CopyItem(const RadioGroup *from, RadioGroup *to) { to->setItemIndex(from->itemIndex()); }

void CopyTick(const QCheckBox *from, QCheckBox *to)
{
    const QSignalBlocker quiet(to);
    to->setChecked(from->isChecked());
}

void CopyText(const QLineEdit *from, QLineEdit *to)
{
    const QSignalBlocker quiet(to);
    to->setText(from->text());
}

// The range lists themselves are not copied: rebuilding the lists fills both pages alike.
void CopySettings(const SettingControls &from, SettingControls &to)
{
    CopyItem(from.MeasMode, to.MeasMode);
    CopyTick(from.VAConfigCheckBox, to.VAConfigCheckBox);
    CopyTick(from.VoltAutoCheckBox, to.VoltAutoCheckBox);
    to.VoltRange->setEnabled(!to.VoltAutoCheckBox->isChecked());
    CopyItem(from.VoltRange, to.VoltRange);
    CopyTick(from.CurrentAutoCheckBox, to.CurrentAutoCheckBox);
    to.CurrentRange->setEnabled(!to.CurrentAutoCheckBox->isChecked());
    CopyItem(from.CurrentRange, to.CurrentRange);
    for (auto group : {&SettingControls::SyncSourceSetup, &SettingControls::FilterSetup,
                       &SettingControls::AutoZeroSetup, &SettingControls::CFSetup, &SettingControls::THDSetup,
                       &SettingControls::AVGSetup, &SettingControls::MaxHold})
        CopyItem(from.*group, to.*group);
    CopyTick(from.PTCheck, to.PTCheck);
    CopyText(from.PTEdit, to.PTEdit);
    CopyTick(from.CTCheck, to.CTCheck);
    CopyText(from.CTEdit, to.CTEdit);
    CopyItem(from.ShowLCDScreen, to.ShowLCDScreen);
    const QSignalBlocker quiet(to.DisplayPage);
    to.DisplayPage->setCurrentIndex(from.DisplayPage->currentIndex());
}
} // namespace

void TZEMForm::CopySettingsToReport() { CopySettings(mainSet, reportSet); }
void TZEMForm::CopySettingsFromReport() { CopySettings(reportSet, mainSet); }
