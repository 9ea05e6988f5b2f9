// The stop-time fields' exit checks as the test run sees them: no entry is rejected yet. The report
// configuration brings the real checks; this file goes when it does.

#include "app/zemform.h"

void TZEMForm::ReportStopHHEditExit() {}
void TZEMForm::ReportStopMMEditExit() {}
void TZEMForm::ReportStopSSEditExit() {}
