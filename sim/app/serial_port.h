#pragma once
// The RS232/USB link: a pseudo-terminal whose slave appears to the application as
// DATA_ROOT/ports/COMn. Output is paced at the baud rate the application set, as a real port
// would deliver it.

#include "endpoint.h"

#include <filesystem>
#include <string>

namespace zem::sim {

class SerialPort : public Endpoint {
public:
    SerialPort(Simulator &sim, std::string name, std::filesystem::path dataRoot, bool pace);
    ~SerialPort() override;

    bool open(std::string &error);
    const std::string &name() const { return name_; }
    const std::string &slavePath() const { return slavePath_; }
    std::filesystem::path linkPath() const { return dataRoot_ / "ports" / name_; }

    // The device is unplugged: the pty disappears and so does the COMn link.
    void pull() override;
    // Plugged in again: a new pty behind the same COMn link.
    void replug();

private:
    void onEvent(short revents);
    void deliver(std::string_view bytes, bool endOfMessage) override;
    void drain();
    void closePty();
    int baudRate() const;

    std::string name_;
    std::filesystem::path dataRoot_;
    bool pace_;
    int master_ = -1;
    // Held open, never read, so the pty lives on while the application closes and reopens it.
    int slave_ = -1;
    std::string slavePath_;
    std::string out_;
    Clock::time_point nextSend_{};
    EventLoop::TimerId drainTimer_ = 0;
};

} // namespace zem::sim
