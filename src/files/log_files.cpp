// Measurement log files of a run.

#include "app/zemform.h"

void TZEMForm::WireLogHandlers() {}
