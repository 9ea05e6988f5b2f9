#pragma once
// The link thread: from the end of the handshake (or the first polling run) until the link is lost or
// closed it owns the line to the meter. It sends each polling query the window asks for, collects the
// reply, checks the meter's error status and posts the reply to the window thread without waiting for
// it. Every other exchange is queued and runs between two polls, never inside one: the order of the
// queue is the hand-over. A job runs there too, and its result step runs on the window thread after
// it, so the window keeps answering while the meter talks.
//
// Nothing here waits for the window thread, so a window thread that waits for an exchange, or stops
// the thread, never deadlocks against it. Work for the window thread travels through a queue of our
// own, guarded by our own lock; the window thread's event loop is only woken to look at it, so every
// hand-over is ordered by synchronisation the program (and the thread checker) can see.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class QAbstractEventDispatcher;
class QObject;

class LinkThread {
public:
    LinkThread();
    ~LinkThread();
    LinkThread(const LinkThread &) = delete;
    LinkThread &operator=(const LinkThread &) = delete;

    // Window thread: starts the thread running iteration again and again.
    void start(std::function<void()> iteration);
    // Window thread: ends the thread and waits for it. Exchanges still queued run first; a job still
    // queued does not, and its result step runs without its answers.
    void stop();
    bool running() const { return running_.load(); }
    bool stopRequested() const { return stop_.load(); }
    bool onLinkThread() const { return std::this_thread::get_id() == threadId_.load(); }

    // Window thread: the polling query to send next.
    void requestQuery(std::string command);
    // Link thread: runs the exchanges queued so far, then waits up to waitMs for a query; the query
    // when one is due.
    std::optional<std::string> nextQuery(int waitMs);
    // Window thread: drops a query not sent yet, has the one under way given up and waits until the
    // thread is between two polls.
    void cancelQuery();
    // Link thread: the query under way is to be given up (cancelled, or the thread stops).
    bool queryCancelled() const { return stop_.load() || cancel_.load(); }
    // Window thread: runs fn on the link thread between two polls and waits for it to finish; runs
    // it at once when the thread does not run or when called on it.
    void call(const std::function<void()> &fn);
    // Window thread: runs job on the link thread in its turn and then result on the window thread,
    // without waiting; both at once when the thread does not run.
    void submit(std::function<void()> job, std::function<void()> result);
    // Window thread: how many exchanges the window thread has had the running thread make so far. A
    // job's answer read before a later exchange of the window's may no longer be what the meter has.
    unsigned long calls() const { return calls_.load(); }
    // Any thread: runs fn on the window thread soon, without waiting.
    void post(std::function<void()> fn);
    // Link thread: sleeps up to ms, waking early when stopped.
    void pause(int ms);

private:
    struct Exchange;
    void runExchanges(std::unique_lock<std::mutex> &lock, bool runJobs);
    void serve();
    void join();

    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<unsigned long> calls_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Exchange>> exchanges_; // for the link thread
    std::optional<std::string> query_;                // for the link thread
    std::deque<std::function<void()>> posted_;        // for the window thread
    QAbstractEventDispatcher *dispatcher_ = nullptr;  // the window thread's
    std::unique_ptr<QObject> context_;
};
