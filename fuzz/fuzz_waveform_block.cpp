// Any bytes as waveform bytes collected so far, on any link and after any waveform query, and
// whether they complete a block.
// Input: byte 0 picks the link (bits 0 and 1) and the query (bits 2 and 3); the rest are the bytes.

#include "measure/poll_rules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const zem::WaveLink kLinks[] = {zem::WaveLink::Rs232, zem::WaveLink::UsbOrLan, zem::WaveLink::Gpib,
                                           zem::WaveLink::UsbOrLan};
    static const char *const kQueries[] = {":RECALL:PROCESSOR:AD:ALL?", ":RECALL:PROCESSOR:AD:VOLTAGE?",
                                           ":RECALL:PROCESSOR:AD:CURRENT?", ":NUMERIC:VALUE?"};
    const zem::WaveLink link = kLinks[data[0] & 0x03];
    const std::string query = kQueries[(data[0] >> 2) & 0x03];
    // Exactly the bytes received, in a buffer of their own size, so a read past them is caught.
    const std::vector<char> rx(data + 1, data + size);
    const int length = static_cast<int>(rx.size());
    const zem::WaveBlock state = zem::WaveformBlockState(link, query, rx.data(), length);
    if (state == zem::WaveBlock::Incomplete)
        return 0;
    // A block is complete only when its CR LF stands right after the samples; the voltage half also
    // ends the bytes, since the current half must follow it directly.
    int end = 0;
    if (state == zem::WaveBlock::AllDone)
        end = link == zem::WaveLink::Gpib ? 3860 : 1936;
    else
        end = link == zem::WaveLink::Gpib ? 1930 : 968;
    if (state == zem::WaveBlock::VoltageDone && length != end + 2)
        __builtin_trap();
    if (end + 2 > length || rx[static_cast<size_t>(end)] != '\r' || rx[static_cast<size_t>(end) + 1] != '\n')
        __builtin_trap();
    if (query == ":NUMERIC:VALUE?")
        __builtin_trap();
    return 0;
}
