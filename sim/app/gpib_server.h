#pragma once
// The GPIB link: the test GPIB library connects here, one connection per device descriptor
// (see sim/gpib/gpib_protocol.h for the frames).

#include "endpoint.h"
#include "gpib_protocol.h"

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace zem::sim {

class GpibServer;

class GpibConnection : public Endpoint {
public:
    GpibConnection(Simulator &sim, GpibServer &server, int id, int fd);
    ~GpibConnection() override;
    void pull() override;
    // Closes this descriptor's connection; the library then fails every call with ENOL.
    void shut(const char *why);

private:
    void onEvent(short revents);
    void handle(const gpib::Frame &frame);
    void answer(int sta, int err, std::uint32_t cnt, std::string_view data = {});
    bool failInjected(GpibCall call);
    bool deviceAbsent();
    void deliver(std::string_view bytes, bool endOfMessage) override;
    void completeRead(bool timedOut);
    void tryCompleteRead();

    GpibServer &server_;
    int id_;
    int fd_;
    gpib::FrameReader reader_;
    std::string out_;
    int pad_ = -1;
    int sad_ = 0;
    // What the meter has ready for the controller to read, with the message ends (EOI).
    std::deque<std::pair<std::string, bool>> output_;
    bool reading_ = false;
    std::uint32_t readMax_ = 0;
    bool readEnd_ = false;
    std::string readData_;
    EventLoop::TimerId readTimer_ = 0;
};

class GpibServer {
public:
    GpibServer(Simulator &sim, int address) : sim_(sim), address_(address) {}
    ~GpibServer();
    GpibServer(const GpibServer &) = delete;
    GpibServer &operator=(const GpibServer &) = delete;

    bool listen(const std::string &path, std::string &error);
    int address() const { return address_; }
    bool deviceGone() const { return gone_; }
    // The meter leaves the bus: every descriptor's connection is closed and later ones get ENOL.
    void pullDevice();
    void replug();
    void forget(int id);

private:
    void onAccept();

    Simulator &sim_;
    int address_;
    std::string path_;
    int listenFd_ = -1;
    bool gone_ = false;
    int nextId_ = 1;
    std::map<int, std::unique_ptr<GpibConnection>> connections_;
};

} // namespace zem::sim
