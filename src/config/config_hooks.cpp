// Settings as seen from the polling cycle.

#include "app/zemform.h"

// While a run polls the meter the link is the cycle's: no setting may be sent, on either page.
void TZEMForm::SetSettingControlsLocked(bool locked)
{
    sysConfig.TempSysConfigGroupBox->setEnabled(!locked);
    testReport.TestReportTempSysConfigGroupBox->setEnabled(!locked);
}

void TZEMForm::FollowAutoRanges() {}

// Range lists and the skipping panel's groups are rebuilt by the range-skipping code; until it is
// in, the lists keep the items the page was built with.
void TZEMForm::RebuildRangeLists() {}
void TZEMForm::RefillRangeConfigGroups() {}
