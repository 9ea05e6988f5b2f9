// Sending a command line and reading a reply over whichever link is open, and opening the serial
// port and the GPIB device. The fixed waits after each command pace the whole protocol: the meter
// needs them to act on one command before the next arrives.

#include "app/platform.h"
#include "app/zemform.h"
#include "link/link_rules.h"
#include "link/serial_port.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstring>

void TZEMForm::SendCommand(const std::string &command)
{
    if (command.empty())
        return;

    bool alive = false;
    if (link.serial())
        alive = ZEMCom->isOpen();
    else if (link.LinkType == 3)
        alive = IdLAN.isConnected();
    else
        // A device that answers the go-to-local with anything but a plain "complete" (an END or
        // service-request bit, an error) is no longer the device the link was set up for.
        alive = gpib.ibloc(link.GpibDevice) == gpib::CMPL;
    if (!alive) {
        ReportOffLine();
        return;
    }

    link.LastCommand.clear();
    if (link.serial())
        ZEMCom->discardInput(); // a late reply to an earlier command must not pass for this one's
    const std::string line = command + "\r\n";
    link.LastCommand = zem::UpperAscii(command);

    if (link.serial()) {
        (void)ZEMCom->write(line);
    } else if (link.LinkType == 4) {
        if (gpib.ibwrt(link.GpibDevice, line.data(), static_cast<long>(line.size())) & gpib::ERR)
            return;
    } else {
        IdLAN.discardInput();
        // The write-line operation adds its own line end, so the meter sees an empty line after each
        // command; it ignores it.
        if (!IdLAN.writeLine(line))
            return;
    }
    SleepMs(zem::SendWaitMs(link.FastSend, link.CycleSend, link.RetryCount, link.LastCommand));
}

namespace {
// One read of whatever the link has received. False when the link failed.
bool ReadOnce(TZEMForm &form, int chunk, std::string &text)
{
    LinkState &link = form.link;
    text.clear();
    if (link.serial()) {
        text = form.ZEMCom->readAll();
        return true;
    }
    if (link.LinkType == 3) {
        if (form.IdLAN.waitForData(2000))
            text = form.IdLAN.readAll();
        return true;
    }
    std::memset(link.RxBuffer.data(), 0, static_cast<std::size_t>(chunk));
    if (form.gpib.ibrd(link.GpibDevice, link.RxBuffer.data(), chunk) & gpib::ERR)
        return false;
    const int count = std::clamp(form.gpib.count(), 0, chunk);
    text.assign(link.RxBuffer.data(), static_cast<std::size_t>(count));
    return true;
}
} // namespace

std::string TZEMForm::ReadResponse()
{
    link.LastReply.clear();
    const int chunk = zem::ReadChunkSize(link.LastCommand);
    std::string reply;
    if (!ReadOnce(*this, chunk, reply))
        return {};
    std::string piece;
    int extraReads = 0;
    while (!zem::EndsWithCrLf(reply)) {
        SleepMs(50);
        if (!ReadOnce(*this, chunk, piece))
            return {};
        reply += piece;
        ++extraReads;
        if (reply.empty() || extraReads >= 4)
            break;
    }
    if (zem::EndsWithCrLf(reply)) {
        reply.resize(reply.size() - 2);
        link.LastReply = reply;
    }
    return reply;
}

void TZEMForm::SetBaudIndex(int index)
{
    static constexpr int kBauds[] = {9600, 19200, 38400, 57600, 115200};
    link.BaudIndex = index;
    if (index >= 0 && index <= 4)
        ZEMCom->setBaudRate(kBauds[index]);
}

bool TZEMForm::OpenSerialPort(int n)
{
    if (ZEMCom->isOpen()) {
        ShowWarning(QStringLiteral("Com port have been opened !"));
        return false;
    }
    ZEMCom->setPort(n);
    if (!ZEMCom->open(platform_.serialDeviceFor(n, link.LinkType))) {
        ShowWarning(QStringLiteral("''ZEM-4410'' Connection Off-Line !"));
        return false;
    }
    return true;
}

void TZEMForm::OpenGpibDevice(int address)
{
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
    gpib.ibconfig(device, gpib::IbcTMO, gpib::T3s);
    link.GpibDevice = device;
}

void TZEMForm::GpibSetupFailed(int device, const std::string &message)
{
    ShowWarning(QString::fromStdString(zem::GpibSetupFailedText(message, gpib.status(), gpib.error())));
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
    if (ZEMCom->isOpen() && link.Connected)
        ReportOffLine();
}

void TZEMForm::IdLANConnected() { link.Connected = true; }

void TZEMForm::IdLANDisconnected()
{
    link.Connected = false;
    GoOffLine();
}

void TZEMForm::SettleRetryCount(bool lastReplyRight)
{
    link.RetryCount = lastReplyRight ? 0 : 3;
}

bool TZEMForm::ConnectLan(const std::string &host)
{
    if (!IdLAN.connectTo(host, platform_.lanPort(), 5000))
        return false;
    IdLANConnected();
    return true;
}
