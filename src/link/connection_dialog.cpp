// The connection dialog: the user picks a link and its parameters, Ok opens it and runs the
// handshake, after which the window unlocks.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/port_discovery.h"
#include "link/serial_port.h"

#include <QAbstractItemView>
#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kPortSummaryRole = Qt::UserRole + 1;
constexpr int kPortDetailsRole = Qt::UserRole + 2;

// The open list shows, beside each COM number, the device it maps to and what the system says of
// it; the item's own text stays the number, which is what the rest of the program reads.
class ComPortDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString summary = index.data(kPortSummaryRole).toString();
        if (!summary.isEmpty())
            option->text += QStringLiteral("    ") + summary;
    }
};
} // namespace

void TZEMForm::BuildPortInfoPanel()
{
    connection.SetComPort->setItemDelegate(new ComPortDelegate(connection.SetComPort));
    connection.SetComPort->view()->setMinimumWidth(420);
    // Below the dialog, so that the dialog itself keeps its size and every control its place.
    PortInfoPanel = new QFrame(ui.ZEMFormPanel);
    PortInfoPanel->setObjectName(QStringLiteral("PortInfoPanel"));
    PortInfoPanel->setFrameShape(QFrame::Panel);
    PortInfoPanel->setFrameShadow(QFrame::Raised);
    PortInfoPanel->setAutoFillBackground(true);
    PortInfoPanel->setAccessibleName(QStringLiteral("Port"));
    PortInfoPanel->setGeometry(430, 451, 340, 190);
    auto *layout = new QVBoxLayout(PortInfoPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    // A machine with many adapters says more than the panel holds: the text scrolls.
    auto *scroll = new QScrollArea(PortInfoPanel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab keeps going round the dialog's own controls; a screen reader reads the text as it is.
    scroll->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(scroll);
    PortInfoLab = new QLabel(scroll);
    PortInfoLab->setContentsMargins(6, 4, 6, 4);
    PortInfoLab->setObjectName(QStringLiteral("PortInfoLab"));
    PortInfoLab->setWordWrap(true);
    PortInfoLab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PortInfoLab->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PortInfoLab->setAccessibleName(QStringLiteral("Port Information"));
    scroll->setWidget(PortInfoLab);
    PortInfoPanel->hide();
}

void TZEMForm::RefreshComPorts()
{
    const int linkType = connection.IOTypeGroup->checkedId() == 1 ? 2 : 1;
    const zem::PortScanner scanner = platform_.portScanner();
    QComboBox *list = connection.SetComPort;
    std::vector<std::string> mapped;
    for (int i = 0; i < list->count(); ++i) {
        const zem::SerialDevice d = scanner.describe(platform_.serialDeviceFor(i + 1, linkType).toStdString());
        const QString summary = QString::fromStdString(zem::PortSummary(d));
        list->setItemData(i, summary, kPortSummaryRole);
        list->setItemData(i, summary, Qt::ToolTipRole);
        list->setItemData(i, summary, Qt::AccessibleDescriptionRole);
        list->setItemData(i, QString::fromStdString(zem::PortDetails(i + 1, d)), kPortDetailsRole);
        mapped.push_back(d.device);
    }

    // USB serial adapters by their stable names, and the COM number each is reached by, if any.
    const std::vector<zem::SerialDevice> adapters = scanner.usbAdapters();
    QString text;
    if (adapters.empty()) {
        text = QStringLiteral("No USB serial adapter is plugged in.");
    } else {
        text = QStringLiteral("USB serial adapters (stable names under /dev/serial/by-id):");
        bool unmapped = false;
        auto shortName = [](const std::string &path) {
            return QString::fromStdString(path).section(QLatin1Char('/'), -1);
        };
        for (const zem::SerialDevice &a : adapters) {
            const auto at = std::find(mapped.begin(), mapped.end(), a.device);
            text += QStringLiteral("\n") + shortName(a.name);
            if (a.name != a.device)
                text += QStringLiteral(" (") + shortName(a.device) + QLatin1Char(')');
            if (at != mapped.end()) {
                text += QStringLiteral(": COM%1").arg(at - mapped.begin() + 1);
            } else {
                text += QStringLiteral(": no COM number");
                unmapped = true;
            }
            if (a.state == zem::PortState::NoPermission)
                text += QStringLiteral(", no permission (group %1)").arg(QString::fromStdString(a.group));
        }
        if (unmapped)
            text += QStringLiteral("\nTo use one, link %1/ports/COMn to its stable name.").arg(platform_.dataRoot());
    }
    PortAdaptersText = text;
    ShowComPortDetails();
}

void TZEMForm::ShowComPortDetails()
{
    const QString details = connection.SetComPort->currentData(kPortDetailsRole).toString();
    PortInfoLab->setText(details + QStringLiteral("\n\n") + PortAdaptersText);
}

void TZEMForm::SerialPortClick()
{
    ui.SerialPortAction->setEnabled(false);
    ui.ZEMPage->setEnabled(false);
    ConnectionPanel->show();
    ConnectionPanel->raise();
    RefreshComPorts();
    PortInfoPanel->setVisible(connection.IOTypeGroup->checkedId() <= 1);
    PortInfoPanel->raise();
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
        // COM numbers map to other devices for USB than for RS232.
        RefreshComPorts();
        PortInfoPanel->setVisible(ConnectionPanel->isVisible());
        connection.RS232USB_GB->setFocus();
        break;
    }
    case 2:
        connection.RS232USB_GB->setEnabled(false);
        connection.LAN_GB->setEnabled(true);
        SetLanGrey(connection, false);
        connection.GPIB_GB->setEnabled(false);
        PortInfoPanel->hide();
        connection.LAN_GB->setFocus();
        break;
    default:
        connection.RS232USB_GB->setEnabled(false);
        connection.LAN_GB->setEnabled(false);
        SetLanGrey(connection, true);
        connection.GPIB_GB->setEnabled(true);
        PortInfoPanel->hide();
        connection.GPIB_GB->setFocus();
        break;
    }
    link.LinkType = index + 1;
}

void TZEMForm::SetComPortChange()
{
    ShowComPortDetails();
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
    PortInfoPanel->hide();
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
