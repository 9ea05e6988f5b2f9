// Any bytes as the answer to ":STATUS:ERROR?", shortened as the cycle compares it with "No Error".

#include "measure/poll_rules.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string answer(reinterpret_cast<const char *>(data), size);
    const std::string shown = zem::ShortenErrorStatus(answer);
    // Always the answer's beginning: the whole of a short answer, eight characters of a long one.
    if (answer.compare(0, shown.size(), shown) != 0)
        __builtin_trap();
    if (size >= 10 ? shown.size() != 8 : shown.size() != size)
        __builtin_trap();
    return 0;
}
