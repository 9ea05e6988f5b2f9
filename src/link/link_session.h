#pragma once
// The exchanges with the meter on whichever link is open: a command line and the wait the meter needs
// after it, a reply read up to its line end, the error-status check after a reading. Plain code on
// the link's transports and state, with no window in it, so that it runs on whichever thread owns
// the link; the window decides what a lost link means for the user.

#include "app/form_state.h"

#include <functional>
#include <string>

class GpibLibrary;
class SerialPort;
class TcpClient;
namespace zem {
class Transcript;
}

class LinkSession {
public:
    using Sleep = std::function<void(int ms)>;

    LinkSession(LinkState &link, SerialPort &serial, TcpClient &lan, GpibLibrary &gpib, Sleep sleep);

    enum class Sent {
        Sent,       // written, and the meter's wait after it taken
        LinkDown,   // the port is closed, the meter closed the connection or the GPIB device is gone
        WriteFailed // the write itself failed; nothing was waited for
    };
    // Sends the line with CR LF and waits as long as the meter needs before the next one.
    Sent send(const std::string &command);
    // The reply to the last command without its CR LF; a reply that never ended in CR LF is returned
    // as it came and not kept as the last reply.
    std::string readResponse();
    // Asks the meter's error status, again up to three times while it reports an error; RetryCount
    // ends at 0 when the meter said "No Error" and at 3 when it never did.
    void checkErrorStatus();
    // Waits as long as a reply of length characters takes at the link's speed.
    void waitForBulkReply(int length);
    void sleep(int ms) const { sleep_(ms); }

    // One read of whatever the link has received; false when the link failed.
    bool readOnce(int chunk, std::string &text);

    // Every line sent and every piece read goes to the transcript too.
    void setTranscript(zem::Transcript *transcript) { transcript_ = transcript; }

private:
    LinkState &link_;
    SerialPort &serial_;
    TcpClient &lan_;
    GpibLibrary &gpib_;
    Sleep sleep_;
    zem::Transcript *transcript_ = nullptr;

    void note(bool sent, const std::string &bytes) const;
};
