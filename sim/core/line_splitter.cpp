/*
 * Collects bytes into pending_ across feed calls and hands out each line an LF completes. A line
 * that grows past maxLine_ is marked overlong and skipped up to its LF. endMessage flushes a
 * partial line at the end of a GPIB message, and reset drops it.
 */
#include "line_splitter.h"

namespace zem::sim {

namespace {
std::string stripCr(std::string line)
{
    // Only one CR directly before the end is removed; a CR elsewhere stays in the line.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}
} // namespace

std::vector<std::string> LineSplitter::feed(std::string_view bytes)
{
    std::vector<std::string> lines;
    for (char c : bytes) {
        if (c == '\n') {
            // An overlong line yields nothing at its LF, while an empty line between two LFs
            // yields an empty string.
            if (!overlong_)
                lines.push_back(stripCr(std::move(pending_)));
            pending_.clear();
            overlong_ = false;
            continue;
        }
        if (overlong_)
            continue;
        // With maxLine 4, "ABCDE\n" gives no line: the fifth byte clears pending_ and the rest is
        // ignored up to the LF.
        if (pending_.size() >= maxLine_) {
            pending_.clear();
            overlong_ = true;
            continue;
        }
        pending_ += c;
    }
    return lines;
}

std::optional<std::string> LineSplitter::endMessage()
{
    // Empty or overlong pending text gives nullopt; a lone CR still counts and comes back as an
    // empty string.
    const bool had = !pending_.empty() && !overlong_;
    std::string line = stripCr(std::move(pending_));
    pending_.clear();
    overlong_ = false;
    if (!had)
        return std::nullopt;
    return line;
}

void LineSplitter::reset()
{
    pending_.clear();
    overlong_ = false;
}

} // namespace zem::sim
