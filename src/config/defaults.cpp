// The "Default" button of the System Configuration page.

#include "app/zemform.h"

void TZEMForm::WireDefaultsHandlers() {}
