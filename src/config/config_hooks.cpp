// Settings as seen from the polling cycle. The System Configuration page has no setting controls
// yet, so there is nothing to lock and no auto range to follow.

#include "app/zemform.h"

void TZEMForm::SetSettingControlsLocked(bool) {}
void TZEMForm::FollowAutoRanges() {}
