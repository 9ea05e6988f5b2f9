#pragma once
// Cuts a link's byte stream into command lines. LF ends a line and a CR before it is dropped; on
// GPIB the end of a message (EOI) also ends a line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::sim {

class LineSplitter {
public:
    // A line longer than this is thrown away whole instead of growing without bound.
    explicit LineSplitter(std::size_t maxLine = 1 << 20) : maxLine_(maxLine) {}

    std::vector<std::string> feed(std::string_view bytes);
    std::optional<std::string> endMessage();
    void reset();

private:
    std::string pending_;
    bool overlong_ = false;
    std::size_t maxLine_;
};

} // namespace zem::sim
