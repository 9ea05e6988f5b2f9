// Closing the program hands the meter back to local operation, so that its front panel works again
// without a power cycle.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/serial_port.h"

#include <QCloseEvent>
#include <QTimer>

bool TZEMForm::FormCloseQuery()
{
    const QString question = cycle.busy() ? QStringLiteral("The system being tested is determined to leave ?")
                                          : QStringLiteral("The system determines to leave ?");
    if (!platform_.askOkCancel(isVisible() ? this : nullptr, WarningCaption, question, Platform::BoxIcon::None))
        return false;
    if (!link.Connected && !Handshaking)
        return true;

    MeasTimer->stop();
    WarnRangeTimer->stop();
    LogTimer->stop();
    // The closing sequence is the window's last exchange and the transports close after it: the link
    // thread ends first, whatever it still polled (the readings after an integrator's stop too), and
    // a handshake under way finishes the step it is in.
    StopLinkThread();
    EndHandshake();

    bool alive = false;
    if (link.serial())
        alive = ZEMCom->isOpen();
    else if (link.LinkType == 4)
        alive = gpib.ibonl(link.GpibDevice, 1) == gpib::CMPL;
    else
        alive = IdLAN.isConnected();

    if (alive) {
        SendCommand(":MEASURE:MHOLD OFF");
        SendCommand(":INTEGRATE:STOP");
        SendCommand(":INTEGRATE:RESET");
        SendCommand("*CLS");
        // The meter's own spelling of the remote-off command, with a zero.
        SendCommand(":COMMunicate:REMote 0FF");
    }

    if (link.serial()) {
        ZEMCom->close();
    } else if (link.LinkType == 4) {
        gpib.ibclr(link.GpibDevice);
        gpib.ibloc(link.GpibDevice);
        gpib.ibonl(link.GpibDevice, 0);
        link.GpibDevice = 0;
    } else {
        IdLAN.disconnect();
        IdLANDisconnected();
    }
    return true;
}

void TZEMForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
