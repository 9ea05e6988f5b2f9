// Saving and loading the System Configuration page.

#include "app/zemform.h"

void TZEMForm::WireSysConfigFileHandlers() {}
