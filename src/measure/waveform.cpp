#include "waveform.h"

#include <cmath>
#include <cstdint>

namespace zem {

namespace {

constexpr std::array<double, kVoltRangeCount> kVoltRangeVolts{15, 30, 60, 150, 300, 600};
constexpr std::array<double, kCurrentRangeCount> kCurrentRangeMilliamps{5,   10,   20,   50,   100,   200,
                                                                        500, 1000, 2000, 5000, 10000, 20000};

// The CF3 value of a range (volts, or milliampere for current); 0 outside the table.
double RangeValue(RangeKind kind, int index)
{
    if (index < 0 || index >= RangeCount(kind))
        return 0.0;
    const auto i = static_cast<std::size_t>(index);
    return kind == RangeKind::Volt ? kVoltRangeVolts[i] : kCurrentRangeMilliamps[i];
}

// The range's full scale at the crest factor: CF6 halves the ranges.
double FullScale(RangeKind kind, int index, int crestFactor)
{
    return RangeValue(kind, index) * (crestFactor == 1 ? 0.5 : 1.0);
}

// Where the samples of each half start, how far apart they are and how many characters a sample
// takes, in the binary and the hexadecimal form.
struct Layout {
    int voltFirst;
    int currentFirst;
    int step;
};
constexpr Layout kBinary{3, 971, 2};
constexpr Layout kHex{3, 1933, 4};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Walks both halves of a block; sample(at) reads the sample starting at character `at`. The scan
// ends 6 characters before the block's end (the current half's end marker and the CR LF), so every
// sample read lies inside the block.
template <typename Read>
WaveSamples Decode(std::string_view block, const Layout &layout, const WaveCalibration &volt,
                   const WaveCalibration &current, Read sample)
{
    WaveSamples out;
    const std::ptrdiff_t end = static_cast<std::ptrdiff_t>(block.size()) - 6;
    auto half = [&](int first, const WaveCalibration &cal, std::array<double, kWaveArraySize> &values, int &count) {
        for (int n = 0; n < kWaveSamples; ++n) {
            const std::ptrdiff_t at = first + static_cast<std::ptrdiff_t>(n) * layout.step;
            if (at >= end)
                break;
            values[static_cast<std::size_t>(n)] = sample(static_cast<std::size_t>(at), cal);
            count = n + 1;
        }
    };
    half(layout.voltFirst, volt, out.volt, out.voltCount);
    half(layout.currentFirst, current, out.current, out.currentCount);
    return out;
}

} // namespace

double SampleValue(unsigned sample, const WaveCalibration &cal)
{
    // A zero count from the calibration record may be any integer: the difference is taken wide.
    const std::int64_t counts = static_cast<std::int64_t>(sample) - static_cast<std::int64_t>(cal.zero);
    const double gain = counts > 0 ? cal.gainPos : cal.gainNeg;
    return static_cast<double>(counts) * gain * cal.scale;
}

WaveSamples DecodeBinaryWave(std::string_view block, const WaveCalibration &volt, const WaveCalibration &current)
{
    return Decode(block, kBinary, volt, current, [block](std::size_t at, const WaveCalibration &cal) {
        const unsigned high = static_cast<unsigned char>(block[at]);
        const unsigned low = static_cast<unsigned char>(block[at + 1]);
        return SampleValue(high << 8 | low, cal);
    });
}

WaveSamples DecodeHexWave(std::string_view block, const WaveCalibration &volt, const WaveCalibration &current)
{
    return Decode(block, kHex, volt, current, [block](std::size_t at, const WaveCalibration &cal) {
        unsigned word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = word << 4 | static_cast<unsigned>(HexDigit(block[at + k]));
        // Over GPIB a sample of 0 is no sample.
        return word == 0 ? 0.0 : SampleValue(word, cal);
    });
}

namespace {
// The power of 1000 the charts show a full scale in: 0 below 1000 (V or mA), 1 below 10^6 (kV or A),
// 2 from there on (MV or kA).
int UnitStep(double fullScale)
{
    return fullScale >= 1e6 ? 2 : fullScale >= 1e3 ? 1 : 0;
}
} // namespace

double WaveScale(RangeKind kind, int index, int crestFactor, double ratio)
{
    // A count is worth the CF3 range's value at the meter's input; the chart shows the value before
    // the transformer (times the ratio), in the unit its axis names for that full scale.
    const double scale = RangeValue(kind, index) / 32768.0 * 3.0 * 1.414 * ratio;
    return scale / std::pow(1000.0, UnitStep(FullScale(kind, index, crestFactor) * ratio));
}

ChartUnits ChartUnitsFor(int voltIndex, int currentIndex, int crestFactor, double ptRatio, double ctRatio)
{
    static constexpr const char *kVolt[] = {"V", "kV", "MV"};
    static constexpr const char *kCurrent[] = {"mA", "A", "kA"};
    ChartUnits units;
    units.voltUnit = kVolt[UnitStep(FullScale(RangeKind::Volt, voltIndex, crestFactor) * ptRatio)];
    units.currentUnit = kCurrent[UnitStep(FullScale(RangeKind::Current, currentIndex, crestFactor) * ctRatio)];
    units.voltTitle = "(" + units.voltUnit + ")";
    units.currentTitle = "(" + units.currentUnit + ")";
    return units;
}

} // namespace zem
