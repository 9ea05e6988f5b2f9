// The window's side of the link: its exchanges go through the link session, a link found gone puts
// the window off-line, and opening the serial port and the GPIB device.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/link_session.h"
#include "link/link_thread.h"
#include "link/serial_port.h"
#include "link/transcript_window.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <string_view>

void TZEMForm::SendCommand(const std::string &command)
{
    if (command.empty())
        return;
    LinkSession::Sent sent = LinkSession::Sent::Sent;
    linkThread->call([&] { sent = linkSession->send(command); });
    if (sent == LinkSession::Sent::LinkDown)
        ReportOffLine();
}

std::string TZEMForm::ReadResponse()
{
    std::string reply;
    // The reply is returned only after call has run the read on the link thread.
    linkThread->call([&] { reply = linkSession->readResponse(); });
    return reply;
}

void TZEMForm::WaitForBulkReply(int length)
{
    linkThread->call([&] { linkSession->waitForBulkReply(length); });
}

void TZEMForm::CheckErrorStatus()
{
    linkThread->call([&] { linkSession->checkErrorStatus(); });
}

void TZEMForm::SetBaudIndex(int index)
{
    // The index is stored even when it is out of range, but only indices 0 to 4 change the port's
    // rate. For example, index 2 gives 38400.
    static constexpr int kBauds[] = {9600, 19200, 38400, 57600, 115200};
    link.BaudIndex = index;
    if (index >= 0 && index <= 4)
        ZEMCom->setBaudRate(kBauds[index]);
}

bool TZEMForm::OpenSerialPort(int n)
{
    // A second open is refused while the port is open, with a warning.
    if (ZEMCom->isOpen()) {
        ShowWarning(QStringLiteral("Com port have been opened !"));
        return false;
    }
    ZEMCom->setPort(n);
    // The device path comes from the platform for this COM number and link type.
    if (!ZEMCom->open(platform_.serialDeviceFor(n, link.LinkType))) {
        ShowWarning(QStringLiteral("''ZEM-4410'' Connection Off-Line !"));
        return false;
    }
    return true;
}

void TZEMForm::OpenGpibDevice(int address)
{
    // The device is zeroed first so that every failure below leaves it 0. It is set only after the
    // probe reply is read.
    link.GpibDevice = 0;
    // Without a driver every call below fails with a system error, which takes the ordinary
    // open-failure path.
    (void)gpib.load(platform_.gpibLibraryNames());
    const int device = gpib.ibdev(0, address, 0, gpib::T3s, 1, 0);
    if (gpib.status() & gpib::ERR) {
        ShowWarning(QString::fromStdString(zem::GpibOpenFailedText(gpib.status(), gpib.error())));
        GoOffLine();
        return;
    }
    if (gpib.ibclr(device) & gpib::ERR) {
        GpibSetupFailed(device, "Unable to clear device");
        return;
    }
    static const char kIdentify[] = "*IDN?\r\n";
    transcript.record(4, zem::Transcript::Direction::Sent, kIdentify);
    // 7 is the query's length without the array's closing zero.
    if (gpib.ibwrt(device, kIdentify, 7) & gpib::ERR) {
        GpibSetupFailed(device, "Unable to write to identification query");
        return;
    }
    // The probe only proves the device talks; its identity is checked by the handshake.
    char scratch[256];
    if (gpib.ibrd(device, scratch, sizeof scratch) & gpib::ERR) {
        GpibSetupFailed(device, "Unable to read data from the device");
        return;
    }
    transcript.record(4, zem::Transcript::Direction::Received,
                      std::string_view(scratch, static_cast<std::size_t>(std::clamp(gpib.count(), 0, 256))));
    gpib.ibconfig(device, gpib::IbcTMO, gpib::T3s);
    link.GpibDevice = device;
}

void TZEMForm::GpibSetupFailed(int device, const std::string &message)
{
    ShowWarning(QString::fromStdString(zem::GpibSetupFailedText(message, gpib.status(), gpib.error())));
    // A device of -1 was never opened. Otherwise it is stored so GoOffLine's GPIB branch sees it,
    // and it is zeroed after GoOffLine.
    if (device != -1) {
        gpib.ibclr(device);
        gpib.ibloc(device);
        gpib.ibonl(device, 0);
        link.GpibDevice = device;
    }
    GoOffLine();
    link.GpibDevice = 0;
}

void TZEMForm::ZEMComDsr()
{
    // DSR changes are ignored unless the port is open and connected.
    if (ZEMCom->isOpen() && link.Connected)
        ReportOffLine();
}

void TZEMForm::IdLANConnected()
{
    link.Connected = true;
}

void TZEMForm::IdLANDisconnected()
{
    link.Connected = false;
    GoOffLine();
}

void TZEMForm::SettleRetryCount(bool lastReplyRight)
{
    // A failure sets 3, which is past the limit of 2 that the set-up and calibration readers test.
    link.RetryCount = lastReplyRight ? 0 : 3;
}

bool TZEMForm::ConnectLan(const std::string &host)
{
    if (!IdLAN.connectTo(host, platform_.lanPort(), 5000))
        return false;
    IdLANConnected();
    return true;
}

void TZEMForm::TranscriptActionClick()
{
    // The transcript window is made once and reused.
    if (TranscriptWin == nullptr)
        TranscriptWin = new TranscriptWindow(transcript, platform_, this);
    TranscriptWin->show();
    TranscriptWin->raise();
    TranscriptWin->activateWindow();
}
