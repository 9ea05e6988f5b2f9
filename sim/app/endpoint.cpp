/*
 * Splits one link's incoming bytes into lines for the simulator and releases its replies on a
 * timeline. Each queued piece gets a due time counted from the previous one. Queuing starts no
 * earlier than the last due time already set, so replies never interleave. pump() delivers
 * everything already due, then keeps a single loop timer for the next item. While the link is
 * gone, input, scheduling and delivery all stop.
 */
#include "endpoint.h"

#include "simulator.h"

#include <utility>

namespace zem::sim {

Endpoint::Endpoint(Simulator &sim, std::string link) : sim_(sim), link_(std::move(link)) {}

Endpoint::~Endpoint()
{
    // The timer's callback captures this, so it must not outlive the endpoint.
    if (timer_ != 0)
        sim_.loop().cancel(timer_);
}

void Endpoint::receive(std::string_view bytes)
{
    if (gone_)
        return;
    for (const std::string &line : splitter_.feed(bytes)) {
        sim_.handleLine(*this, line);
        if (gone_)
            return;
    }
}

void Endpoint::receiveEnd()
{
    if (gone_)
        return;
    if (auto line = splitter_.endMessage())
        sim_.handleLine(*this, *line);
}

void Endpoint::schedule(DeliveryPlan plan, std::string logText)
{
    if (gone_)
        return;
    // Worked case: the last reply is due at now+50 ms and the pieces wait 10 and 20 ms, so they
    // fall due at now+60 and now+80 ms.
    auto due = std::max(lastDue_, Clock::now());
    // The reply is logged with its first piece.
    std::optional<std::string> log = std::move(logText);
    const std::size_t count = plan.pieces.size();
    for (std::size_t i = 0; i < count; ++i) {
        Piece &piece = plan.pieces[i];
        due += piece.waitBefore;
        // std::exchange empties log after the first piece, so only that piece carries the text.
        // Only the last piece is flagged as end of message.
        queue_.push_back(Item{std::move(piece.bytes), due, i + 1 == count, false, std::exchange(log, std::nullopt)});
    }
    lastDue_ = due;
    pump();
}

void Endpoint::scheduleClose()
{
    if (gone_)
        return;
    lastDue_ = std::max(lastDue_, Clock::now());
    // The close item carries no bytes. Its due time equals lastDue_, so it follows everything
    // queued before it.
    queue_.push_back(Item{{}, lastDue_, false, true, {}});
    pump();
}

void Endpoint::discardPending()
{
    queue_.clear();
    // Resetting the splitter drops any half-received line as well.
    splitter_.reset();
    if (timer_ != 0) {
        sim_.loop().cancel(timer_);
        timer_ = 0;
    }
}

void Endpoint::markGone()
{
    gone_ = true;
    discardPending();
}

void Endpoint::markPresent()
{
    gone_ = false;
    discardPending();
}

void Endpoint::pump()
{
    while (!queue_.empty() && !gone_ && queue_.front().due <= Clock::now()) {
        Item item = std::move(queue_.front());
        queue_.pop_front();
        if (item.close) {
            // A close item hands over to pull() and ends this pump without rearming the timer.
            pull();
            return;
        }
        if (item.logText)
            sim_.log().sent(link_, *item.logText);
        deliver(item.bytes, item.endOfMessage);
    }
    armTimer();
}

void Endpoint::armTimer()
{
    if (timer_ != 0) {
        sim_.loop().cancel(timer_);
        timer_ = 0;
    }
    if (queue_.empty() || gone_)
        return;
    timer_ = sim_.loop().at(queue_.front().due, [this] {
        // The loop has already removed this timer, so the id is cleared before pump() arms a new
        // one.
        timer_ = 0;
        pump();
    });
}

} // namespace zem::sim
