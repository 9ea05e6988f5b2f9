#include "measure/harmonics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zem::ScaleKind;

// A harmonics line with the given orders (missing ones "0.0000") and markers.
std::string HarmonicsLine(const std::vector<std::string> &volt, const std::vector<std::string> &current,
                          const char *voltEnd = "V_E", const char *currentStart = "A_S")
{
    auto half = [](const std::vector<std::string> &orders, std::string start, const std::string &end) {
        std::string text = start;
        for (std::size_t n = 0; n < 13; ++n)
            text += (n > 0 ? "," : "") + (n < orders.size() ? orders[n] : std::string("0.0000"));
        return text + end;
    };
    return half(volt, "V_S", voltEnd) + "," + half(current, currentStart, "A_E");
}

TEST(HarmonicsReply, TakesBothHalvesWithoutTheirMarkers)
{
    std::vector<std::string> volt(13, "0.0000"), current(13, "0.0000");
    volt[0] = "100.00";
    volt[12] = "0.0125";
    current[0] = "99.000";
    current[12] = "ERROR";
    const auto fields = zem::ParseHarmonicsReply(HarmonicsLine(volt, current));
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->volt[0], "100.00");
    EXPECT_EQ(fields->volt[1], "0.0000");
    EXPECT_EQ(fields->volt[12], "0.0125");
    EXPECT_EQ(fields->current[0], "99.000");
    EXPECT_EQ(fields->current[12], "ERROR");
}

TEST(HarmonicsReply, RejectsAWrongMarkerOrCommaCount)
{
    const std::string good = HarmonicsLine({"100.00"}, {"100.00"});
    ASSERT_TRUE(zem::ParseHarmonicsReply(good));
    const std::string cases[] = {
        HarmonicsLine({"100.00"}, {"100.00"}, "V_X"),                     // the voltage half ends with other letters
        HarmonicsLine({"100.00"}, {"100.00"}, "V_E", "V_S"),              // the current half starts as a voltage half
        "X" + good.substr(1),                                             // no voltage start marker
        good.substr(0, good.size() - 1),                                  // "A_" at the end
        good + ",",                                                       // 26 commas
        good.substr(0, good.find(',')) + good.substr(good.find(',') + 1), // 24 commas
        "",
        "V_SV_E,A_SA_E",
    };
    for (const std::string &line : cases)
        EXPECT_FALSE(zem::ParseHarmonicsReply(line)) << line;
}

TEST(ScaleValueText, PrefixesByPowersOfAThousand)
{
    struct Case {
        ScaleKind kind;
        double value;
        const char *text;
    } const cases[] = {
        {ScaleKind::Current, 1500, "1.5000 "},   {ScaleKind::Volt, 2500, "2.5000 k"},
        {ScaleKind::Volt, 230, "230.00 "},       {ScaleKind::Current, 400, "400.00 m"},
        {ScaleKind::Current, 2.5e6, "2.5000 k"}, {ScaleKind::Volt, -2500, "-2.5000 k"},
        {ScaleKind::Volt, 1e15, "1.0000 "},      {ScaleKind::Current, 1e15, "1.0000 T"},
        {ScaleKind::Volt, 999.994, "999.99 "},   {ScaleKind::Volt, 12.5e9, "12.500 G"},
        {ScaleKind::Volt, 2e18, "2.00000E+18 "}, // beyond the prefixes: unchanged
        {ScaleKind::NoTrans, 0, "0.0000"},       {ScaleKind::NoTrans, -5.5, "-5.5000"},
        {ScaleKind::NoTrans, 9.99994, "9.9999"}, {ScaleKind::NoTrans, 10, "10.000"},
        {ScaleKind::NoTrans, -10, "-10.000"},    {ScaleKind::NoTrans, 99.99, "99.990"},
        {ScaleKind::NoTrans, 100, "100.00"},     {ScaleKind::NoTrans, 12345.67, "12345.7"},
        {ScaleKind::NoTrans, 2500, "2500.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::ScaleValueText(c.kind, c.value), c.text) << c.value;
}

struct Row {
    int order;
    const char *voltage, *voltShare, *current, *currentShare;
};

void ExpectRows(const zem::HarmonicsTable &table, std::initializer_list<Row> rows)
{
    for (const Row &r : rows) {
        const zem::HarmonicsRow &row = table.orders[static_cast<std::size_t>(r.order - 1)];
        EXPECT_EQ(row.voltage, r.voltage) << "order " << r.order;
        EXPECT_EQ(row.voltShare, r.voltShare) << "order " << r.order;
        EXPECT_EQ(row.current, r.current) << "order " << r.order;
        EXPECT_EQ(row.currentShare, r.currentShare) << "order " << r.order;
    }
}

TEST(ComputeHarmonics, AmplitudesInTheUnitsOfTheReadings)
{
    const auto fields =
        zem::ParseHarmonicsReply(HarmonicsLine({"100.00", "0.0000", "3.0000"}, {"100.00", "0", "10.000"}));
    ASSERT_TRUE(fields);

    // Volts and milliamperes: the current keeps the reading's "m".
    zem::HarmonicsTable t = zem::ComputeHarmonics(*fields, "230.00 V", "500.00 mA");
    EXPECT_EQ(t.totalVoltage, "230.00 ");
    EXPECT_EQ(t.totalCurrent, "500.00 m");
    ExpectRows(t, {{1, "229.90", "99.955", "497.52 m", "99.504"},
                   {2, "0.0000", "0.000", "0.0000 m", "0.000"},
                   {3, "6.8969", "2.999", "49.752 m", "9.950"},
                   {13, "0.0000", "0.000", "0.0000 m", "0.000"}});
    EXPECT_NEAR(t.voltBars[0], 229.8966, 1e-4);
    EXPECT_NEAR(t.currentBars[2], 49.7519, 1e-4);

    // The meter's signed readings, kilovolts and amperes: the voltage amplitudes carry " k", the
    // currents are in amperes without a prefix while their total is written in milliampere.
    t = zem::ComputeHarmonics(*fields, "+1.2345 kV", "+1.5000 A");
    EXPECT_EQ(t.totalVoltage, "1.2345 k");
    EXPECT_EQ(t.totalCurrent, "1.5000 ");
    ExpectRows(t, {{1, "1.2339 k", "99.955", "1.4926", "99.504"}, {3, "0.0370 k", "2.999", "0.1493", "9.950"}});
    EXPECT_NEAR(t.voltBars[0], 1.2339, 1e-4);
    EXPECT_NEAR(t.currentBars[0], 1.4926, 1e-4);
}

// Every prefix the decoder writes, on both readings: the order-1 amplitude (the whole reading, with
// one order only) is shown in the reading's own unit, its bars stand in it and the axes name it.
TEST(ComputeHarmonics, EveryPrefixTheDecoderWritesKeepsItsUnit)
{
    const auto fields = zem::ParseHarmonicsReply(HarmonicsLine({"100.00"}, {"100.00"}));
    ASSERT_TRUE(fields);
    struct Case {
        const char *reading; // "300.00" followed by the unit
        const char *row;     // order 1 as the table shows it
        const char *unit;    // the bars' axis unit
    };
    const Case volts[] = {
        {"300.00 pV", "300.00 p", "pV"}, {"300.00 nV", "300.00 n", "nV"}, {"300.00 uV", "300.00 u", "uV"},
        {"300.00 mV", "300.00 m", "mV"}, {"300.00 V", "300.00", "V"},     {"300.00 kV", "300.00 k", "kV"},
        {"300.00 MV", "300.00 M", "MV"},
    };
    for (const Case &c : volts) {
        const zem::HarmonicsTable t = zem::ComputeHarmonics(*fields, c.reading, "1.0000 A");
        EXPECT_EQ(t.orders[0].voltage, c.row) << c.reading;
        EXPECT_DOUBLE_EQ(t.voltBars[0], 300.0) << c.reading;
        EXPECT_EQ(t.voltUnit, c.unit) << c.reading;
    }
    const Case amperes[] = {
        {"300.00 pA", "300.00 p", "pA"}, {"300.00 nA", "300.00 n", "nA"}, {"300.00 uA", "300.00 u", "uA"},
        {"300.00 mA", "300.00 m", "mA"}, {"300.00 A", "300.00", "A"},     {"300.00 kA", "300.00 k", "kA"},
        {"300.00 MA", "300.00 M", "MA"},
    };
    for (const Case &c : amperes) {
        const zem::HarmonicsTable t = zem::ComputeHarmonics(*fields, "230.00 V", c.reading);
        EXPECT_EQ(t.orders[0].current, c.row) << c.reading;
        EXPECT_DOUBLE_EQ(t.currentBars[0], 300.0) << c.reading;
        EXPECT_EQ(t.currentUnit, c.unit) << c.reading;
    }
    // The totals stay in the bands of their columns: a standby current of 300 uA is 0.3 mA.
    EXPECT_EQ(zem::ComputeHarmonics(*fields, "500.00 mV", "300.00 uA").totalCurrent, "0.3000 m");
    EXPECT_EQ(zem::ComputeHarmonics(*fields, "500.00 mV", "300.00 uA").totalVoltage, "0.5000 ");
}

TEST(ComputeHarmonics, NoNumberGivesZeros)
{
    const auto numbers = zem::ParseHarmonicsReply(HarmonicsLine({"100.00", "3.0000"}, {"100.00", "2.0000"}));
    const auto errors = zem::ParseHarmonicsReply(
        HarmonicsLine(std::vector<std::string>(13, "ERROR"), {"100.00", "-2.0000", "1.2.3", "error"}));
    ASSERT_TRUE(numbers && errors);
    struct Case {
        const zem::HarmonicsFields &fields;
        const char *vrms, *irms;
    } const cases[] = {
        {*numbers, "Error V", "Error A"}, // readings the meter could not take
        {*numbers, "", ""},
        {*numbers, "-230.00 V", " A"},
        {*errors, "230.00 V", "2.0000 A"}, // harmonics off: every voltage order is "ERROR"
    };
    for (const Case &c : cases) {
        const zem::HarmonicsTable t = zem::ComputeHarmonics(c.fields, c.vrms, c.irms);
        EXPECT_EQ(t.totalVoltage, "0.0000 ") << c.vrms;
        EXPECT_EQ(t.orders[0].voltage, "0.0000") << c.vrms;
        EXPECT_EQ(t.orders[0].voltShare, "0.000") << c.vrms;
        EXPECT_EQ(t.voltBars[0], 0.0) << c.vrms;
    }
    // Only the numbers among the current orders count: order 1 is all of it.
    const zem::HarmonicsTable t = zem::ComputeHarmonics(*errors, "230.00 V", "2.0000 A");
    ExpectRows(t, {{1, "0.0000", "0.000", "2.0000", "100.000"}, {2, "0.0000", "0.000", "0.0000", "0.000"}});
}

} // namespace
