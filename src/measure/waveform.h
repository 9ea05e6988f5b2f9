#pragma once
// One period of raw A/D samples of voltage and current as the meter sends them (16-bit words on
// serial and LAN, four hexadecimal digits each on GPIB), turned into volts and amperes or
// milliamperes with the calibration of the present ranges; and the units the charts are titled with.

#include "config/range_table.h"

#include <array>
#include <string>
#include <string_view>

namespace zem {

inline constexpr int kWaveSamples = 481; // one period, both ends
inline constexpr int kWaveArraySize = 512;

// What turns one sample of a range into a value: the count of zero input, the gains above and at or
// below it, and the value of one count.
struct WaveCalibration {
    int zero = 32768;
    double gainPos = 1.0;
    double gainNeg = 1.0;
    double scale = 0.0;
};

// (sample - zero) x gain x scale, with the positive gain above the zero count.
double SampleValue(unsigned sample, const WaveCalibration &cal);

struct WaveSamples {
    std::array<double, kWaveArraySize> volt{};
    std::array<double, kWaveArraySize> current{};
    int voltCount = 0;
    int currentCount = 0;
};

// The block collected from ":RECALL:PROCESSOR:AD:ALL?", or from the voltage and the current query
// one after the other, with its final CR LF: voltage words at bytes 3, 5, ..., 963, current words at
// 971, ..., 1931, high byte first. A shorter block gives the samples it holds.
WaveSamples DecodeBinaryWave(std::string_view block, const WaveCalibration &volt, const WaveCalibration &current);

// The same period as text over GPIB: voltage samples at characters 3, 7, ..., 1923, current samples at
// 1933, ..., 3853. A character that is no hexadecimal digit counts as 0, and a sample of 0 is shown as
// 0 without calibration.
WaveSamples DecodeHexWave(std::string_view block, const WaveCalibration &volt, const WaveCalibration &current);

// Value of one count at a range of the crest factor (0 CF3, 1 CF6; the count stays worth the CF3
// range's value) behind a transformer of ratio (1 when scaling is off): range x 3 x 1.414 / 2^15 x
// ratio, in the unit the chart's axis names for that range and ratio (V, kV or MV; mA, A or kA), so
// the plotted and logged samples always read in their axis' unit. 0 outside the table.
double WaveScale(RangeKind kind, int index, int crestFactor, double ratio);

// The axis titles ("(V)", "(kA)") and the plain units ("V", "kA") of the voltage and current charts
// for the present ranges, crest factor and PT and CT ratios (1 when scaling is off).
struct ChartUnits {
    std::string voltTitle = "(V)";
    std::string voltUnit = "V";
    std::string currentTitle = "(mA)";
    std::string currentUnit = "mA";
};
ChartUnits ChartUnitsFor(int voltIndex, int currentIndex, int crestFactor, double ptRatio, double ctRatio);

} // namespace zem
