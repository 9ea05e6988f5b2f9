#include "link_thread.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

struct LinkThread::Exchange {
    const std::function<void()> *fn = nullptr;
    bool done = false;
};

LinkThread::LinkThread() : eventFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (eventFd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(eventFd_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { serve(); });
    }
}

LinkThread::~LinkThread()
{
    stop();
    notifier_.reset();
    if (eventFd_ >= 0)
        ::close(eventFd_);
}

void LinkThread::start(std::function<void()> iteration)
{
    join();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = false;
        query_.reset();
    }
    running_ = true;
    thread_ = std::thread([this, iteration = std::move(iteration)] {
        threadId_ = std::this_thread::get_id();
        while (!stop_.load())
            iteration();
        // An exchange the window thread queued is still owed to it.
        std::unique_lock<std::mutex> lock(mutex_);
        runExchanges(lock);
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

void LinkThread::runExchanges(std::unique_lock<std::mutex> &lock)
{
    while (!exchanges_.empty()) {
        const std::shared_ptr<Exchange> exchange = exchanges_.front();
        exchanges_.pop_front();
        lock.unlock();
        (*exchange->fn)();
        lock.lock();
        exchange->done = true;
        wake_.notify_all();
    }
}

std::optional<std::string> LinkThread::nextQuery(int waitMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    runExchanges(lock);
    wake_.wait_for(lock, std::chrono::milliseconds(waitMs),
                   [this] { return stop_.load() || query_.has_value() || !exchanges_.empty(); });
    runExchanges(lock);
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

void LinkThread::post(std::function<void()> fn)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back(std::move(fn));
    }
    const std::uint64_t one = 1;
    (void)!::write(eventFd_, &one, sizeof one);
}

void LinkThread::serve()
{
    std::uint64_t count = 0;
    (void)!::read(eventFd_, &count, sizeof count);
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
