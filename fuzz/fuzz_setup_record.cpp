// Any bytes as the set-up record (":RECALL:FRAM?" reply without its CR LF), and every value the
// read-out takes from it.

#include "link/setup_record.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string reply(reinterpret_cast<const char *>(data), size);
    const auto record = zem::ParseSetupRecord(reply);
    // Only a reply of exactly the record's length is a record.
    if (record.has_value() != (size == static_cast<size_t>(zem::kSetupRecordLength)))
        __builtin_trap();
    if (!record)
        return 0;
    for (int n = 0; n < zem::kSetupFieldCount; ++n) {
        const int value = record->field[static_cast<size_t>(n)];
        // Three characters each: a field is 0 to 999, and 0 when it is not three digits.
        if (value < 0 || value > 999)
            __builtin_trap();
        const std::string digits = reply.substr(static_cast<size_t>(3 * n), 3);
        const bool threeDigits = digits.find_first_not_of("0123456789") == std::string::npos;
        if (threeDigits && value != std::stoi(digits))
            __builtin_trap();
        if (!threeDigits && value != 0)
            __builtin_trap();
        (void)zem::ScreenCodeToFunction(value);
    }
    for (const int first : {47, 52}) {
        // Whole part and thousandths are each at most 999 x 256 + 999; the product stays in range.
        const int ratio = record->ratioThousandths(first);
        const int most = (999 * 256 + 999) * 1000 + 999 * 256 + 999;
        if (ratio < 0 || ratio > most)
            __builtin_trap();
    }
    return 0;
}
