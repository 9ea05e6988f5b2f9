// Any bytes as a numeric or harmonics reply collected so far, and whether the cycle accepts its line.
// Input: byte 0 picks numeric readings (bit 7 clear) or harmonics, and the slot count (bits 0 to 5);
// the rest is the reply.

#include "measure/poll_rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool numeric = (data[0] & 0x80) == 0;
    const int slotCount = data[0] & 0x3f;
    const std::string reply(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string line = "stale";
    const bool accepted = zem::AcceptReplyLine(reply, numeric, slotCount, line);
    if (!accepted) {
        if (!line.empty())
            __builtin_trap();
        return 0;
    }
    // The accepted line is the reply up to its first LF, that LF preceded by CR, and it carries the
    // expected number of separators.
    if (line.size() + 2 > reply.size() || reply.compare(0, line.size(), line) != 0)
        __builtin_trap();
    if (reply[line.size()] != '\r' || reply[line.size() + 1] != '\n')
        __builtin_trap();
    if (line.find('\n') != std::string::npos)
        __builtin_trap();
    const long commas = std::count(line.begin(), line.end(), ',');
    if (commas != (numeric ? slotCount - 1 : 25))
        __builtin_trap();
    return 0;
}
