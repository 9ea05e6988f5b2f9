#include "measure/waveform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

using zem::RangeKind;
using zem::WaveCalibration;

constexpr double kCount15V = 15 * 3 * 1.414 / 32768.0; // one count at the 15 V range

TEST(WaveSample, CalibratedAroundTheZeroCount)
{
    struct Case {
        unsigned sample;
        WaveCalibration cal;
        double value;
    } const cases[] = {
        {0x8000, {0x7FF0, 1.0, 1.0, kCount15V}, 0.031069},   // 16 counts at 15 V
        {0x8000, {0x7FF0, 0.5, 2.0, kCount15V}, 0.0155347},  // above zero: the positive gain
        {0x7FE0, {0x7FF0, 0.5, 2.0, kCount15V}, -0.0621387}, // below: the negative gain
        {0x7FF0, {0x7FF0, 0.5, 2.0, kCount15V}, 0.0},
        {0xFFFF, {INT_MIN, 1.0, 1.0, 1.0}, 65535.0 + 2147483648.0}, // any zero count from the record
        {0, {INT_MAX, 1.0, 1.0, 1.0}, -2147483647.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(zem::SampleValue(c.sample, c.cal), c.value, 5e-7) << std::hex << c.sample;
}

// A serial or LAN block as the cycle leaves it: voltage block without its CR LF, then the current
// block with its CR LF; sample n of the voltage is word(n), of the current word(n) + 0x100.
std::string BinaryBlock(unsigned (*word)(int))
{
    std::string block = "V_S";
    auto put = [&block](unsigned w) {
        block += static_cast<char>(w >> 8);
        block += static_cast<char>(w & 0xFF);
    };
    for (int n = 0; n < zem::kWaveSamples; ++n)
        put(word(n));
    block += "V_EA_S";
    for (int n = 0; n < zem::kWaveSamples; ++n)
        put(word(n) + 0x100);
    return block + "A_E\r\n";
}

unsigned Ramp(int n)
{
    return 0x1280 + static_cast<unsigned>(n);
}

TEST(WaveBlock, BinaryWordsAreUnsignedHighByteFirst)
{
    const std::string block = BinaryBlock(Ramp);
    ASSERT_EQ(block.size(), 1938u);
    EXPECT_EQ(block[3], '\x12');
    EXPECT_EQ(block[4], '\x80'); // a low byte above 0x7F belongs to the same unsigned word
    const WaveCalibration volt{0, 1.0, 1.0, 1.0}, current{0x100, 1.0, 1.0, 2.0};
    const zem::WaveSamples s = zem::DecodeBinaryWave(block, volt, current);
    ASSERT_EQ(s.voltCount, 481);
    ASSERT_EQ(s.currentCount, 481);
    for (int n : {0, 1, 240, 480}) {
        EXPECT_EQ(s.volt[static_cast<std::size_t>(n)], 0x1280 + n) << n;
        EXPECT_EQ(s.current[static_cast<std::size_t>(n)], 2.0 * (0x1280 + n)) << n;
    }
    EXPECT_EQ(s.volt[481], 0.0);

    // Only the samples that lie before the block's last six bytes: a voltage block alone holds no
    // current samples, and a block cut short ends its current samples early.
    const zem::WaveSamples voltOnly = zem::DecodeBinaryWave(block.substr(0, 970), volt, current);
    EXPECT_EQ(voltOnly.voltCount, 481);
    EXPECT_EQ(voltOnly.currentCount, 0);
    const zem::WaveSamples cut = zem::DecodeBinaryWave(block.substr(0, 1000), volt, current);
    EXPECT_EQ(cut.currentCount, 12); // 971 ... 993 start before 994
    EXPECT_EQ(zem::DecodeBinaryWave("", volt, current).voltCount, 0);
}

TEST(WaveBlock, GpibHexDigitsInEitherCase)
{
    std::string block = "V_S";
    char digits[8];
    for (int n = 0; n < zem::kWaveSamples; ++n) {
        std::snprintf(digits, sizeof digits, "%04X", Ramp(n));
        block += digits;
    }
    block += "V_EA_S";
    for (int n = 0; n < zem::kWaveSamples; ++n) {
        std::snprintf(digits, sizeof digits, "%04x", Ramp(n) + 0xA00);
        block += digits;
    }
    block += "A_E\r\n";
    ASSERT_EQ(block.size(), 3862u);
    block.replace(7, 4, "0000");    // voltage sample 1: no sample
    block.replace(1937, 4, "1G2H"); // current sample 1: 0x1020
    const WaveCalibration volt{0x100, 1.0, 1.0, 1.0}, current{0, 1.0, 1.0, 1.0};
    const zem::WaveSamples s = zem::DecodeHexWave(block, volt, current);
    ASSERT_EQ(s.voltCount, 481);
    ASSERT_EQ(s.currentCount, 481);
    EXPECT_EQ(s.volt[0], 0x1280 - 0x100);
    EXPECT_EQ(s.volt[1], 0.0); // not 0 - 0x100
    EXPECT_EQ(s.volt[480], 0x1280 + 480 - 0x100);
    EXPECT_EQ(s.current[0], 0x1C80);
    EXPECT_EQ(s.current[1], 0x1020);
    EXPECT_EQ(s.current[480], 0x1C80 + 480);
}

TEST(WaveScale, CountValueOfEachRange)
{
    const double count = 3 * 1.414 / 32768.0;
    struct Case {
        RangeKind kind;
        int index, cf;
        double ratio, scale;
    } const cases[] = {
        {RangeKind::Volt, 0, 0, 1, 15 * count},
        {RangeKind::Volt, 5, 0, 1, 600 * count},
        {RangeKind::Volt, 0, 1, 1, 15 * count}, // a CF6 range counts like its CF3 twin
        {RangeKind::Current, 0, 0, 1, 5 * count},
        {RangeKind::Current, 5, 0, 1, 200 * count},
        {RangeKind::Current, 6, 0, 1, 500 * count}, // 500 mA: milliampere like its axis
        {RangeKind::Current, 7, 0, 1, 1 * count},   // 1 A: ampere
        {RangeKind::Current, 11, 0, 1, 20 * count},
        {RangeKind::Current, 6, 1, 1, 500 * count},  // CF6 250 mA
        {RangeKind::Current, 7, 1, 1, 1000 * count}, // CF6 500 mA
        {RangeKind::Current, 8, 1, 1, 2 * count},    // CF6 1 A
        // Behind a transformer the samples carry its ratio, in the unit the axis names.
        {RangeKind::Volt, 5, 0, 2.5, 1.5 * count},   // 1500 V: kV
        {RangeKind::Volt, 1, 0, 2.5, 75 * count},    // 75 V
        {RangeKind::Current, 6, 0, 10, 5 * count},   // 500 mA behind CT 10: 5 A
        {RangeKind::Current, 3, 0, 10, 500 * count}, // 50 mA behind CT 10: 500 mA
        {RangeKind::Current, 0, 0, 10, 50 * count},  // 50 mA
        {RangeKind::Current, 11, 0, 100, 2 * count}, // 2000 A: kA
        {RangeKind::Volt, 6, 0, 1, 0.0},
        {RangeKind::Current, -1, 0, 1, 0.0},
        {RangeKind::Current, 12, 1, 1, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(zem::WaveScale(c.kind, c.index, c.cf, c.ratio), c.scale)
            << c.index << " cf " << c.cf << " ratio " << c.ratio;
}

TEST(ChartUnits, FromTheFullScaleOfTheRangesAndRatios)
{
    struct Case {
        int volt, current, cf;
        double pt, ct;
        const char *voltUnit, *currentUnit;
    } const cases[] = {
        {0, 0, 0, 1, 1, "V", "mA"},     {5, 6, 0, 1, 1, "V", "mA"},        {5, 7, 0, 1, 1, "V", "A"},
        {5, 7, 1, 1, 1, "V", "mA"},     {5, 8, 1, 1, 1, "V", "A"},         {5, 11, 0, 1, 1, "V", "A"},
        {5, 6, 0, 2, 2, "kV", "A"},     {5, 11, 0, 2000, 100, "MV", "kA"}, {3, 5, 0, 6.5, 4.999, "V", "mA"},
        {3, 5, 1, 13.4, 10, "kV", "A"}, {9, 20, 0, 1, 1, "V", "mA"},
    };
    for (const Case &c : cases) {
        const zem::ChartUnits u = zem::ChartUnitsFor(c.volt, c.current, c.cf, c.pt, c.ct);
        EXPECT_EQ(u.voltUnit, c.voltUnit) << c.volt << " pt " << c.pt;
        EXPECT_EQ(u.voltTitle, std::string("(") + c.voltUnit + ")");
        EXPECT_EQ(u.currentUnit, c.currentUnit) << c.current << " ct " << c.ct;
        EXPECT_EQ(u.currentTitle, std::string("(") + c.currentUnit + ")");
    }
}

// A sample is plotted and logged in the unit its axis names, on every range of both crest factors
// and at every ratio: the full-scale count of a range reads as the range value times the ratio,
// divided by what the axis' unit stands for.
TEST(ChartUnits, TheAxesNameTheUnitTheSamplesAreIn)
{
    const double volts[] = {15, 30, 60, 150, 300, 600};
    const double milliamps[] = {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    const double fullCount = 32768.0 / (3 * 1.414);
    const auto unitValue = [](const std::string &unit) {
        return unit == "kV" || unit == "A" ? 1e3 : unit == "MV" || unit == "kA" ? 1e6 : 1.0;
    };
    for (double ratio : {1.0, 2.5, 10.0, 2000.0}) {
        for (int cf : {0, 1}) {
            for (int index = 0; index < zem::kCurrentRangeCount; ++index) {
                const std::string unit = zem::ChartUnitsFor(0, index, cf, 1, ratio).currentUnit;
                EXPECT_DOUBLE_EQ(zem::WaveScale(RangeKind::Current, index, cf, ratio) * fullCount,
                                 milliamps[index] * ratio / unitValue(unit))
                    << "range " << index << " cf " << cf << " ct " << ratio << " axis " << unit;
            }
            for (int index = 0; index < zem::kVoltRangeCount; ++index) {
                const std::string unit = zem::ChartUnitsFor(index, 0, cf, ratio, 1).voltUnit;
                EXPECT_DOUBLE_EQ(zem::WaveScale(RangeKind::Volt, index, cf, ratio) * fullCount,
                                 volts[index] * ratio / unitValue(unit))
                    << "range " << index << " cf " << cf << " pt " << ratio << " axis " << unit;
            }
        }
    }
}

} // namespace
