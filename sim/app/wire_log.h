#pragma once
// The wire log: what each link received and sent, one line per event, written through at once so
// a test can read it while the simulator runs.
//   <seconds since start, 6 decimals> <link> <dir> <text>
// dir: '<' line received, '>' reply sent, '!' event.

#include "event_loop.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace zem::sim {

class WireLog {
public:
    WireLog();
    ~WireLog();
    WireLog(const WireLog &) = delete;
    WireLog &operator=(const WireLog &) = delete;

    bool open(const std::string &path, std::string &error);

    void received(std::string_view link, std::string_view line) { write(link, '<', line); }
    void sent(std::string_view link, std::string_view text) { write(link, '>', text); }
    void event(std::string_view link, std::string_view text) { write(link, '!', text); }

private:
    void write(std::string_view link, char dir, std::string_view text);

    std::FILE *file_ = nullptr;
    Clock::time_point start_;
};

} // namespace zem::sim
