#include "poll_thread.h"

#include <QMetaObject>
#include <QThread>

struct PollThread::Task {
    std::function<void()> fn;
    bool started = false;
    bool done = false;
    bool abandoned = false;
};

PollThread::PollThread(QObject *mainContext) : context_(mainContext) {}

PollThread::~PollThread()
{
    stop_ = true;
    wake_.notify_all();
    join();
}

void PollThread::start(std::function<void()> iteration)
{
    join(); // a worker told to stop from inside a hand-over has ended by now or ends shortly
    stop_ = false;
    running_ = true;
    thread_.reset(QThread::create([this, iteration = std::move(iteration)] {
        while (!stop_.load())
            iteration();
        running_ = false;
    }));
    thread_->start();
}

void PollThread::stop()
{
    if (!thread_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        if (pending_ && !pending_->started)
            pending_->abandoned = true;
    }
    wake_.notify_all();
    if (servingDepth_.load() == 0)
        join();
}

void PollThread::join()
{
    if (thread_) {
        thread_->wait();
        thread_.reset();
    }
}

bool PollThread::handOver(std::function<void()> fn)
{
    auto task = std::make_shared<Task>();
    task->fn = std::move(fn);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stop_)
            return false;
        pending_ = task;
    }
    QMetaObject::invokeMethod(
        context_,
        [this, task] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (task->abandoned)
                    return;
                task->started = true;
            }
            ++servingDepth_;
            task->fn();
            --servingDepth_;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                task->done = true;
            }
            wake_.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(mutex_);
    waiting_ = true;
    wake_.wait(lock, [&] { return task->done || (stop_ && !task->started); });
    waiting_ = false;
    const bool ran = task->done;
    if (!ran)
        task->abandoned = true;
    pending_.reset();
    return ran;
}

void PollThread::pause(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}
