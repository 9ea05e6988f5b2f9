// Settings as seen from the polling cycle.

#include "app/zemform.h"

#include <QCheckBox>

// While a run polls the meter the link is the cycle's: no setting may be sent, on either page.
void TZEMForm::SetSettingControlsLocked(bool locked)
{
    sysConfig.TempSysConfigGroupBox->setEnabled(!locked);
    testReport.TestReportTempSysConfigGroupBox->setEnabled(!locked);
}

// With auto ranging the meter picks its ranges itself; every numeric reply says which.
void TZEMForm::FollowAutoRanges(const SettingControls &set)
{
    const bool volt = set.VoltAutoCheckBox->isChecked();
    const bool current = set.CurrentAutoCheckBox->isChecked();
    if (volt)
        ShowRangeLabel(zem::RangeKind::Volt);
    if (current)
        ShowRangeLabel(zem::RangeKind::Current);
    if (volt || current)
        SetChartUnits();
}
