// Settings as seen from the polling cycle. The System Configuration page has no setting controls
// yet, so there is nothing to lock and no auto range to follow.

#include "app/zemform.h"

void TZEMForm::SetSettingControlsLocked(bool) {}
void TZEMForm::FollowAutoRanges() {}

// Range lists and the skipping panel's groups are rebuilt by the range-skipping code; until it is
// in, the lists keep the items the page was built with.
void TZEMForm::RebuildRangeLists() {}
void TZEMForm::RefillRangeConfigGroups() {}
