// Sending a command line and reading a reply over whichever link is open. The fixed waits after each
// command pace the whole protocol: the meter needs them to act on one command before the next arrives.

#include "link/link_session.h"

#include "link/gpib_library.h"
#include "link/link_rules.h"
#include "link/serial_port.h"
#include "link/setup_record.h"
#include "link/tcp_client.h"
#include "link/transcript.h"
#include "measure/poll_rules.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kGpibReadAt = 4096; // each GPIB read of a status lands here
} // namespace

LinkSession::LinkSession(LinkState &link, SerialPort &serial, TcpClient &lan, GpibLibrary &gpib, Sleep sleep)
    : link_(link), serial_(serial), lan_(lan), gpib_(gpib), sleep_(std::move(sleep))
{
}

void LinkSession::note(bool sent, const std::string &bytes) const
{
    if (transcript_ != nullptr && !bytes.empty())
        transcript_->record(link_.LinkType,
                            sent ? zem::Transcript::Direction::Sent : zem::Transcript::Direction::Received, bytes);
}

LinkSession::Sent LinkSession::send(const std::string &command)
{
    bool alive = false;
    if (link_.serial())
        alive = serial_.isOpen();
    else if (link_.LinkType == 3)
        alive = lan_.isConnected();
    else
        // A device that answers the go-to-local with anything but a plain "complete" (an END or
        // service-request bit, an error) is no longer the device the link was set up for.
        alive = gpib_.ibloc(link_.GpibDevice) == gpib::CMPL;
    if (!alive)
        return Sent::LinkDown;

    link_.LastCommand.clear();
    if (link_.serial())
        serial_.discardInput(); // a late reply to an earlier command must not pass for this one's
    const std::string line = command + "\r\n";
    link_.LastCommand = zem::UpperAscii(command);
    note(true, line);

    if (link_.serial()) {
        (void)serial_.write(line);
    } else if (link_.LinkType == 4) {
        if (gpib_.ibwrt(link_.GpibDevice, line.data(), static_cast<long>(line.size())) & gpib::ERR)
            return Sent::WriteFailed;
    } else {
        lan_.discardInput();
        // The write-line operation adds its own line end, so the meter sees an empty line after each
        // command; it ignores it.
        if (!lan_.writeLine(line))
            return Sent::WriteFailed;
    }
    sleep_(zem::SendWaitMs(link_.FastSend, link_.CycleSend, link_.RetryCount, link_.LastCommand));
    return Sent::Sent;
}

bool LinkSession::readOnce(int chunk, std::string &text)
{
    text.clear();
    if (link_.serial()) {
        text = serial_.readAll();
        note(false, text);
        return true;
    }
    if (link_.LinkType == 3) {
        if (lan_.waitForData(2000))
            text = lan_.readAll();
        note(false, text);
        return true;
    }
    std::memset(link_.RxBuffer.data(), 0, static_cast<std::size_t>(chunk));
    if (gpib_.ibrd(link_.GpibDevice, link_.RxBuffer.data(), chunk) & gpib::ERR)
        return false;
    const int count = std::clamp(gpib_.count(), 0, chunk);
    text.assign(link_.RxBuffer.data(), static_cast<std::size_t>(count));
    note(false, text);
    return true;
}

std::string LinkSession::readResponse()
{
    link_.LastReply.clear();
    const int chunk = zem::ReadChunkSize(link_.LastCommand);
    std::string reply;
    if (!readOnce(chunk, reply))
        return {};
    std::string piece;
    int extraReads = 0;
    while (!zem::EndsWithCrLf(reply)) {
        sleep_(50);
        if (!readOnce(chunk, piece))
            return {};
        reply += piece;
        ++extraReads;
        if (reply.empty() || extraReads >= 4)
            break;
    }
    if (zem::EndsWithCrLf(reply)) {
        reply.resize(reply.size() - 2);
        link_.LastReply = reply;
    }
    return reply;
}

void LinkSession::checkErrorStatus()
{
    static const std::string kQuery = ":STATUS:ERROR?\r\n";
    auto ask = [this] {
        note(true, kQuery);
        if (link_.LinkType == 4) {
            gpib_.ibwrt(link_.GpibDevice, kQuery.data(), static_cast<long>(kQuery.size()));
        } else if (link_.LinkType == 3) {
            lan_.discardInput();
            lan_.writeLine(kQuery);
        } else {
            serial_.discardInput();
            serial_.write(kQuery);
        }
    };
    auto answer = [this](int pause) {
        std::string text;
        sleep_(pause);
        if (link_.LinkType == 4) {
            char *area = link_.RxBuffer.data() + kGpibReadAt;
            std::memset(area, 0, 1024);
            if (!(gpib_.ibrd(link_.GpibDevice, area, 1024) & gpib::ERR)) {
                const int count = std::clamp(gpib_.count(), 0, 1024);
                text.assign(area, static_cast<std::size_t>(count));
            }
        } else if (link_.LinkType == 3) {
            if (lan_.waitForData(1000))
                text = lan_.readAll();
        } else {
            text = serial_.readAll();
        }
        note(false, text);
        return zem::ShortenErrorStatus(text);
    };
    link_.RetryCount = 0;
    ask();
    std::string status = answer(link_.serial() ? 200 : 100);
    while (status != "No Error" && link_.RetryCount < 3) {
        ask();
        status = answer(link_.serial() ? 300 : 200);
        ++link_.RetryCount;
    }
    link_.RetryCount = status == "No Error" ? 0 : 3;
}

void LinkSession::waitForBulkReply(int length)
{
    const int speedIndex = link_.LinkType == 1 ? link_.BaudIndex : 4;
    sleep_(zem::BulkReplyWaitMs(length, speedIndex));
}
