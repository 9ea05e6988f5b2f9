// Any bytes as a harmonics line and as the Vrms and Irms display texts it is scaled with.
// Input: byte 0 and byte 1 give the lengths of the Vrms and Irms texts (bits 0 to 4), which follow;
// the rest is the line.

#include "measure/harmonics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    std::size_t at = 2;
    const std::size_t vrmsLength = std::min<std::size_t>(data[0] & 0x1f, size - at);
    const std::string vrms(bytes + at, vrmsLength);
    at += vrmsLength;
    const std::size_t irmsLength = std::min<std::size_t>(data[1] & 0x1f, size - at);
    const std::string irms(bytes + at, irmsLength);
    at += irmsLength;
    const std::string line(bytes + at, size - at);

    const auto fields = zem::ParseHarmonicsReply(line);
    const bool markers = line.size() >= 6 && line.compare(0, 3, "V_S") == 0
                         && line.compare(line.size() - 3, 3, "A_E") == 0 && line.find("V_E,A_S") != std::string::npos;
    const bool commas = std::count(line.begin(), line.end(), ',') == 25;
    if (fields.has_value() && !(markers && commas))
        __builtin_trap();
    if (!fields)
        return 0;
    // The fields and the markers make up the whole line again.
    std::string rebuilt = "V_S";
    for (std::size_t n = 0; n < 13; ++n)
        rebuilt += (n > 0 ? "," : "") + fields->volt[n];
    rebuilt += "V_E,A_S";
    for (std::size_t n = 0; n < 13; ++n)
        rebuilt += (n > 0 ? "," : "") + fields->current[n];
    if (rebuilt + "A_E" != line)
        __builtin_trap();

    const zem::HarmonicsTable table = zem::ComputeHarmonics(*fields, vrms, irms);
    if (table.totalVoltage.empty() || table.totalCurrent.empty())
        __builtin_trap();
    for (const zem::HarmonicsRow &row : table.orders) {
        if (row.voltage.empty() || row.voltShare.empty() || row.current.empty() || row.currentShare.empty())
            __builtin_trap();
        // A share never exceeds the whole (percentages of at most 100, written with 3 decimals).
        if (row.voltShare.size() > 7 && row.voltShare != "nan" && row.voltShare != "-nan")
            __builtin_trap();
    }
    return 0;
}
