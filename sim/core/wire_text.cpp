/*
 * Renders one reply as a single wire-log line: binary replies show only their size, and text loses
 * its final line ending and has its remaining control, backslash and non-ASCII bytes escaped.
 */
#include "wire_text.h"

#include <cstdio>

namespace zem::sim {

std::string printableReply(std::string_view bytes, bool binary)
{
    if (binary)
        return "[" + std::to_string(bytes.size()) + " bytes]";
    if (!bytes.empty() && bytes.back() == '\n') {
        bytes.remove_suffix(1);
        // Only a CR right before the final LF is dropped; a CR alone at the end stays and shows as
        // \r.
        if (!bytes.empty() && bytes.back() == '\r')
            bytes.remove_suffix(1);
    }
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (u < 0x20 || u >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace zem::sim
