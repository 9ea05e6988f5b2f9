// The report configuration of the standby power test.

#include "app/zemform.h"

void TZEMForm::BuildReportGrids() { BuildResultGrids(); }
void TZEMForm::FillReportDefaults() {}
void TZEMForm::WireReportConfigHandlers() {}
