#pragma once
// The LAN or GPIB polling worker: runs one iteration after another until stopped, and hands each
// complete reply to the main thread with a call that blocks the worker until the main thread has
// run it.
//
// Stopping never deadlocks against a hand-over: the stop flag wakes a worker that is waiting for the
// main thread, a hand-over the main thread has not started yet is abandoned, and a stop requested
// from inside a hand-over (the main thread is then serving the worker) only asks the worker to end
// after its iteration instead of waiting for it.
//
// Work for the main thread travels through a queue of our own, guarded by our own lock and announced
// through an event descriptor the main thread's event loop watches, so every hand-over is ordered by
// synchronisation the program (and the thread checker) can see.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QSocketNotifier;

class PollThread {
public:
    PollThread();
    ~PollThread();
    PollThread(const PollThread &) = delete;
    PollThread &operator=(const PollThread &) = delete;

    // Main thread: starts the worker running iteration again and again.
    void start(std::function<void()> iteration);
    // Main thread: ends the worker. Waits for it to finish unless called from inside a hand-over.
    void stop();
    bool running() const { return running_.load(); }
    bool stopRequested() const { return stop_.load(); }
    // The worker waits for the main thread to take up a hand-over.
    bool handOverWaiting() const { return waiting_.load(); }

    // Worker thread: runs fn on the main thread and waits for it. False when the worker was stopped
    // before the main thread took the call up.
    bool handOver(std::function<void()> fn);
    // Any thread: runs fn on the main thread soon, without waiting for it.
    void post(std::function<void()> fn);
    // Worker thread: sleeps up to ms, waking early when stopped.
    void pause(int ms);

private:
    struct Task;
    void enqueue(const std::shared_ptr<Task> &task);
    void serve();
    void join();

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<int> servingDepth_{0}; // main thread is inside a hand-over
    std::atomic<bool> waiting_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Task>> queue_;
    int eventFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};
