#pragma once
// The simulator's single thread: poll() over every socket and pty, plus timers for delayed and
// paced output.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace zem::sim {

using Clock = std::chrono::steady_clock;

class EventLoop {
public:
    using FdHandler = std::function<void(short revents)>;
    using TimerId = std::uint64_t;

    void watch(int fd, short events, FdHandler handler);
    void setEvents(int fd, short events);
    void unwatch(int fd);

    TimerId at(Clock::time_point when, std::function<void()> fn);
    TimerId after(std::chrono::milliseconds delay, std::function<void()> fn) { return at(Clock::now() + delay, std::move(fn)); }
    // Runs fn on the next turn of the loop, after the current handler has returned; used to
    // destroy objects whose own handler decided to go away.
    void post(std::function<void()> fn) { at(Clock::now(), std::move(fn)); }
    void cancel(TimerId id);

    void run();
    void stop() { running_ = false; }

private:
    struct Watch {
        short events;
        FdHandler handler;
    };
    struct Timer {
        Clock::time_point when;
        std::function<void()> fn;
    };
    void runDueTimers();

    std::map<int, Watch> watches_;
    std::map<TimerId, Timer> timers_;
    TimerId nextTimer_ = 1;
    bool running_ = false;
};

} // namespace zem::sim
