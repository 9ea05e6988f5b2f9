#include "link_thread.h"

#include <QAbstractEventDispatcher>
#include <QObject>

struct LinkThread::Exchange {
    const std::function<void()> *fn = nullptr; // an exchange the window thread waits for
    std::function<void()> job;                 // or a job and the step that takes its result
    std::function<void()> result;
    bool done = false;
};

LinkThread::LinkThread() : dispatcher_(QAbstractEventDispatcher::instance())
{
    // Every time the window thread's event loop wakes it looks at the queue: a lock and an empty
    // check when nothing was posted. The wake-up itself carries nothing, so the queue's own lock is
    // the only hand-over between the threads.
    if (dispatcher_ != nullptr) {
        context_ = std::make_unique<QObject>();
        QObject::connect(dispatcher_, &QAbstractEventDispatcher::awake, context_.get(), [this] { serve(); });
    }
}

LinkThread::~LinkThread()
{
    stop();
    context_.reset();
}

void LinkThread::start(std::function<void()> iteration)
{
    join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
        cancel_ = false;
        query_.reset();
    }
    running_ = true;
    thread_ = std::thread([this, iteration = std::move(iteration)] {
        threadId_ = std::this_thread::get_id();
        while (!stop_.load())
            iteration();
        // An exchange the window thread waits for is still owed to it; a job's questions are not
        // asked any more, its result step only learns that.
        std::unique_lock<std::mutex> lock(mutex_);
        runExchanges(lock, false);
        running_ = false;
        threadId_ = std::thread::id();
        wake_.notify_all();
    });
}

void LinkThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        query_.reset();
    }
    wake_.notify_all();
    join();
}

void LinkThread::join()
{
    if (thread_.joinable())
        thread_.join();
}

void LinkThread::requestQuery(std::string command)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        query_ = std::move(command);
    }
    wake_.notify_all();
}

void LinkThread::runExchanges(std::unique_lock<std::mutex> &lock, bool runJobs)
{
    while (!exchanges_.empty()) {
        const std::shared_ptr<Exchange> exchange = exchanges_.front();
        exchanges_.pop_front();
        lock.unlock();
        if (exchange->fn != nullptr) {
            (*exchange->fn)();
        } else {
            if (runJobs)
                exchange->job();
            post(std::move(exchange->result));
        }
        lock.lock();
        exchange->done = true;
        wake_.notify_all();
    }
}

std::optional<std::string> LinkThread::nextQuery(int waitMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    runExchanges(lock, !stop_.load());
    wake_.wait_for(lock, std::chrono::milliseconds(waitMs),
                   [this] { return stop_.load() || query_.has_value() || !exchanges_.empty(); });
    runExchanges(lock, !stop_.load());
    if (stop_)
        return std::nullopt;
    std::optional<std::string> query = std::move(query_);
    query_.reset();
    return query;
}

void LinkThread::call(const std::function<void()> &fn)
{
    if (!running_.load() || onLinkThread()) {
        fn();
        return;
    }
    ++calls_;
    auto exchange = std::make_shared<Exchange>();
    exchange->fn = &fn;
    std::unique_lock<std::mutex> lock(mutex_);
    exchanges_.push_back(exchange);
    wake_.notify_all();
    wake_.wait(lock, [&] { return exchange->done || !running_.load(); });
    if (!exchange->done) {
        // The thread ended before it took the exchange up: the link is the window thread's again.
        std::erase(exchanges_, exchange);
        lock.unlock();
        fn();
    }
}

void LinkThread::submit(std::function<void()> job, std::function<void()> result)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_.load()) {
            auto exchange = std::make_shared<Exchange>();
            exchange->job = std::move(job);
            exchange->result = std::move(result);
            exchanges_.push_back(std::move(exchange));
            wake_.notify_all();
            return;
        }
    }
    job();
    result();
}

void LinkThread::cancelQuery()
{
    if (!running_.load())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        query_.reset();
        cancel_ = true;
    }
    wake_.notify_all();
    // Runs once the poll under way has ended: the next query is sent in full again.
    call([this] { cancel_ = false; });
    --calls_; // not an exchange with the meter
}

void LinkThread::post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    if (dispatcher_ != nullptr)
        dispatcher_->wakeUp();
}

void LinkThread::serve()
{
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (posted_.empty())
                return;
            fn = std::move(posted_.front());
            posted_.pop_front();
        }
        fn();
    }
}

void LinkThread::pause(int ms)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}
