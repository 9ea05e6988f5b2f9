// Running and judging a standby power test.

#include "app/zemform.h"

void TZEMForm::BuildResultGrids() {}
void TZEMForm::WireReportRunHandlers() {}
