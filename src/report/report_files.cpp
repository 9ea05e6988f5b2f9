// Saving, reloading and printing the results of a standby power test.

#include "app/zemform.h"

void TZEMForm::WireReportFileHandlers() {}
