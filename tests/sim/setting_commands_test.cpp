// The meter's setting commands as the application uses them: every setting line followed by its
// query, whose single reply the application compares with a fixed text; ranges in the spellings
// of each crest factor; range skipping and the auto ranging that obeys it.

#include "instrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zem::sim;

namespace {

// Drives an Instrument object directly, with no process or link. execute takes one command line
// and returns an optional reply whose bytes end in CR LF, while applySetting changes the simulated
// source and returns nothing on success. Setting lines must give no reply and leave the error
// queue empty. Refused lines must queue one illegal parameter error and leave the setting
// unchanged. Range replies are a mantissa with an exponent, mapped back to the spellings the
// application sends for crest factor 3 or 6, and the range skipping tests check which ranges stay
// enabled and that auto ranging picks only from those.
const std::string noError = "No Error\r\n";
const std::string illegal = "-224,\"Illegal parameter value\"\r\n";

// The reply text without CR LF; empty when there was none.
std::string ask(Instrument &meter, const std::string &line)
{
    const auto reply = meter.execute(line);
    if (!reply)
        return {};
    // The substr strips the last two characters, so a query answered with nothing and one answered
    // with bare CR LF both give an empty string.
    EXPECT_TRUE(reply->bytes.ends_with("\r\n")) << line;
    return reply->bytes.substr(0, reply->bytes.size() - 2);
}

// Sends a setting line and checks the meter took it without a word.
void send(Instrument &meter, const std::string &line)
{
    EXPECT_FALSE(meter.execute(line)) << line;
    // Reading the error queue after each line also empties it, as the refused-argument test shows,
    // so every check starts from an empty queue.
    EXPECT_EQ(meter.execute(":STATUS:ERROR?")->bytes, noError) << line;
}

// A meter without noise or harmonics, so that ranges follow the source exactly.
Instrument quietMeter()
{
    // Each key must be accepted, which applySetting signals by returning no value.
    Instrument meter;
    for (const char *key : {"vh3", "vh5", "ih3", "ih5", "noise"})
        EXPECT_EQ(meter.applySetting(key, "0"), std::nullopt);
    return meter;
}

void set(Instrument &meter, const char *key, const char *value)
{
    // A failing ASSERT_EQ in this helper returns only from set, not from the calling test, which
    // then carries on with the source unchanged.
    ASSERT_EQ(meter.applySetting(key, value), std::nullopt) << key << "=" << value;
}

// In the range skipping test, an empty query marks a step whose line is itself the query, with its
// reply compared directly.
struct SetAndVerify {
    const char *line;
    const char *query;
    const char *reply;
};

// In this order every line changes the setting it names, so a command that does nothing fails.
const SetAndVerify setAndVerify[] = {
    {":MODE DC", ":MODE?", "DC"},
    {":MODE ACDC", ":MODE?", "ACDC"},
    {":mode ac", ":MODE?", "AC"},
    {":SYNCHRONIZE CURR", ":SYNCHRONIZE?", "CURR"},
    {":SYNC OFF", ":SYNC?", "OFF"},
    {":SYNChronize voltage", ":SYNCHRONIZE?", "VOLT"},
    {":FILTER 1", ":FILTER?", "1"},
    {":FILT 0", ":FILT?", "0"},
    {":ZERO 1", ":ZERO?", "1"},
    {":ZERO OFF", ":ZERO?", "0"},
    {":CFACTOR 6", ":CFACTOR?", "6"},
    {":CFAC 3", ":CFAC?", "3"},
    {":HARMONICS:THD TOT", ":HARMONICS:THD?", "TOT"},
    {":HARM:THD OFF", ":HARM:THD?", "OFF"},
    {":HARMONICS:THD FUND", ":HARMONICS:THD?", "FUND"},
    {":MEASURE:AVERAGING:COUNT 1", ":MEASURE:AVERAGING:COUNT?", "1"},
    {":MEASURE:AVERAGING:COUNT 4", ":MEASURE:AVERAGING:COUNT?", "4"},
    {":MEASURE:AVERAGING:COUNT 8", ":MEASURE:AVERAGING:COUNT?", "8"},
    {":MEASURE:AVERAGING:COUNT 16", ":MEASURE:AVERAGING:COUNT?", "16"},
    {":MEASURE:AVERAGING:COUNT 32", ":MEASURE:AVERAGING:COUNT?", "32"},
    {":MEASURE:AVERAGING:COUNT 64", ":MEASURE:AVERAGING:COUNT?", "64"},
    {":MEAS:AVER:COUN 2", ":MEAS:AVER:COUN?", "2"},
    {":MEASURE:MHOLD 1", ":MEASURE:MHOLD?", "1"},
    {":SCALING:PT:STATE 1", ":SCALING:PT:STATE?", "1"},
    {":SCAL:PT:STAT 0", ":SCAL:PT:STAT?", "0"},
    {":SCALING:CT:STATE 1", ":SCALING:CT:STATE?", "1"},
    {":SCALING:CT:STATE 0", ":SCALING:CT:STATE?", "0"},
    {":SCALING:PT:RATIO 2.5", ":SCALING:PT:RATIO?", "2.500"},
    {":SCALING:PT:RATIO 9999.999", ":SCALING:PT:RATIO?", "9999.999"},
    {":SCAL:PT:RAT 1", ":SCAL:PT:RAT?", "1.000"},
    {":SCALING:CT:RATIO 2.005", ":SCALING:CT:RATIO?", "2.005"},
    {":SCALING:CT:RATIO 1234.5678", ":SCALING:CT:RATIO?", "1234.567"},
    {":SYSTem:LCD 0", ":SYSTem:LCD?", "0"},
    {":SYSTem:LCD 1", ":SYSTem:LCD?", "1"},
    {":DISPlAY:PAGE ENLA", ":DISPlAY:PAGE?", "ENLA"},
    {":DISPlAY:PAGE SETUP_1", ":DISPlAY:PAGE?", "SETUP1"},
    {":VOLTAGE:AUTO 0", ":VOLTAGE:AUTO?", "0"},
    {":VOLT:AUTO 1", ":VOLT:AUTO?", "1"},
    {":CURRENT:AUTO 0", ":CURRENT:AUTO?", "0"},
    {":CURR:AUTO ON", ":CURR:AUTO?", "1"},
    {":RCONFIG 1", ":RCONFIG?", "1"},
    {":RCONF 0", ":RCONF?", "0"},
};

TEST(SettingCommand, EverySettingIsConfirmedByTheReplyTheApplicationExpects)
{
    Instrument meter;
    // One meter carries through the whole table. Lower case and short forms are accepted, and the
    // query answers in one fixed form: SETUP_1 reads back as SETUP1, ON as 1, and a CT ratio of
    // 1234.5678 as 1234.567, cut to three decimals rather than rounded.
    for (const auto &c : setAndVerify) {
        send(meter, c.line);
        EXPECT_EQ(ask(meter, c.query), c.reply) << c.line;
    }
}

// The range spellings of the application for each crest factor, in range-index order.
const std::vector<std::string> voltSpellings[2] = {
    {"15.0V", "30.0V", "60.0V", "150.0V", "300.0V", "600.0V"},
    {"7.5V", "15.0V", "30.0V", "75.0V", "150.0V", "300.0V"},
};
// A spelling's position is its range index, so each pair of rows names the same ranges
// differently; 5.0mA under crest factor 3 and 2.5mA under 6 are both index 0.
const std::vector<std::string> currentSpellings[2] = {
    {"5.0mA", "10.0mA", "20.0mA", "50.0mA", "100.0mA", "200.0mA", "500.0mA", "1.000A", "2.000A", "5.000A", "10.000A",
     "20.000A"},
    {"2.5mA", "5.0mA", "10.0mA", "25.0mA", "50.0mA", "100.0mA", "250.0mA", "500.0mA", "1.0000A", "2.5000A", "5.0000A",
     "10.0000A"},
};

// How the application reads a range reply back: the text before "E" with "mA" when the reply
// has a "-", else "A" (voltage always "V").
std::string applicationSpelling(const std::string &reply, bool volt)
{
    const auto e = reply.find('E');
    if (e == std::string::npos)
        return {};
    // Example: 500.0E-3 gives 500.0mA and 1.000E+0 gives 1.000A, since only a minus sign marks
    // milliamperes, and 150.0E+0 with volt gives 150.0V. A reply without E gives an empty string,
    // which fails the comparison.
    return reply.substr(0, e) + (volt ? "V" : reply.find('-') != std::string::npos ? "mA" : "A");
}

TEST(RangeCommand, EverySpellingOfEachCrestFactorSelectsItsRangeAndReadsBackTheSame)
{
    // cf 0 stands for crest factor 3 and 1 for crest factor 6, indexing both spelling tables.
    for (int cf : {0, 1}) {
        Instrument meter;
        send(meter, cf == 0 ? ":CFACTOR 3" : ":CFACTOR 6");
        for (bool volt : {true, false}) {
            const std::string command = volt ? ":VOLTAGE:RANGE" : ":CURRENT:RANGE";
            const auto &spellings = volt ? voltSpellings[cf] : currentSpellings[cf];
            for (std::size_t r = 0; r < spellings.size(); ++r) {
                SCOPED_TRACE("CF" + std::to_string(cf == 0 ? 3 : 6) + " " + spellings[r]);
                send(meter, command + " " + spellings[r]);
                EXPECT_EQ(applicationSpelling(ask(meter, command + "?"), volt), spellings[r]);
                // Setting a fixed range must also switch auto ranging off for that quantity.
                EXPECT_EQ(ask(meter, volt ? ":VOLTAGE:AUTO?" : ":CURRENT:AUTO?"), "0") << "a range ends auto ranging";
                const std::string record = ask(meter, ":RECALL:FRAM?");
                // The recall record holds the voltage range index at offset 210 and the current
                // one at 213, three digits each and counting from one, so the first spelling reads
                // 1.
                EXPECT_EQ(std::stoi(record.substr(volt ? 210 : 213, 3)), static_cast<int>(r) + 1);
            }
        }
    }
}

TEST(RangeCommand, QueryWritesTheMantissaOfTheSpellingWithItsExponent)
{
    struct Case {
        const char *cf;
        const char *line;
        const char *query;
        const char *reply;
    };
    const Case cases[] = {
        {"3", ":VOLT:RANG 150.0V", ":VOLT:RANG?", "150.0E+0"},
        {"3", ":CURR:RANG 500.0mA", ":CURR:RANG?", "500.0E-3"},
        {"3", ":CURR:RANG 1.000A", ":CURR:RANG?", "1.000E+0"},
        {"6", ":CURR:RANG 10.0000A", ":CURR:RANG?", "10.0000E+0"},
        {"3", ":curr:rang 5.0MA", ":CURR:RANG?", "5.0E-3"},
        {"6", ":VOLT:RANG 7.5V", ":VOLT:RANG?", "7.5E+0"},
    };
    // Each case starts from a fresh meter. The reply's mantissa keeps the digits sent, so 10.0000A
    // gives 10.0000E+0, and 5.0MA selects the 5 mA range despite its upper-case unit.
    for (const auto &c : cases) {
        Instrument meter;
        send(meter, std::string(":CFACTOR ") + c.cf);
        send(meter, c.line);
        EXPECT_EQ(ask(meter, c.query), c.reply) << c.line;
    }
}

TEST(SettingCommand, RefusedArgumentsQueueIllegalParameterAndChangeNothing)
{
    struct Case {
        const char *before; // sets the scene, may be empty
        const char *line;
        const char *query;
    };
    // 15V lacks the decimal, 1.000 lacks its unit, 7.5V and 1.0000A are crest factor 6 spellings
    // refused under the default, and after :CFACTOR 6 the crest factor 3 spellings are refused.
    // Config lists are refused whole when one entry is no range, when ALL is mixed with a range,
    // or when an entry is empty. 0.999 and 10000 lie outside the accepted 1 to 9999.999.
    const Case cases[] = {
        {"", ":MODE AC+DC", ":MODE?"},
        {"", ":SYNC V", ":SYNC?"},
        {"", ":FILTER 2", ":FILTER?"},
        {"", ":ZERO YES", ":ZERO?"},
        {"", ":CFACTOR 4", ":CFACTOR?"},
        {"", ":HARMONICS:THD IEC", ":HARMONICS:THD?"},
        {"", ":MEASURE:AVERAGING:COUNT 3", ":MEASURE:AVERAGING:COUNT?"},
        {"", ":MEASURE:AVERAGING:COUNT 128", ":MEASURE:AVERAGING:COUNT?"},
        {"", ":SCALING:PT:STATE 2", ":SCALING:PT:STATE?"},
        {"", ":SCALING:PT:RATIO 0.999", ":SCALING:PT:RATIO?"},
        {"", ":SCALING:PT:RATIO 10000", ":SCALING:PT:RATIO?"},
        {"", ":SCALING:CT:RATIO abc", ":SCALING:CT:RATIO?"},
        {"", ":SCALING:CT:RATIO inf", ":SCALING:CT:RATIO?"},
        {"", ":SYSTem:LCD 2", ":SYSTem:LCD?"},
        {"", ":RCONFIG 5", ":RCONFIG?"},
        {"", ":VOLTAGE:AUTO 2", ":VOLTAGE:AUTO?"},
        {"", ":VOLTAGE:RANGE 15V", ":VOLTAGE:RANGE?"},
        {"", ":VOLTAGE:RANGE 7.5V", ":VOLTAGE:RANGE?"},
        {"", ":CURRENT:RANGE 1.0000A", ":CURRENT:RANGE?"},
        {"", ":CURRENT:RANGE 1.000", ":CURRENT:RANGE?"},
        {":CFACTOR 6", ":CURRENT:RANGE 1.000A", ":CURRENT:RANGE?"},
        {":CFACTOR 6", ":CURRENT:RANGE 20.000A", ":CURRENT:RANGE?"},
        {":CFACTOR 6", ":VOLTAGE:RANGE 600.0V", ":VOLTAGE:RANGE?"},
        {"", ":VOLTAGE:CONFIG 15.0V,16.0V", ":VOLTAGE:CONFIG?"},
        {"", ":VOLTAGE:CONFIG 7.5V", ":VOLTAGE:CONFIG?"},
        {":VOLTAGE:CONFIG 60.0V", ":VOLTAGE:CONFIG ALL,15.0V", ":VOLTAGE:CONFIG?"},
        {"", ":CURRENT:CONFIG 5.0mA,", ":CURRENT:CONFIG?"},
    };
    for (const auto &c : cases) {
        Instrument meter;
        if (*c.before)
            send(meter, c.before);
        // The value is read before the refused line, so the check compares against this meter's
        // own earlier answer whatever the default is.
        const std::string was = ask(meter, c.query);
        EXPECT_FALSE(meter.execute(c.line)) << c.line;
        EXPECT_EQ(ask(meter, c.query), was) << c.line;
        EXPECT_EQ(meter.execute(":STATUS:ERROR?")->bytes, illegal) << c.line;
        // A second read must find the queue empty, proving the refused line queued exactly one
        // error.
        EXPECT_EQ(meter.execute(":STATUS:ERROR?")->bytes, noError) << c.line;
    }
}

TEST(RangeSkipping, ConfigListRoundTripKeepsTheRangesThatCannotBeSkipped)
{
    // The replies add ranges the list left out: 600.0V joins 15.0V,60.0V, and 200.0mA and 20.000A
    // join each current list. Under crest factor 6, voltage indices 0, 2 and 5 read back as 7.5,
    // 30 and 300 V.
    const SetAndVerify steps[] = {
        {":VOLTAGE:CONFIG?", "", "ALL"},
        {":VOLTAGE:CONFIG 15.0V,60.0V", ":VOLTAGE:CONFIG?", "15.0E+0,60.0E+0,600.0E+0"},
        {":CURRENT:CONFIG 5.0mA,1.000A", ":CURRENT:CONFIG?", "5.0E-3,200.0E-3,1.000E+0,20.000E+0"},
        {":CURRENT:CONFIG 20.000A", ":CURRENT:CONFIG?", "200.0E-3,20.000E+0"},
        // The enabled set belongs to the ranges, so the other crest factor names them its own way.
        {":CFACTOR 6", ":VOLTAGE:CONFIG?", "7.5E+0,30.0E+0,300.0E+0"},
        {":CFACTOR 6", ":CURRENT:CONFIG?", "100.0E-3,10.0000E+0"},
        {":CURRENT:CONFIG 2.5mA,5.0mA,10.0mA,25.0mA,50.0mA,100.0mA,250.0mA,500.0mA,1.0000A,2.5000A,5.0000A,10.0000A",
         ":CURRENT:CONFIG?", "ALL"},
        {":VOLTAGE:CONFIG all", ":VOLTAGE:CONFIG?", "ALL"},
    };
    Instrument meter;
    // All steps run on one meter in order, so each sees the lists and crest factor the earlier
    // steps left.
    for (const auto &s : steps) {
        if (*s.query) {
            send(meter, s.line);
            EXPECT_EQ(ask(meter, s.query), s.reply) << s.line;
        } else {
            EXPECT_EQ(ask(meter, s.line), s.reply);
        }
    }
}

TEST(RangeSkipping, AutoRangeUsesOnlyTheEnabledRangesAndFollowsTheSource)
{
    Instrument meter = quietMeter();
    set(meter, "volts", "14");
    set(meter, "amps", "0.004");
    const auto ranges = [&meter] { return ask(meter, ":VOLT:RANG?") + " " + ask(meter, ":CURR:RANG?"); };
    EXPECT_EQ(ranges(), "15.0E+0 5.0E-3");
    // Together with the kept ranges, voltage may use 60, 150 and 600 V, and current 50 mA, 200 mA
    // and 20 A, once skipping is on.
    send(meter, ":VOLTAGE:CONFIG 60.0V,150.0V");
    send(meter, ":CURRENT:CONFIG 50.0mA");
    EXPECT_EQ(ranges(), "15.0E+0 5.0E-3") << "the list acts only with skipping on";
    send(meter, ":RCONFIG 1");
    // Auto ranging takes the smallest enabled range at or above the source: 14 V lands on 60 V and
    // 4 mA on 50 mA.
    EXPECT_EQ(ranges(), "60.0E+0 50.0E-3");
    // The source changed at run time: auto ranging follows at the next query.
    set(meter, "volts", "100");
    EXPECT_EQ(ranges(), "150.0E+0 50.0E-3");
    set(meter, "volts", "200");
    set(meter, "amps", "0.08");
    EXPECT_EQ(ranges(), "600.0E+0 200.0E-3") << "300 V and 100 mA are skipped";
    send(meter, ":RCONFIG 0");
    // With skipping off, the same 200 V and 80 mA fall into the full sets' 300 V and 100 mA
    // ranges.
    EXPECT_EQ(ranges(), "300.0E+0 100.0E-3");
}

TEST(RangeCommand, FixedRangeBelowTheSignalRaisesItsOverRangeDigit)
{
    Instrument meter = quietMeter();
    set(meter, "volts", "200");
    set(meter, "amps", "0.25");
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), "0000");
    send(meter, ":VOLTAGE:RANGE 150.0V");
    // The first digit flags voltage over range, since 200 V exceeds the fixed 150 V range; the
    // second does the same for 0.25 A against 200 mA.
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), "1000");
    send(meter, ":CURRENT:RANGE 200.0mA");
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), "1100");
    send(meter, ":VOLTAGE:AUTO 1");
    // Turning auto ranging back on clears each digit as the range moves above the signal.
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), "0100");
    send(meter, ":CURRENT:AUTO 1");
    EXPECT_EQ(ask(meter, ":RECALL:WARN?"), "0000");
}

TEST(RangeCommand, AutoRangingOffKeepsTheRangeItHadChosen)
{
    Instrument meter = quietMeter();
    set(meter, "volts", "100");
    // Auto ranging is turned off while 100 V holds the 150 V range, so dropping to 10 V leaves the
    // range there until auto ranging returns and picks 15 V.
    send(meter, ":VOLTAGE:AUTO 0");
    set(meter, "volts", "10");
    EXPECT_EQ(ask(meter, ":VOLTAGE:RANGE?"), "150.0E+0");
    send(meter, ":VOLTAGE:AUTO 1");
    EXPECT_EQ(ask(meter, ":VOLTAGE:RANGE?"), "15.0E+0");
}

} // namespace
