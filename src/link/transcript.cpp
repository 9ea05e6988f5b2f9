/*
 * Keeps a bounded, numbered list of wire traffic as escaped text. add formats the bytes outside
 * the lock, then numbers and appends them under it, dropping the oldest line past kKeptLines.
 * linesAfter lets a reader fetch only lines numbered above the last one it saw. clear leaves
 * count_ as it is, so numbers keep rising across a clear.
 */
#include "link/transcript.h"

#include <algorithm>
#include <cstdio>

namespace zem {

const char *Transcript::LinkName(int linkType)
{
    switch (linkType) {
    case 1:
        return "RS232";
    case 2:
        return "USB";
    case 3:
        return "LAN";
    case 4:
        return "GPIB";
    default:
        return "?";
    }
}

std::string Transcript::Shown(std::string_view bytes)
{
    // One trailing CR LF is dropped before the length is measured, so a 160-byte reply plus CR LF
    // is shown whole.
    if (bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n")
        bytes.remove_suffix(2);
    const std::size_t total = bytes.size();
    const bool cut = total > kShownBytes;
    if (cut)
        bytes = bytes.substr(0, kShownBytes);
    std::string text;
    text.reserve(bytes.size() + 16);
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else if (c == '\\')
            text += "\\\\";
        else if (u < 0x20 || u >= 0x7f) {
            char hex[5];
            // Bytes outside printable ASCII become four characters such as "\x1B"; the buffer
            // holds those four plus the terminator.
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            text += hex;
        } else
            text += c;
    }
    if (cut)
        text += " ... (" + std::to_string(total) + " bytes)";
    return text;
}

void Transcript::add(int linkType, Direction direction, std::string_view bytes)
{
    Line line;
    line.time = std::chrono::system_clock::now();
    line.link = LinkName(linkType);
    line.direction = direction;
    line.text = Shown(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    // The number is taken under the lock, so numbers follow the order in which lines enter the
    // deque.
    line.number = ++count_;
    lines_.push_back(std::move(line));
    if (lines_.size() > kKeptLines)
        lines_.pop_front();
}

std::vector<Transcript::Line> Transcript::linesAfter(std::uint64_t after) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Lines are in rising number order, so the first match starts the tail that is returned.
    const auto first = std::find_if(lines_.begin(), lines_.end(), [after](const Line &l) { return l.number > after; });
    return {first, lines_.end()};
}

void Transcript::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

} // namespace zem
