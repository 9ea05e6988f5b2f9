// Stopping the LAN or GPIB polling worker.

#include "app/zemform.h"

void TZEMForm::StopPollingThread() {}
