// Any bytes as a collected waveform block in the binary (serial, LAN) or the hexadecimal (GPIB) form,
// with any calibration.
// Input: byte 0 picks the form (bit 0 set: hexadecimal); bytes 1 to 4 are the zero count, high byte
// first, byte 5 the gain (in 1/64); the rest is the block.

#include "measure/waveform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    const bool hex = (data[0] & 1) != 0;
    const auto zero = static_cast<int32_t>(static_cast<uint32_t>(data[1]) << 24 | static_cast<uint32_t>(data[2]) << 16
                                           | static_cast<uint32_t>(data[3]) << 8 | data[4]);
    const double gain = data[5] / 64.0;
    // Exactly the block's bytes, in a buffer of their own size, so a read past them is caught.
    const std::vector<char> block(data + 6, data + size);
    const std::string_view view(block.data(), block.size());
    const zem::WaveCalibration cal{zero, gain, gain, 0.5};
    const zem::WaveSamples s = hex ? zem::DecodeHexWave(view, cal, cal) : zem::DecodeBinaryWave(view, cal, cal);

    // As many samples as start before the block's last six characters, at most 481 each.
    const long end = static_cast<long>(block.size()) - 6;
    const int step = hex ? 4 : 2;
    auto expected = [&](long first) {
        long count = 0;
        while (count < zem::kWaveSamples && first + count * step < end)
            ++count;
        return static_cast<int>(count);
    };
    if (s.voltCount != expected(3) || s.currentCount != expected(hex ? 1933 : 971))
        __builtin_trap();
    for (std::size_t n = static_cast<std::size_t>(s.voltCount); n < s.volt.size(); ++n)
        if (s.volt[n] != 0.0)
            __builtin_trap();
    for (std::size_t n = static_cast<std::size_t>(s.currentCount); n < s.current.size(); ++n)
        if (s.current[n] != 0.0)
            __builtin_trap();

    // With a plain calibration every sample is its word.
    const zem::WaveCalibration plain{0, 1.0, 1.0, 1.0};
    const zem::WaveSamples words =
        hex ? zem::DecodeHexWave(view, plain, plain) : zem::DecodeBinaryWave(view, plain, plain);
    if (words.voltCount > 0) {
        unsigned word = 0;
        if (hex) {
            for (int k = 0; k < 4; ++k) {
                unsigned digit = 0;
                std::sscanf(std::string(1, block[static_cast<std::size_t>(3 + k)]).c_str(), "%1x", &digit);
                word = word << 4 | digit;
            }
        } else {
            word =
                static_cast<unsigned>(static_cast<unsigned char>(block[3])) << 8 | static_cast<unsigned char>(block[4]);
        }
        if (words.volt[0] != static_cast<double>(word))
            __builtin_trap();
    }
    return 0;
}
