// Measurement logging as seen from the polling cycle. Log files are not written yet: the checks pass
// and the run boundaries record nothing.

#include "app/zemform.h"

bool TZEMForm::CheckLogEntries() { return true; }
void TZEMForm::StartListLog() {}
void TZEMForm::EndListLog() {}
void TZEMForm::EndIntegLog() {}
void TZEMForm::StartIntegLog() {}
void TZEMForm::ResetIntegLog() {}
