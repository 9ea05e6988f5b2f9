/*
 * Runs the polling worker on its own thread and passes work to the main thread through a locked
 * queue. Each enqueue writes to an eventfd, which a QSocketNotifier watches so that serve runs on
 * the main thread. handOver blocks the worker until its task is done or abandoned, while post does
 * not wait. stop_ is set under the lock and is checked by the worker loop, by handOver's wait and
 * by pause.
 */
#include "poll_thread.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

struct PollThread::Task {
    std::function<void()> fn;
    bool blocking = false;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

PollThread::PollThread() : eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (eventFd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(eventFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { serve(); });
    }
}

PollThread::~PollThread()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Setting stop under the lock makes a worker waiting in handOver or pause see it before
        // the join.
        stop_ = true;
    }
    wake_.notify_all();
    join();
    notifier_.reset();
    if (eventFd_ >= 0)
        ::close(eventFd_);
}

void PollThread::start(std::function<void()> iteration)
{
    // Joins any earlier worker before the flags are reset.
    join(); // a worker told to stop from inside a hand-over has ended by now or ends shortly
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this, iteration = std::move(iteration)] {
        while (!stop_.load())
            iteration();
        running_ = false;
    });
}

void PollThread::stop()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Unstarted blocking hand-overs are marked abandoned, so serve skips them and the waiting
        // worker returns false.
        for (const auto &task : queue_)
            if (task->blocking && !task->started)
                task->abandoned = true;
    }
    wake_.notify_all();
    // When called from inside a hand-over, the worker is blocked waiting for the task the main
    // thread is running, so joining here would wait forever.
    if (servingDepth_.load() == 0)
        join();
}

void PollThread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void PollThread::enqueue(const std::shared_ptr<Task> &task)
{
    // The caller holds mutex_. The write raises the eventfd counter, which wakes the main thread's
    // notifier.
    queue_.push_back(task);
    const std::uint64_t one = 1;
    (void)!::write(eventFd_, &one, sizeof one);
}

bool PollThread::handOver(std::function<void()> fn)
{
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    task->blocking = true;
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_)
        return false;
    enqueue(task);
    waiting_ = true;
    // A task the main thread has already started is waited on until it finishes, even after stop.
    wake_.wait(lock, [&] { return task->done || (stop_ && !task->started); });
    waiting_ = false;
    if (!task->done)
        task->abandoned = true;
    return task->done;
}

void PollThread::post(std::function<void()> fn)
{
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    std::lock_guard<std::mutex> lock(mutex_);
    enqueue(task);
}

void PollThread::serve()
{
    std::uint64_t count = 0;
    (void)!::read(eventFd_, &count, sizeof count);
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty())
                return;
            task = queue_.front();
            queue_.pop_front();
            if (task->abandoned)
                continue;
            task->started = true;
        }
        ++servingDepth_;
        // fn runs outside the lock, so it may call post or stop without deadlocking.
        task->fn();
        --servingDepth_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task->done = true;
        }
        wake_.notify_all();
    }
}

void PollThread::pause(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}
