// The "Integrator" mark of the System Status area.

#include "app/zemform.h"

#include <QLabel>

void TZEMForm::ShowIntegStatus()
{
    const bool busy = cycle.IntegRunning || cycle.IntegStopped;
    measure.MeasIntegStatusLab->setStyleSheet(busy ? QStringLiteral("color: red;") : QStringLiteral("color: grey;"));
}
