#pragma once
// The command transcript: every line sent to the meter and everything read from it, with the time
// and the link, from whichever thread talks to the meter. It is what a support engineer asks a user
// to send. While nobody looks at it, recording costs one atomic read per line; it keeps the last
// 10,000 lines.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

class Transcript {
public:
    enum class Direction : char { Sent = '>', Received = '<' };
    struct Line {
        std::uint64_t number = 0; // counts every line ever recorded, from 1
        std::chrono::system_clock::time_point time;
        std::string link; // "RS232", "USB", "LAN" or "GPIB"
        Direction direction = Direction::Sent;
        std::string text; // as shown: control characters escaped, long binary replies cut
    };

    static constexpr std::size_t kKeptLines = 10000;
    // A received piece longer than this is shown cut, with its length (the waveform blocks).
    static constexpr std::size_t kShownBytes = 160;

    void setRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    bool recording() const { return recording_.load(std::memory_order_relaxed); }

    // Any thread. linkType: 1 RS232, 2 USB, 3 LAN, 4 GPIB.
    void record(int linkType, Direction direction, std::string_view bytes)
    {
        if (!recording())
            return;
        add(linkType, direction, bytes);
    }

    // The lines recorded after line number `after`, oldest first (those still kept).
    std::vector<Line> linesAfter(std::uint64_t after) const;
    void clear();

    // How a piece of the wire is shown: CR and LF and other control bytes escaped, a line end at
    // the end left out, a long piece cut with its length.
    static std::string Shown(std::string_view bytes);
    static const char *LinkName(int linkType);

private:
    void add(int linkType, Direction direction, std::string_view bytes);

    std::atomic<bool> recording_{false};
    mutable std::mutex mutex_;
    std::deque<Line> lines_;
    std::uint64_t count_ = 0;
};

} // namespace zem
