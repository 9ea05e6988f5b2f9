// The standby-power test's view of the polling cycle. The test page does not run tests yet.

#include "app/zemform.h"

void TZEMForm::UpdateReportInterval() {}
void TZEMForm::UpdateReportDisplay() {}
