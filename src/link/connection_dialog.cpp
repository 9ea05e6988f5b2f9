// The connection dialog: the user picks a link and its parameters, Ok opens it and runs the
// handshake, after which the window unlocks.

#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/serial_port.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenu>

void TZEMForm::SerialPortClick()
{
    ui.SerialPortAction->setEnabled(false);
    ui.ZEMPage->setEnabled(false);
    ConnectionPanel->show();
    ConnectionPanel->raise();
    // Focus on the chosen link, so that the arrow keys change it at once.
    connection.IOTypeGroup->checkedButton()->setFocus(Qt::OtherFocusReason);
}

// The panel is not a dialog window of its own, so it gives Enter and Escape their dialog meaning
// itself: keys the focused control leaves unused arrive here. A focused Ok or Cancel takes Enter
// itself (both are auto-default buttons).
bool TZEMForm::ConnectionPanelKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        connection.SetConnectionOkBtn->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        connection.SetComPortCancelBtn->click();
        return true;
    }
    return false;
}

namespace {
void SetLanGrey(Ui::ConnectionPanel &dialog, bool grey)
{
    const QString style = grey ? QStringLiteral("color: grey;") : QStringLiteral("color: black;");
    dialog.LANIPAddressEdit->setStyleSheet(style);
    dialog.LANIPAddressLab->setStyleSheet(style);
}
} // namespace

void TZEMForm::IOType_RGClick(int index)
{
    switch (index) {
    case 0:
    case 1: {
        const bool usb = index == 1;
        connection.RS232USB_GB->setEnabled(true);
        connection.RS232USB_GB->setTitle(usb ? QStringLiteral("USB") : QStringLiteral("RS232"));
        connection.BaudRate->setVisible(!usb);
        connection.BaudRateLab->setVisible(!usb);
        connection.LAN_GB->setEnabled(false);
        SetLanGrey(connection, true);
        connection.GPIB_GB->setEnabled(false);
        if (usb)
            SetBaudIndex(4); // a USB virtual port always runs at the top rate
        connection.RS232USB_GB->setFocus();
        break;
    }
    case 2:
        connection.RS232USB_GB->setEnabled(false);
        connection.LAN_GB->setEnabled(true);
        SetLanGrey(connection, false);
        connection.GPIB_GB->setEnabled(false);
        connection.LAN_GB->setFocus();
        break;
    default:
        connection.RS232USB_GB->setEnabled(false);
        connection.LAN_GB->setEnabled(false);
        SetLanGrey(connection, true);
        connection.GPIB_GB->setEnabled(true);
        connection.GPIB_GB->setFocus();
        break;
    }
    link.LinkType = index + 1;
}

void TZEMForm::SetComPortChange()
{
    ConnectionPanel->setFocus();
}
void TZEMForm::BaudRateChange()
{
    ConnectionPanel->setFocus();
}
void TZEMForm::GPIBAddressChange()
{
    ConnectionPanel->setFocus();
}

void TZEMForm::LANIPAddressEditEnter()
{
    (void)CheckIpAddress(connection.LANIPAddressEdit->text().toStdString());
}

void TZEMForm::SetComPortCancelBtnClick()
{
    CloseConnectionDialog();
}

void TZEMForm::CloseConnectionDialog()
{
    ConnectionPanel->hide();
    ui.SerialPortAction->setEnabled(true);
    ui.ZEMPage->setEnabled(true);
}

bool TZEMForm::CheckIpAddress(const std::string &text)
{
    if (zem::IsIpAddressText(text))
        return true;
    ShowWarning(QStringLiteral("The ''IP Address'' Error!"));
    return false;
}

void TZEMForm::SetConnectionOkBtnClick()
{
    OffLineReported = false;
    // The link is the one the group shows, however it was chosen.
    const int choice = connection.IOTypeGroup->checkedId();
    link.LinkType = choice + 1;
    if (choice == 0 || choice == 1) {
        if (!link.Connected)
            ZEMCom->close();
        SetBaudIndex(choice == 0 ? connection.BaudRate->currentIndex() : 4);
        if (!OpenSerialPort(connection.SetComPort->currentIndex() + 1)) {
            CloseConnectionDialog();
            return;
        }
    } else if (choice == 3) {
        OpenGpibDevice(connection.GPIBAddress->currentIndex() + 1);
        if (link.GpibDevice == 0) {
            CloseConnectionDialog();
            return;
        }
    } else {
        const std::string host = connection.LANIPAddressEdit->text().toStdString();
        if (!CheckIpAddress(host))
            return;
        // A connection left open by an earlier attempt is reused, but only to the same meter: the
        // status bar names the address in the field.
        if (IdLAN.isConnected() && IdLAN.host() != host)
            IdLAN.disconnect();
        if (!IdLAN.isConnected() && !ConnectLan(host)) {
            ReportOffLine();
            CloseConnectionDialog();
            return;
        }
    }

    CloseConnectionDialog();
    BeginHandshake();
}

void TZEMForm::UnlockOnLinePanels()
{
    for (QWidget *w : std::initializer_list<QWidget *>{
             measure.EnlargePanel, measure.ListMeasureDataPanel, measure.MeasureIntegratorPanel, measure.THDPanel,
             measure.LogGroupBox, measure.MeasItemStartBtn, measure.GraphCheckGroup, measure.VoltCurrentGraphPanel,
             sysConfig.SysConfigPanel, testReport.TestReportConfigSysPanel})
        w->setEnabled(true);
    // The harmonics chart stays locked until harmonics are switched on.
    measure.HarmonicsGraphPanel->setEnabled(false);
    // A connection made while the report page is shown leaves a test ready to start.
    SetReportPageEnabled(true);
    WriteReferenceInstrument();
}
