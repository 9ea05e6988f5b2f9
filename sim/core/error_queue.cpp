/*
 * Bounded FIFO of SCPI errors. push appends until 32 entries are held; after that only the newest
 * slot is overwritten with -350. pop returns the oldest first, or nullopt when empty.
 */
#include "error_queue.h"

namespace zem::sim {

void ErrorQueue::push(ScpiError error)
{
    if (entries_.size() < capacity) {
        entries_.push_back(error);
        return;
    }
    entries_.back() = scpi_errors::queueOverflow;
}

std::optional<ScpiError> ErrorQueue::pop()
{
    if (entries_.empty())
        return std::nullopt;
    ScpiError front = entries_.front();
    entries_.pop_front();
    return front;
}

std::string ErrorQueue::format(const ScpiError &error)
{
    return std::to_string(error.code) + ",\"" + std::string(error.message) + "\"";
}

} // namespace zem::sim
