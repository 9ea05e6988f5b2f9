#include "event_loop.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <vector>

namespace zem::sim {

void EventLoop::watch(int fd, short events, FdHandler handler) { watches_[fd] = Watch{events, std::move(handler)}; }

void EventLoop::setEvents(int fd, short events)
{
    if (auto it = watches_.find(fd); it != watches_.end())
        it->second.events = events;
}

void EventLoop::unwatch(int fd) { watches_.erase(fd); }

EventLoop::TimerId EventLoop::at(Clock::time_point when, std::function<void()> fn)
{
    const TimerId id = nextTimer_++;
    timers_.emplace(id, Timer{when, std::move(fn)});
    return id;
}

void EventLoop::cancel(TimerId id) { timers_.erase(id); }

void EventLoop::runDueTimers()
{
    // Timers are few (one per link with output pending), so a scan is cheaper than a heap.
    // Ids grow, so timers due at the same moment run in the order they were set.
    const auto now = Clock::now();
    std::vector<TimerId> due;
    for (const auto &[id, timer] : timers_)
        if (timer.when <= now)
            due.push_back(id);
    for (TimerId id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end())
            continue; // cancelled by an earlier timer
        auto fn = std::move(it->second.fn);
        timers_.erase(it);
        fn();
    }
}

void EventLoop::run()
{
    running_ = true;
    std::vector<pollfd> fds;
    while (running_) {
        runDueTimers();
        if (!running_)
            break;
        int timeout = -1;
        if (!timers_.empty()) {
            auto earliest = std::min_element(timers_.begin(), timers_.end(), [](const auto &a, const auto &b) {
                                return a.second.when < b.second.when;
                            })->second.when;
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        fds.clear();
        for (const auto &[fd, w] : watches_)
            fds.push_back(pollfd{fd, w.events, 0});
        const int n = ::poll(fds.data(), fds.size(), timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "zem-sim: poll: %s\n", std::strerror(errno));
            return;
        }
        for (const pollfd &p : fds) {
            if (p.revents == 0)
                continue;
            auto it = watches_.find(p.fd);
            if (it == watches_.end())
                continue; // closed by an earlier handler in this round
            auto handler = it->second.handler; // the handler may unwatch (and free) itself
            handler(p.revents);
            if (!running_)
                break;
        }
    }
}

} // namespace zem::sim
