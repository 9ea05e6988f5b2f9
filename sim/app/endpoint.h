#pragma once
// One link to the application as the simulator sees it: a TCP connection, the pty, or a GPIB
// device descriptor. Each has its own line parser and its own output queue; the shared meter
// state lives in the Simulator.

#include "event_loop.h"
#include "faults.h"
#include "line_splitter.h"

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace zem::sim {

class Simulator;

class Endpoint {
public:
    Endpoint(Simulator &sim, std::string link);
    virtual ~Endpoint();
    Endpoint(const Endpoint &) = delete;
    Endpoint &operator=(const Endpoint &) = delete;

    const std::string &link() const { return link_; }

    // Bytes from the application; whole lines go to the meter one by one. A line that makes
    // the link go away stops the rest.
    void receive(std::string_view bytes);
    // End of a GPIB message (EOI): what is buffered is a whole line.
    void receiveEnd();

    // Queues a reply as the fault model planned it, behind any reply still going out.
    void schedule(DeliveryPlan plan, std::string logText);
    // Closes the link once everything queued before has gone out.
    void scheduleClose();
    // Forgets queued output and half-received input (GPIB device clear).
    void discardPending();

    // The link goes away as if its cable were pulled.
    virtual void pull() = 0;
    bool gone() const { return gone_; }

protected:
    // Hands one piece to the transport; endOfMessage marks the last byte of a reply (EOI).
    virtual void deliver(std::string_view bytes, bool endOfMessage) = 0;
    // Called by pull() implementations: no more input handling, queued output dropped.
    void markGone();
    // Called when a pulled link is plugged in again.
    void markPresent();

    Simulator &sim_;

private:
    struct Item {
        std::string bytes;
        Clock::time_point due;
        bool endOfMessage = false;
        bool close = false;
        std::optional<std::string> logText; // logged as sent with the first piece of a reply
    };
    void pump();
    void armTimer();

    std::string link_;
    LineSplitter splitter_;
    std::deque<Item> queue_;
    Clock::time_point lastDue_{};
    EventLoop::TimerId timer_ = 0;
    bool gone_ = false;
};

} // namespace zem::sim
