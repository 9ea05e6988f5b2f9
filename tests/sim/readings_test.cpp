// The measurement model as the meter reports it: numeric readings of a known source and load,
// ranges and over-range, harmonics, waveform blocks decoded with the calibration record, the
// integrator, the noise, and the settings that describe the source.

#include "instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace zem::sim;

namespace {

// Splits at every separator and keeps empty fields. So "a,,b" gives three fields, a trailing
// separator gives an empty last field, and an empty text gives one empty field. A reply's CR LF
// stays on the last field unless the caller cuts it off first.
std::vector<std::string> splitFields(const std::string &text, char separator = ',')
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        const auto next = text.find(separator, at);
        fields.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            return fields;
        at = next + 1;
    }
}

// Runs one line as if it arrived over the named link (an empty view names none). Returns the reply
// bytes with their terminator, or an empty string when the line has no reply.
std::string ask(Instrument &meter, const std::string &line, std::string_view link = {})
{
    const auto reply = meter.execute(line, link);
    return reply ? reply->bytes : std::string();
}

// A meter without noise measuring the given source, every function in the numeric list in
// function-code order.
Instrument meterWith(const std::vector<std::pair<std::string, std::string>> &settings)
{
    Instrument meter;
    // The third and fifth harmonics and the noise are zeroed first, so each case starts from an
    // exact pure sine. The caller's settings come afterwards and may set them again, and each
    // refused setting fails the test with its key.
    for (const char *key : {"vh3", "vh5", "ih3", "ih5"})
        EXPECT_EQ(meter.applySetting(key, "0"), std::nullopt);
    EXPECT_EQ(meter.applySetting("noise", "0"), std::nullopt);
    for (const auto &[key, value] : settings)
        EXPECT_EQ(meter.applySetting(key, value), std::nullopt) << key << "=" << value;
    // 29 items cover every function from Urms to WARN, matching the count of fields in
    // ReadingCase.
    meter.execute(":NUMERIC:NUMBER 29");
    return meter;
}

// One source and load with its expected reply. name labels the test, settings go through
// meterWith, and fields holds the 29 reply strings without the CR LF.
struct ReadingCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> settings;
    // Fields by function code: Urms U+pK U-pK Irms I+pK I-pK P P+pK P-pK S Q PF CFU CFI deg fU fI
    // Uthd Ithd Time WP WP+ WP- q q+ q- URange IRange WARN.
    std::vector<std::string> fields;
};

const std::string zero = "+0.0000E+00";

// First case: 230 V and 1.5 A give S = 345 VA, P = 345 × cos 60° = 172.5 W and Q = √(345² −
// 172.5²) = 298.78. Peaks are rms × √2, and the power peaks are S × (PF ± 1): 517.5 and −172.5 W.
// In the harmonic case, vh3 30 and vh5 40 put the fundamental at 100/√1.25 = 89.44 V, giving P =
// 89.44 W, PF 0.8944 and Uthd √(0.09 + 0.16) = 50 %. The DC case has no angle, frequency or THD,
// so those print NAN.
const ReadingCase readingCases[] = {
    {"ac_sine_lagging_sixty_degrees",
     {{"volts", "230"}, {"amps", "1.5"}, {"freq", "50"}, {"phase", "60"}},
     {"+230.00E+00", "+325.27E+00", "-325.27E+00", "+1.5000E+00", "+2.1213E+00", "-2.1213E+00", "+172.50E+00",
      "+517.50E+00", "-172.50E+00", "+345.00E+00", "+298.78E+00", "+0.5000E+00", "+1.4142E+00", "+1.4142E+00",
      "+60.000E+00", "+50.000E+00", "+50.000E+00", zero, zero, "0", zero, zero, zero, zero, zero, zero,
      "300.00E+00", "2.0000E+00", "0000"}},
    {"dc_source_discharging",
     {{"mode", "DC"}, {"volts", "0"}, {"amps", "0"}, {"vdc", "12"}, {"idc", "-0.25"}},
     {"+12.000E+00", "+12.000E+00", "+12.000E+00", "-250.00E-03", "-250.00E-03", "-250.00E-03", "-3.0000E+00",
      "-3.0000E+00", "-3.0000E+00", "+3.0000E+00", zero, "-1.0000E+00", "+1.0000E+00", "+1.0000E+00", "NAN", "NAN",
      "NAN", "NAN", "NAN", "0", zero, zero, zero, zero, zero, zero, "15.000E+00", "500.00E-03", "0000"}},
    {"fixed_range_too_small_clips",
     {{"volts", "230"}, {"amps", "0.1"}, {"phase", "0"}, {"vrange", "0"}},
     {"NAN", "NAN", "NAN", "+100.00E-03", "+141.42E-03", "-141.42E-03", "NAN", "NAN", "NAN", "NAN", "NAN", "NAN",
      "NAN", "+1.4142E+00", "NAN", "+50.000E+00", "+50.000E+00", "NAN", zero, "0", zero, zero, zero, zero, zero,
      zero, "15.000E+00", "100.00E-03", "1010"}},
    {"above_the_range_without_clipping_reads_and_warns",
     {{"volts", "160"}, {"amps", "0.3"}, {"phase", "0"}, {"vrange", "3"}, {"irange", "5"}},
     {"+160.00E+00", "+226.27E+00", "-226.27E+00", "+300.00E-03", "+424.26E-03", "-424.26E-03", "+48.000E+00",
      "+96.000E+00", "+0.000E+00", "+48.000E+00", "+0.000E+00", "+1.0000E+00", "+1.4142E+00", "+1.4142E+00",
      "+0.0000E+00", "+50.000E+00", "+50.000E+00", zero, zero, "0", zero, zero, zero, zero, zero, zero,
      "150.00E+00", "200.00E-03", "1100"}},
    {"pt_and_ct_scale_the_readings",
     {{"volts", "100"}, {"amps", "1"}, {"phase", "0"}, {"pt", "10"}, {"ct", "2"}},
     {"+1.0000E+03", "+1.4142E+03", "-1.4142E+03", "+2.0000E+00", "+2.8284E+00", "-2.8284E+00", "+2.0000E+03",
      "+4.0000E+03", "+0.0000E+03", "+2.0000E+03", "+0.0000E+03", "+1.0000E+00", "+1.4142E+00", "+1.4142E+00",
      "+0.0000E+00", "+50.000E+00", "+50.000E+00", zero, zero, "0", zero, zero, zero, zero, zero, zero,
      "150.00E+00", "1.0000E+00", "0000"}},
    {"crest_factor_six_ranges",
     {{"cf", "6"}, {"volts", "100"}, {"amps", "8"}, {"phase", "-90"}, {"freq", "60"}},
     {"+100.00E+00", "+141.42E+00", "-141.42E+00", "+8.000E+00", "+11.314E+00", "-11.314E+00", "+0.0000E+03",
      "+0.8000E+03", "-0.8000E+03", "+0.8000E+03", "-0.8000E+03", "+0.0000E+00", "+1.4142E+00", "+1.4142E+00",
      "-90.000E+00", "+60.000E+00", "+60.000E+00", zero, zero, "0", zero, zero, zero, zero, zero, zero,
      "150.00E+00", "10.0000E+00", "0000"}},
    {"harmonics_iec_in_percent_of_the_fundamental",
     {{"volts", "100"}, {"amps", "1"}, {"phase", "0"}, {"vh3", "30"}, {"vh5", "40"}, {"ih3", "0"}},
     {"+100.00E+00", "+139.14E+00", "-139.14E+00", "+1.0000E+00", "+1.4142E+00", "-1.4142E+00", "+89.44E+00",
      "+196.77E+00", "+0.00E+00", "+100.00E+00", "+44.72E+00", "+0.8944E+00", "+1.3914E+00", "+1.4142E+00",
      "+0.0000E+00", "+50.000E+00", "+50.000E+00", "+50.000E+00", zero, "0", zero, zero, zero, zero, zero, zero,
      "150.00E+00", "1.0000E+00", "0000"}},
};

// Googletest finds this by argument-dependent lookup, so a failing parameter prints as its name
// instead of its bytes.
void PrintTo(const ReadingCase &c, std::ostream *out) { *out << c.name; }

class NumericReading : public ::testing::TestWithParam<ReadingCase> {};

// Compares the 29 fields one by one so a failure names the function. The last field, the warning,
// must also match what :RECALL:WARN? returns.
TEST_P(NumericReading, EveryFunctionOfAKnownSourceWithoutNoise)
{
    Instrument meter = meterWith(GetParam().settings);
    const std::string reply = ask(meter, ":NUMERIC:VALUE?");
    ASSERT_GE(reply.size(), 2u);
    EXPECT_EQ(reply.substr(reply.size() - 2), "\r\n");
    const auto fields = splitFields(reply.substr(0, reply.size() - 2));
    ASSERT_EQ(fields.size(), 29u) << reply;
    for (std::size_t f = 0; f < fields.size(); ++f)
        EXPECT_EQ(fields[f], GetParam().fields[f]) << "function " << f;
    const std::string warning = GetParam().fields[28];
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), warning + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Sources, NumericReading, ::testing::ValuesIn(readingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(NumericReading, OneFieldPerItemInItemOrder)
{
    Instrument meter = meterWith({{"volts", "230"}, {"amps", "1.5"}, {"phase", "60"}});
    // Setting commands give no reply, so the optional stays empty. The reply then follows item
    // order rather than function-code order: WARN, P, U.
    for (const char *line : {":NUMERIC:NUMBER 3", ":NUMERIC:ITEM1 WARN", ":NUMERIC:ITEM2 P", ":NUMERIC:ITEM3 U"})
        ASSERT_FALSE(meter.execute(line));
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), "0000,+172.50E+00,+230.00E+00\r\n");
    // Counts from 1 up to 35, past the 29 functions, each give exactly that many fields. The CR LF
    // on the last field does not change the count.
    for (int n : {1, 8, 18, 35}) {
        meter.execute(":NUMERIC:NUMBER " + std::to_string(n));
        const std::string reply = ask(meter, ":NUMERIC:VALUE?");
        EXPECT_EQ(splitFields(reply).size(), static_cast<std::size_t>(n)) << reply;
    }
}

TEST(NumericReading, AutoRangePicksTheSmallestRangeThatHoldsRmsAndPeak)
{
    struct Case {
        const char *volts;
        const char *vdc;
        const char *crestFactor;
        const char *range;
    };
    // Traced: 14 V sits on 15 V and 16 V moves to 30 V. 10 V AC over 20 V DC is √(10² + 20²) ≈
    // 22.4 V rms and lands on 30 V. 700 V stays on the top range, 600 V. At crest factor 6 a 7.5 V
    // range exists, so 7 V fits it but 8 V needs 15 V.
    const Case cases[] = {
        {"14", "0", "3", "15.000E+00"},   {"16", "0", "3", "30.000E+00"},   {"149", "0", "3", "150.00E+00"},
        {"0", "44", "3", "60.000E+00"},   {"10", "20", "3", "30.000E+00"},  {"700", "0", "3", "600.00E+00"},
        {"7", "0", "6", "7.5000E+00"},    {"8", "0", "6", "15.000E+00"},    {"100", "0", "6", "150.00E+00"},
    };
    for (const Case &c : cases) {
        Instrument meter = meterWith({{"volts", c.volts}, {"vdc", c.vdc}, {"cf", c.crestFactor}, {"mode", "ACDC"}});
        meter.execute(":NUMERIC:NUMBER 1");
        meter.execute(":NUMERIC:ITEM1 URAN");
        EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), std::string(c.range) + "\r\n") << c.volts << " V, " << c.vdc << " V DC";
    }
    // With range skipping only the enabled ranges take part.
    Instrument skipping = meterWith({{"volts", "14"}, {"skip", "1"}, {"vranges", "2"}});
    skipping.execute(":NUMERIC:NUMBER 1");
    skipping.execute(":NUMERIC:ITEM1 URAN");
    EXPECT_EQ(ask(skipping, ":NUMERIC:VALUE?"), "60.000E+00\r\n");
}

TEST(NumericReading, NoiseMovesReadingsRepeatablyBySeed)
{
    // Each call builds a fresh default meter, so the seed alone decides the five readings.
    const auto readings = [](const char *seed, const char *noise) {
        Instrument meter;
        EXPECT_EQ(meter.applySetting("seed", seed), std::nullopt);
        EXPECT_EQ(meter.applySetting("noise", noise), std::nullopt);
        std::vector<std::string> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(ask(meter, ":NUMERIC:VALUE?"));
        return out;
    };
    const auto first = readings("1", "0.05"), again = readings("1", "0.05"), other = readings("2", "0.05");
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Consecutive readings of one meter differ too, while with noise 0 the first and fifth
    // readings match exactly.
    EXPECT_NE(first[0], first[1]);
    const auto quiet = readings("1", "0");
    EXPECT_EQ(quiet[0], quiet[4]);
    // The noise stays small: Urms of 230 V within 0.05 %.
    for (const auto &reply : first)
        EXPECT_NEAR(std::stod(splitFields(reply)[0]), 230.0, 230 * 0.0005 + 0.01) << reply;
}

// Uses the default meter, whose noise makes successive readings differ. So two readings under HOLD
// ON match, and the first one after HOLD OFF differs from the held value.
TEST(NumericReading, HoldFreezesTheReadings)
{
    Instrument meter;
    meter.execute(":HOLD ON");
    const std::string held = ask(meter, ":NUMERIC:VALUE?");
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), held);
    meter.execute(":HOLD OFF");
    EXPECT_NE(ask(meter, ":NUMERIC:VALUE?"), held);
}

TEST(Harmonics, TwentySixValuesWithMarkersRelativeToTheStandard)
{
    // IEC values are percent of the fundamental, so order 1 prints 100.00 and vh3 3 prints 3.0000
    // as the third field. Current orders start at field 13, so ih5 is field 17 and ih13, the last,
    // carries the A_E marker.
    Instrument meter = meterWith({{"vh3", "3"}, {"ih5", "50"}, {"ih13", "10"}});
    const std::string iec = ask(meter, ":RECALL:THD:ALL?");
    EXPECT_EQ(iec, "V_S100.00,0.0000,3.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000V_E,"
                   "A_S100.00,0.0000,0.0000,0.0000,50.000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,10.000A_E\r\n");
    EXPECT_EQ(std::count(iec.begin(), iec.end(), ','), 25);

    ASSERT_EQ(meter.applySetting("thd", "CSA"), std::nullopt);
    // Under CSA the same figures are percent of the total rms. √(1 + 0.03²) = 1.00045 turns 100
    // into 99.955 and 3 into 2.9987, and the current's √(1 + 0.5² + 0.1²) = 1.1225 turns 100 into
    // 89.087.
    const auto csa = splitFields(ask(meter, ":RECALL:THD:ALL?"));
    ASSERT_EQ(csa.size(), 26u);
    EXPECT_EQ(csa[0], "V_S99.955");
    EXPECT_EQ(csa[2], "2.9987");
    EXPECT_EQ(csa[13], "A_S89.087");

    ASSERT_EQ(meter.applySetting("thd", "OFF"), std::nullopt);
    // With THD off every value reads ERROR, but the markers and the field count remain. The last
    // field keeps the reply's CR LF because the whole reply was split.
    const auto off = splitFields(ask(meter, ":RECALL:THD:ALL?"));
    ASSERT_EQ(off.size(), 26u);
    EXPECT_EQ(off[0], "V_SERROR");
    EXPECT_EQ(off[12], "ERRORV_E");
    EXPECT_EQ(off[25], "ERRORA_E\r\n");
}

// The sample words of a waveform reply, decoded as the application decodes them: 16-bit words
// high byte first at offsets 3, 5, ... of each 968-byte half, or four hexadecimal digits at
// offsets 3, 7, ... of each 1930-character half.
std::vector<long> samplesOf(const std::string &half, bool hex)
{
    std::vector<long> samples;
    // Skips the three leading characters and stops before the last three. A 968-byte half gives
    // (963 − 3)/2 + 1 = 481 words, and a 1930-character half gives (1923 − 3)/4 + 1 = 481.
    for (std::size_t at = 3; at + (hex ? 4 : 2) <= half.size() - 3; at += hex ? 4 : 2) {
        if (hex)
            samples.push_back(std::stol(half.substr(at, 4), nullptr, 16));
        else
            samples.push_back(static_cast<unsigned char>(half[at]) * 256L + static_cast<unsigned char>(half[at + 1]));
    }
    return samples;
}

TEST(Waveform, BlockLengthsPerLinkAndTheSameSamplesInBothForms)
{
    struct Case {
        const char *query;
        const char *link;
        std::size_t length;
    };
    // A raw half is 968 bytes and a hexadecimal half 1930, and each reply ends in CR LF. So one
    // half is 970 or 1932 bytes, and both halves are 1938 or 3862.
    const Case cases[] = {
        {":RECALL:PROCESSOR:AD:ALL?", "serial", 1938},   {":RECALL:PROCESSOR:AD:VOLTAGE?", "serial", 970},
        {":RECALL:PROCESSOR:AD:VOLTAGE?", "tcp", 970},   {":RECALL:PROCESSOR:AD:CURRENT?", "tcp", 970},
        {":RECALL:PROCESSOR:AD:VOLTAGE?", "gpib", 1932}, {":RECALL:PROCESSOR:AD:CURRENT?", "gpib", 1932},
        {":RECALL:PROCESSOR:AD:ALL?", "gpib", 3862},
    };
    for (const Case &c : cases) {
        Instrument meter;
        ASSERT_EQ(meter.applySetting("header", "1"), std::nullopt); // never on a block
        const auto reply = meter.execute(c.query, c.link);
        ASSERT_TRUE(reply) << c.query;
        EXPECT_TRUE(reply->binary);
        EXPECT_EQ(reply->bytes.size(), c.length) << c.query << " on " << c.link;
        EXPECT_EQ(reply->bytes.substr(reply->bytes.size() - 2), "\r\n");
        // The first byte names the wave: A for a current query, V otherwise, including an ALL
        // reply, which starts with its voltage half.
        EXPECT_EQ(reply->bytes[0], std::string_view(c.query).find("CURRENT") == std::string_view::npos ? 'V' : 'A');
    }
    Instrument binary, hex;
    const std::string all = ask(binary, ":RECALL:PROCESSOR:AD:ALL?", "tcp");
    const std::string text = ask(hex, ":RECALL:PROCESSOR:AD:ALL?", "gpib");
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEFVAS_E\r\n"), std::string::npos);
    // Both forms of an ALL reply carry the same words, voltage half first and current half second.
    EXPECT_EQ(samplesOf(all.substr(0, 968), false), samplesOf(text.substr(0, 1930), true));
    EXPECT_EQ(samplesOf(all.substr(968, 968), false), samplesOf(text.substr(1930, 1930), true));
    EXPECT_EQ(samplesOf(all.substr(0, 968), false).size(), 481u);
}

TEST(Waveform, SamplesDecodeWithTheCalibrationRecordToTheSource)
{
    // 0.3 A on the 500 mA range and 100 V on the 150 V range, current lagging by 45 degrees and
    // with a fifth harmonic.
    Instrument meter = meterWith({{"volts", "100"}, {"amps", "0.3"}, {"phase", "45"}, {"ih5", "20"}, {"vdc", "5"},
                                  {"mode", "ACDC"}});
    // The record's 54 fields are read here as 18 groups of positive gain, negative gain and zero
    // count.
    const auto cal = splitFields(ask(meter, ":CAL:RECORD?").substr(0, ask(meter, ":CAL:RECORD?").size() - 2));
    ASSERT_EQ(cal.size(), 54u);
    const std::string all = ask(meter, ":RECALL:PROCESSOR:AD:ALL?", "serial");
    ASSERT_EQ(all.size(), 1938u);
    struct Half {
        std::size_t offset;
        std::size_t group;   // calibration group of the range in use
        double perCount;     // range value (V or mA) x 3 x 1.414 / 32768
        double scale;        // from decoded units to V or A
    };
    // Voltage uses group 3 on the 150 V range, about 0.0194 V per count. Current uses group 12 on
    // the 500 mA range, about 6.47e-5 A per count once the mA factor is applied.
    const Half halves[] = {{0, 3, 150 * 3 * 1.414 / 32768, 1.0}, {968, 6 + 6, 500 * 3 * 1.414 / 32768 * 0.001, 1.0}};
    // 0.3 A is the total rms of a fundamental plus a 20 % fifth. So the fundamental is 0.3/√1.04 ≈
    // 0.2942 A and the fifth ≈ 0.0588 A.
    const double fundamentalI = 0.3 / std::sqrt(1.04), fifthI = fundamentalI * 0.2;
    for (const Half &h : halves) {
        const double gainPos = std::stod(cal[3 * h.group]), gainNeg = std::stod(cal[3 * h.group + 1]);
        const long zero = std::stol(cal[3 * h.group + 2]);
        const auto samples = samplesOf(all.substr(h.offset, 968), false);
        ASSERT_EQ(samples.size(), 481u);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            const long s = samples[k];
            // A sample above the zero count uses the positive gain; one at or below it uses the
            // negative gain.
            const double decoded = (s - zero) * (s > zero ? gainPos : gainNeg) * h.perCount * h.scale;
            // 480 samples make one period, and sample 480 repeats sample 0.
            const double theta = 2 * std::numbers::pi * static_cast<double>(k) / 480.0;
            // The current lags by 45°, and its fifth is shifted by the same time, which is 5 × 45°
            // in its own angle. The voltage adds its 5 V DC offset. One count is the allowed
            // error.
            const double expected = h.offset == 0
                ? 5 + 100 * std::numbers::sqrt2 * std::sin(theta)
                : std::numbers::sqrt2
                    * (fundamentalI * std::sin(theta - std::numbers::pi / 4) + fifthI * std::sin(5 * (theta - std::numbers::pi / 4)));
            EXPECT_NEAR(decoded, expected, h.perCount * h.scale) << "half " << h.offset << " sample " << k;
        }
    }
}

// RMS of order n of one period of samples (the first 480 of the 481; the last repeats the first)
// and its phase in degrees, by a discrete Fourier transform.
std::pair<double, double> orderOf(const std::vector<long> &samples, int n)
{
    // The 481st sample closes the period, so 480 are summed. For A sin(θ + φ), the sine sum is
    // A·N/2·cos φ and the cosine sum A·N/2·sin φ. So hypot × 2/N gives A, dividing by √2 gives the
    // rms, and atan2 gives φ. A constant offset such as the zero count sums to nothing for n ≥ 1.
    const std::size_t count = samples.size() - 1;
    double re = 0, im = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const double theta = 2 * std::numbers::pi * n * static_cast<double>(k) / static_cast<double>(count);
        re += static_cast<double>(samples[k]) * std::sin(theta);
        im += static_cast<double>(samples[k]) * std::cos(theta);
    }
    return {std::hypot(re, im) * 2 / static_cast<double>(count) / std::numbers::sqrt2,
            std::atan2(im, re) * 180 / std::numbers::pi};
}

TEST(Harmonics, EveryChosenOrderReachesTheReplyAndTheWaveform)
{
    // Order n of the voltage at n percent, of the current at 2n percent, current lagging 20 degrees.
    std::vector<std::pair<std::string, std::string>> settings{{"volts", "100"}, {"amps", "0.3"}, {"phase", "20"}};
    // Sets orders 2 to 13 at n % and 2n % of the fundamental, which fills all 13 orders of each
    // wave.
    for (int n = 2; n <= 13; ++n) {
        settings.emplace_back("vh" + std::to_string(n), std::to_string(n));
        settings.emplace_back("ih" + std::to_string(n), std::to_string(2 * n));
    }
    Instrument meter = meterWith(settings);
    const std::string reply = ask(meter, ":RECALL:THD:ALL?");
    ASSERT_GE(reply.size(), 2u);
    const auto fields = splitFields(reply.substr(0, reply.size() - 2));
    ASSERT_EQ(fields.size(), 26u) << reply;
    // Over tcp the words are raw, so both halves decode without hex.
    const std::string all = ask(meter, ":RECALL:PROCESSOR:AD:ALL?", "tcp");
    ASSERT_EQ(all.size(), 1938u);
    const auto volt = samplesOf(all.substr(0, 968), false), current = samplesOf(all.substr(968, 968), false);
    const double voltFundamental = orderOf(volt, 1).first, currentFundamental = orderOf(current, 1).first;
    for (int n = 1; n <= 13; ++n) {
        const double v = n == 1 ? 100 : n, i = n == 1 ? 100 : 2 * n;
        // Voltage order n is field n − 1 and current order n is field n + 12. Order 1 carries the
        // three-character start marker and order 13 the end marker, and both are cut before
        // parsing.
        std::string vField = fields[static_cast<std::size_t>(n - 1)], iField = fields[static_cast<std::size_t>(n + 12)];
        if (n == 1)
            vField = vField.substr(3), iField = iField.substr(3);
        if (n == 13)
            vField.resize(vField.size() - 3), iField.resize(iField.size() - 3);
        EXPECT_DOUBLE_EQ(std::stod(vField), v) << "voltage order " << n;
        EXPECT_DOUBLE_EQ(std::stod(iField), i) << "current order " << n;
        // A single per-count scale cancels in the ratio to the fundamental, so raw counts suffice.
        EXPECT_NEAR(orderOf(volt, n).first / voltFundamental * 100, v, 0.05) << "voltage wave order " << n;
        EXPECT_NEAR(orderOf(current, n).first / currentFundamental * 100, i, 0.05) << "current wave order " << n;
        // Order n of the current lags order n of the voltage by n times the angle.
        const double lag = std::remainder(orderOf(volt, n).second - orderOf(current, n).second - 20.0 * n, 360.0);
        // remainder wraps into −180 to 180 degrees. For example, a measured −100° at order 13
        // minus the expected 260° gives −360°, which wraps to 0.
        EXPECT_NEAR(lag, 0, 0.2) << "order " << n;
    }
}

// 172.5 W and 1.5 A, every integrator reading in the numeric list.
Instrument integratingMeter()
{
    Instrument meter = meterWith({{"volts", "230"}, {"amps", "1.5"}, {"phase", "60"}});
    // Seven items: TIME followed by the six energy and charge totals.
    meter.execute(":NUMERIC:NUMBER 7");
    const char *codes[] = {"TIME", "WH", "WHP", "WHM", "AH", "AHP", "AHM"};
    for (int k = 0; k < 7; ++k)
        meter.execute(":NUMERIC:ITEM" + std::to_string(k + 1) + " " + codes[k]);
    return meter;
}

// The reply before any run: time prints as a bare 0 and each total as the usual zero.
const std::string integratorZero = "0," + zero + "," + zero + "," + zero + "," + zero + "," + zero + "," + zero + "\r\n";

TEST(Integrator, AccumulatesInSimulatedTimeOnlyWhileRunning)
{
    Instrument meter = integratingMeter();
    meter.advanceClock(100);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), integratorZero);
    meter.execute(":INTEGRATE:START");
    // advanceClock takes the simulated time to move to, not a step. Started at 100 and read at
    // 7300, the run covers 7200 s: 172.5 W × 2 h = 345 Wh and 1.5 A × 2 h = 3 Ah. With positive
    // power WP- stays zero.
    meter.advanceClock(100 + 7200);
    const std::string twoHours = "7200,+345.00E+00,+345.00E+00,+0.0000E+00,+3.0000E+00,+3.0000E+00,+0.0000E+00\r\n";
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), twoHours);
    meter.execute(":INTEGRATE:STOP");
    meter.advanceClock(9000);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), twoHours);
    // Resumed, it adds to what it had.
    meter.execute(":INTEGRATE:START");
    // Running from 9000 to 10800 adds 1800 s: 345 + 86.25 = 431.25 Wh and 3 + 0.75 = 3.75 Ah.
    meter.advanceClock(9000 + 1800);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"),
              "9000,+431.25E+00,+431.25E+00,+0.0000E+00,+3.7500E+00,+3.7500E+00,+0.0000E+00\r\n");
    meter.execute(":INTEGRATE:RESET");
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), integratorZero);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "RESET\r\n");
}

TEST(Integrator, TimedRunEndsAtItsSetTimeAndWaitsForAReset)
{
    Instrument meter = integratingMeter();
    meter.execute(":INTEGRATE:MODE STAN");
    // TIMER 0,30,0 sets 30 minutes, as the 1800 s reading below shows.
    meter.execute(":INTEGRATE:TIMER 0,30,0");
    meter.execute(":INTEGRATE:START");
    meter.advanceClock(1000);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "RUNNING\r\n");
    // By 3600 s the run has passed 1800 s. It stopped there with 172.5 × 0.5 = 86.25 Wh and 0.75
    // Ah, and reports TIMEOUT.
    meter.advanceClock(3600);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "TIMEOUT\r\n");
    const std::string halfHour = "1800,+86.250E+00,+86.250E+00,+0.0000E+00,+750.00E-03,+750.00E-03,+0.0000E+00\r\n";
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), halfHour);
    // Neither a start nor more time moves a finished run.
    meter.execute(":INTEGRATE:START");
    meter.advanceClock(7200);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "TIMEOUT\r\n");
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?"), halfHour);
    meter.execute(":INTEGRATE:RESET");
    meter.execute(":INTEGRATE:START");
    // Restarted at 7200 and read at 7800, the run has 600 s, so 172.5/6 = 28.75 Wh.
    meter.advanceClock(7200 + 600);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "RUNNING\r\n");
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?").substr(0, 15), "600,+28.750E+00");
    // In manual mode the set time does not count.
    meter.execute(":INTEGRATE:MODE MANU");
    // The run is now 3600 s long, twice the set time, yet still running.
    meter.advanceClock(7200 + 3600);
    EXPECT_EQ(ask(meter, ":INTEGRATE:STATE?"), "RUNNING\r\n");
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?").substr(0, 5), "3600,");
}

TEST(Integrator, TimeScaleRunsSimulatedSecondsPerRealSecond)
{
    Instrument meter = integratingMeter();
    ASSERT_EQ(meter.applySetting("integ-scale", "3600"), std::nullopt);
    meter.execute(":INTEGRATE:START");
    // advanceRealClock also takes the time to move to: 0.5 real seconds × 3600 = 1800 simulated
    // seconds, so 86.25 Wh.
    meter.advanceRealClock(0.5);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?").substr(0, 16), "1800,+86.250E+00");
    // A new scale counts from the moment it is set; 0 stands time still.
    ASSERT_EQ(meter.applySetting("integ-scale", "0"), std::nullopt);
    meter.advanceRealClock(10);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?").substr(0, 5), "1800,");
    ASSERT_EQ(meter.applySetting("integ-scale", "60"), std::nullopt);
    // Scale 60 was set at real time 10, so moving to 40 adds 30 × 60 = 1800 s. Added to the 1800 s
    // held through the scale-0 stretch, that makes 3600 s and 172.5 Wh.
    meter.advanceRealClock(40);
    EXPECT_EQ(ask(meter, ":NUMERIC:VALUE?").substr(0, 16), "3600,+172.50E+00");
}

TEST(Integrator, NegativePowerCountsAsReturnedEnergy)
{
    Integrator integ;
    integ.start();
    // Here advance takes a length of time in seconds together with the power and current over it.
    // value takes the function code from the ReadingCase list, where 20 is WP.
    integ.advance(3600, 100, 1, 0);
    integ.advance(1800, -50, -2, 0);
    // 100 W for an hour is 100 Wh and −50 W for half an hour is −25 Wh. WP+ and WP- keep these
    // apart and WP is their sum. Likewise 1 Ah and −1 Ah cancel in q.
    EXPECT_DOUBLE_EQ(integ.value(20), 75);   // WP
    EXPECT_DOUBLE_EQ(integ.value(21), 100);  // WP+
    EXPECT_DOUBLE_EQ(integ.value(22), -25);  // WP-
    EXPECT_DOUBLE_EQ(integ.value(23), 0);    // q
    EXPECT_DOUBLE_EQ(integ.value(25), -1);   // q-
    EXPECT_DOUBLE_EQ(integ.elapsed(), 5400);
}

TEST(Settings, RefuseValuesOutsideTheirRange)
{
    // vh1 is refused as well as vh14, and cf 4 is refused although 3 and 6 are accepted in other
    // tests.
    const std::pair<const char *, const char *> wrong[] = {
        {"volts", "-1"},       {"volts", "abc"},     {"amps", "1e9"},     {"freq", "0"},      {"phase", "400"},
        {"vh1", "5"},          {"vh14", "5"},        {"vh3", "101"},      {"ih3", "-1"},      {"noise", "11"},
        {"seed", "1.5"},       {"mode", "AC+DC"},    {"cf", "4"},         {"vrange", "6"},    {"irange", "-1"},
        {"vrange", "1.5"},     {"sync", "X"},        {"avg", "3"},        {"thd", "FUND"},    {"pt", "0.5"},
        {"ct", "10000"},       {"vranges", "6"},     {"iranges", "a,b"},  {"integ-time", "a"}, {"integ-mode", "auto"},
        {"integ-func", "VOLT"}, {"hold", "2"},       {"vdc", ""},            {"integ-scale", "-1"},
    };
    for (const auto &[key, value] : wrong) {
        // A fresh meter per case keeps one refusal from affecting the next, and the reason must
        // name the refused key.
        Instrument meter;
        const auto why = meter.applySetting(key, value);
        ASSERT_TRUE(why) << key << "=" << value;
        EXPECT_NE(why->find(key), std::string::npos) << *why;
    }
}

} // namespace
