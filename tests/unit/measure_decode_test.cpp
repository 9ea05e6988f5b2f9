/*
 * Tests DecodeMeasValue, which turns one meter field such as "+1.2345E+03" into display text: the
 * mantissa, then the SI prefix for the exponent, then the unit of the function code. While
 * TrackingFlags.Measuring is set, it also records the mantissa and the exponent code as the latest
 * reading and updates the maximum and minimum in the shared Tracking arrays. Smaller helpers are
 * tested first: the character check, comma repair, plain number parsing and elapsed-time text. The
 * Tracker and Smoother fixtures keep one Tracking across calls, so the sequences show how
 * restarts, report-mode averaging and the stable phase change the stored extremes.
 */
#include "measure/decode.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <sstream>

namespace {

using zem::DecodeMeasValue;
using zem::Tracking;
using zem::TrackingFlags;

// These are function codes used as indexes into the Tracking arrays; the tests below treat 0 to 34
// as inside those arrays, and -1 and 35 as outside.
constexpr int Vrms = 0, Irms = 3, P = 6, VA = 9, VAR = 10, PF = 11, CFV = 12, DEG = 14, VHz = 15,
              THDV = 17, Time = 19, WP = 20, q = 23, VRange = 26, IRange = 27, Warn = 28;

// ---- Character check and comma repair -------------------------------------------------------------

TEST(CheckNumberText, AllowsTheCharactersOfItsMode)
{
    // Mode 1 allows digits, mode 2 also allows the point and mode 3 also allows both signs. Only
    // the set of characters is checked, so 1.2.3 and -+ pass. An empty text fails in every mode,
    // and modes 0 and 4 accept nothing.
    struct Case {
        int mode;
        const char *text;
        bool ok;
    } const cases[] = {
        {1, "", false},      {2, "", false},      {3, "", false},     {1, "0123456789", true},
        {1, "12.5", false},  {1, "-1", false},    {1, " 1", false},   {2, "12.5", true},
        {2, "1.2.3", true},  {2, "+1", false},    {3, "-+", true},    {3, "+1.5", true},
        {3, "1.5E+03", false}, {3, "1,5", false}, {3, "1 ", false},   {0, "1", false},
        {4, "1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::CheckNumberText(c.mode, c.text), c.ok) << "mode " << c.mode << " '" << c.text << "'";
}

TEST(FixDecimalComma, RepairsOnlyUnderACommaLocale)
{
    // With the comma flag set, blanks and tabs are trimmed and every comma becomes a point;
    // without it the text comes back untouched. An empty text becomes 0 either way.
    struct Case {
        const char *text;
        bool comma;
        const char *fixed;
    } const cases[] = {
        {"", false, "0"},       {"", true, "0"},          {"1,5", true, "1.5"},
        {" 1,5 ", true, "1.5"}, {"1,000,5", true, "1.000.5"}, {"1,5", false, "1,5"},
        {" 2.5 ", false, " 2.5 "}, {"\t3\t", true, "3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::FixDecimalComma(c.text, c.comma), c.fixed) << "'" << c.text << "' comma " << c.comma;
}

TEST(NumberValue, TakesOnlyPlainDecimalNumbers)
{
    // A value needs an optional sign, then digits with at most one point and at least one digit.
    // Exponents, inf, blanks, commas and a second sign give no value; leading zeros as in 007 are
    // fine.
    struct Case {
        const char *text;
        std::optional<double> value;
    } const cases[] = {
        {"+1.2345", 1.2345}, {"-0.25", -0.25},    {"12.345", 12.345},  {".5", 0.5},  {"5.", 5.0},
        {"007", 7.0},        {"", std::nullopt},  {"+", std::nullopt}, {"-", std::nullopt},
        {"-+", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt}, {".", std::nullopt},
        {"1.2.3", std::nullopt}, {"1e5", std::nullopt}, {"inf", std::nullopt}, {" 1", std::nullopt},
        {"1,5", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::NumberValue(c.text), c.value) << "'" << c.text << "'";
}

TEST(IntegTimeText, HoursMinutesSecondsWithoutLeadingZeros)
{
    // Hours, minutes and seconds are written without padding. The largest count, 4294967295, is
    // 1193046 hours (4294965600 s) plus 1695 s, which is 28 minutes and 15 seconds.
    struct Case {
        uint32_t seconds;
        const char *text;
    } const cases[] = {
        {0, "0:0:0"}, {59, "0:0:59"}, {60, "0:1:0"}, {3599, "0:59:59"}, {3600, "1:0:0"},
        {3725, "1:2:5"}, {360000, "100:0:0"}, {4294967295u, "1193046:28:15"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::IntegTimeText(c.seconds), c.text) << c.seconds;
}

// ---- Decoding one field ---------------------------------------------------------------------------

struct DecodeCase {
    int func;
    const char *field;
    const char *text;
    double value; // MeasValue while tracking
    int code;     // MeasExp while tracking
};

// Decodes with tracking on from a clean state and checks text, latest value and exponent code.
void ExpectDecoded(const DecodeCase &c)
{
    // A fresh Tracking with Measuring set makes the decoded reading the latest value, so value and
    // code show the mantissa and the exponent separately, not their product.
    Tracking t;
    TrackingFlags flags;
    flags.Measuring = true;
    const std::string text = DecodeMeasValue(c.func, c.field, t, flags);
    EXPECT_EQ(text, c.text) << "func " << c.func << " field '" << c.field << "'";
    const auto f = static_cast<std::size_t>(c.func);
    EXPECT_DOUBLE_EQ(t.MeasValue[f], c.value) << "func " << c.func << " field '" << c.field << "'";
    EXPECT_EQ(t.MeasExp[f], c.code) << "func " << c.func << " field '" << c.field << "'";
}

TEST(DecodeMeasValue, MantissaPrefixAndUnit)
{
    // The text keeps the mantissa as written, then a blank, the SI prefix and the function's unit;
    // PF and CFV have no unit, so their text ends right after the mantissa.
    const DecodeCase cases[] = {
        {P, "+1.2345E+03", "+1.2345 kW", 1.2345, 3},
        {Irms, "12.345E-03", "12.345 mA", 12.345, -3},
        {VA, "1.0000E+06", "1.0000 MVA", 1.0, 6},
        {PF, "+0.9981E+00", "+0.9981", 0.9981, 0},
        {Vrms, "+230.01E+00", "+230.01 V", 230.01, 0},
        {VAR, "-12.345E+00", "-12.345 var", -12.345, 0},
        {DEG, "-45.67E+00", "-45.67 deg", -45.67, 0},
        {VHz, "50.000E+00", "50.000 Hz", 50.0, 0},
        {THDV, "2.345E+00", "2.345 %", 2.345, 0},
        {WP, "1.2345E+03", "1.2345 kWh", 1.2345, 3},
        {q, "-5.000E-03", "-5.000 mAh", -5.0, -3},
        {VRange, "600.0E+00", "600.0 V", 600.0, 0},
        {IRange, "5.000E-03", "5.000 mA", 5.0, -3},
        {CFV, "1.414E+00", "1.414", 1.414, 0},
        {P, "1.5000E+09", "1.5000 GW", 1.5, 9},
        {P, "2.0000E+12", "2.0000 TW", 2.0, 12},
        // Exponents that are no multiple of three keep their code but get no prefix.
        {Vrms, "1.5E+01", "1.5 V", 1.5, 1},
        {Vrms, "1.5E+15", "1.5 V", 1.5, 15},
        // Blanks around the mantissa are dropped.
        {Vrms, " +1.5 E+00", "+1.5 V", 1.5, 0},
        {Vrms, ".5E+00", ".5 V", 0.5, 0},
    };
    for (const DecodeCase &c : cases)
        ExpectDecoded(c);
}

TEST(DecodeMeasValue, SmallExponentsGetPrefixesAndNegativeCodes)
{
    // Negative exponents in steps of three give m, u, n and p down to -12. -15 and non-multiples
    // such as -1 keep their code but get no prefix, and E-00 reads as 0.
    const DecodeCase cases[] = {
        {Irms, "500.00E-06", "500.00 uA", 500.0, -6},
        {P, "12.3E-09", "12.3 nW", 12.3, -9},
        {Irms, "1.0E-12", "1.0 pA", 1.0, -12},
        {Irms, "1.0E-15", "1.0 A", 1.0, -15},
        {Vrms, "1.0E-01", "1.0 V", 1.0, -1},
        {Vrms, "1.0E-00", "1.0 V", 1.0, 0},
    };
    for (const DecodeCase &c : cases)
        ExpectDecoded(c);
}

TEST(DecodeMeasValue, UnreadableFieldsShowABlankAndTheUnit)
{
    // 400 nines overflow a double, so conversion fails even though every character is allowed.
    static const std::string hugeMantissa = std::string(400, '9') + "E+00";
    // The value stays 0 while the exponent is still read for the prefix and the code, as 12a4E+03
    // shows with kW and 3. A field without a capital E gives an empty mantissa and no prefix, and
    // for PF, which has no unit, an empty text.
    const DecodeCase cases[] = {
        {Vrms, "NAN", "Error V", 0.0, 0},
        {PF, "NAN", "Error", 0.0, 0},
        {Vrms, "NAN ", " V", 0.0, 0},  // "NAN" only as the whole field
        {Vrms, "nan", " V", 0.0, 0},
        // A character outside sign, digits and point empties the mantissa; the prefix stays.
        {P, "12a4E+03", " kW", 0.0, 3},
        {Vrms, "1,5E+00", " V", 0.0, 0},
        // Allowed characters that make no number are treated the same way.
        {Vrms, "-+E+00", " V", 0.0, 0},
        {Vrms, "1.2.3E+03", " kV", 0.0, 3},
        {Vrms, "+E+00", " V", 0.0, 0},
        {Vrms, " E+00", " V", 0.0, 0},
        // A mantissa too long for a double is no number either.
        {Vrms, hugeMantissa.c_str(), " V", 0.0, 0},
        // Short fields and fields without "E".
        {Vrms, "", " V", 0.0, 0},
        {Vrms, "1.5", " V", 0.0, 0},
        {Vrms, "12345", " V", 0.0, 0},
        {PF, "0.99", "", 0.0, 0},
        {Vrms, "1.5e+00", " V", 0.0, 0}, // the meter writes a capital E
    };
    for (const DecodeCase &c : cases)
        ExpectDecoded(c);
}

TEST(DecodeMeasValue, MalformedExponentLeavesCodeZero)
{
    // The mantissa is still shown and tracked, but without a prefix and with code 0.
    const DecodeCase cases[] = {
        {Vrms, "1.5E+0x", "1.5 V", 1.5, 0},
        {Vrms, "1.5E+", "1.5 V", 1.5, 0},
        {Vrms, "1.5E", "1.5 V", 1.5, 0},
        {Vrms, "1.5E+ 3", "1.5 V", 1.5, 0},
        {Vrms, "1.5E+99999999999", "1.5 V", 1.5, 0}, // too large to be a code
        {Vrms, "1.5E-3x", "1.5 V", 1.5, 0},
    };
    for (const DecodeCase &c : cases)
        ExpectDecoded(c);
}

TEST(DecodeMeasValue, TimeFieldSetsTheIntegratorClock)
{
    struct Case {
        const char *field;
        const char *text;
        uint32_t seconds;
    } const cases[] = {
        {"3725", "1:2:5", 3725}, {"59", "0:0:59", 59},    {"0", "0:0:0", 0},   {"12x", "0:0:0", 0},
        {"", "0:0:0", 0},        {"NAN", "0:0:0", 0},     {"-5", "0:0:0", 0},  {"3.5", "0:0:0", 0},
        {"4294967295", "1193046:28:15", 4294967295u}, {"4294967296", "0:0:0", 0},
    };
    // The Time field is a whole decimal count of seconds, shown as hours:minutes:seconds and
    // stored in IntegElapsedSeconds. The start value 77 shows that an unreadable, negative or
    // fractional field, or one above 4294967295, sets the clock to 0 rather than leaving it
    // unchanged.
    for (const Case &c : cases) {
        Tracking t;
        t.IntegElapsedSeconds = 77;
        TrackingFlags flags; // not measuring: the clock is still read
        EXPECT_EQ(DecodeMeasValue(Time, c.field, t, flags), c.text) << c.field;
        EXPECT_EQ(t.IntegElapsedSeconds, c.seconds) << c.field;
    }
    // While tracking, the value of the Time function is the number of seconds.
    ExpectDecoded({Time, "3725", "1:2:5", 3725.0, 0});
}

TEST(DecodeMeasValue, WarningCodeIsFourDigitsAndNeverTracked)
{
    struct Case {
        const char *field;
        const char *text;
    } const cases[] = {
        {"0110", "0110"}, {"0000", "0000"}, {"110", ""}, {"01100", ""}, {"01a0", ""},
        {"1E+3", ""},     {"", ""},         {"NAN", "Error"},
    };
    // Only exactly four digits are shown; NAN gives Error without a unit, and anything else gives
    // an empty text. Measuring and a pending restart are both set to show that even then nothing
    // is stored.
    for (const Case &c : cases) {
        Tracking t;
        TrackingFlags flags;
        flags.Measuring = true;
        flags.TrackingRestartPending = true;
        EXPECT_EQ(DecodeMeasValue(Warn, c.field, t, flags), c.text) << c.field;
        EXPECT_EQ(t.MeasValue[Warn], 0.0);
        EXPECT_EQ(t.MeasMaxText[Warn], "");
    }
}

TEST(DecodeMeasValue, CodesOutsideTheArraysDecodeWithoutUnitOrTracking)
{
    // Outside the arrays the prefix is still applied, but no unit is added and no tracking array
    // is touched.
    for (const int func : {-1, 35, 1000}) {
        Tracking t;
        TrackingFlags flags;
        flags.Measuring = true;
        EXPECT_EQ(DecodeMeasValue(func, "+1.5E+03", t, flags), "+1.5 k") << func;
    }
    // Unused codes 29 to 34 exist in the arrays: tracked, but without unit.
    Tracking t;
    TrackingFlags flags;
    flags.Measuring = true;
    // Code 34 has no unit but is tracked, so its maximum becomes the mantissa 1.5.
    EXPECT_EQ(DecodeMeasValue(34, "+1.5E+00", t, flags), "+1.5");
    EXPECT_EQ(t.MeasMaxValue[34], 1.5);
}

TEST(DecodeMeasValue, ConversionIgnoresTheUsersLocale)
{
    // A comma locale for C++ streams and, where installed, for the C library.
    struct CommaPoint : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
    };
    // Both the C++ global locale and the C library's numeric locale are switched to comma
    // decimals, and both are restored right after the decode, before the checks.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    const std::string savedC = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    Tracking t;
    TrackingFlags flags;
    flags.Measuring = true;
    flags.ReportMode = true;
    // With 10 as both previous and latest value and a reading on record, report mode averages 10
    // and 10.02 into 10.01, which must still print with a point.
    t.MeasValue[Vrms] = t.ReportPrevValue[Vrms] = 10.0;
    t.HasReading[Vrms] = true;
    const std::string text = DecodeMeasValue(Vrms, "10.020E+00", t, flags);

    std::setlocale(LC_NUMERIC, savedC.c_str());
    std::locale::global(previous);
    // Three decimals, because the average lies between 10 and 100.
    EXPECT_EQ(text, "10.010 V");
    EXPECT_DOUBLE_EQ(t.MeasValue[Vrms], 10.01);
    EXPECT_EQ(zem::NumberValue("1.5"), 1.5);
}

// ---- Tracking of latest, maximum and minimum -----------------------------------------------------

struct Tracker {
    Tracking t;
    TrackingFlags flags;
    // Measuring is on from the start, and one Tracking persists across Read calls, so each reading
    // is judged against the extremes the earlier readings left.
    Tracker() { flags.Measuring = true; }
    std::string Read(int func, const char *field) { return DecodeMeasValue(func, field, t, flags); }
    // The value, the exponent code and the display text of an extreme are checked together, since
    // all three are stored.
    void ExpectMax(int func, double value, int code, const char *text) const
    {
        const auto f = static_cast<std::size_t>(func);
        EXPECT_DOUBLE_EQ(t.MeasMaxValue[f], value);
        EXPECT_EQ(t.MeasMaxExp[f], code);
        EXPECT_EQ(t.MeasMaxText[f], text);
    }
    void ExpectMin(int func, double value, int code, const char *text) const
    {
        const auto f = static_cast<std::size_t>(func);
        EXPECT_DOUBLE_EQ(t.MeasMinValue[f], value);
        EXPECT_EQ(t.MeasMinExp[f], code);
        EXPECT_EQ(t.MeasMinText[f], text);
    }
};

TEST(Tracking, MaximumAndMinimumFollowTheReadings)
{
    Tracker r;
    // From 5, 4 and 6, the maximum is 6 and the minimum 4, each with the text it was decoded to.
    r.Read(Vrms, "5.0000E+00");
    r.Read(Vrms, "4.0000E+00");
    r.Read(Vrms, "6.0000E+00");
    r.ExpectMax(Vrms, 6.0, 0, "6.0000 V");
    r.ExpectMin(Vrms, 4.0, 0, "4.0000 V");

    // "NAN" and a reading without a number move neither and restart nothing.
    EXPECT_EQ(r.Read(Vrms, "NAN"), "Error V");
    // NAN sets the latest value to 0 even though the extremes keep 6 and 4.
    EXPECT_EQ(r.t.MeasValue[Vrms], 0.0);
    r.Read(Vrms, "5.x000E+00");
    r.ExpectMax(Vrms, 6.0, 0, "6.0000 V");
    r.ExpectMin(Vrms, 4.0, 0, "4.0000 V");
    r.Read(Vrms, "5.5000E+00");
    r.ExpectMax(Vrms, 6.0, 0, "6.0000 V");
    r.ExpectMin(Vrms, 4.0, 0, "4.0000 V");
}

TEST(Tracking, OrderedByTheQuantityTheyStandFor)
{
    struct Case {
        double value;
        int code;
        double other;
        int otherCode;
        int order;
    } const cases[] = {
        {1.0, 3, 999.0, 0, 1},   {999.0, 0, 1.0, 3, -1},  {5.0, 0, 4.0, 0, 1},     {4.0, 0, 4.0, 0, 0},
        {-5.0, 3, 2.0, 0, -1},   {2.0, 0, -5.0, 3, 1},    {-5.0, 3, -2.0, 0, -1},  {-2.0, 0, -5.0, 3, 1},
        {-5.0, 0, -4.0, 0, -1},  {0.0, 0, 2.0, -3, -1},   {0.0, 0, -2.0, -3, 1},   {0.0, 3, 0.0, -3, 0},
        {500.0, -6, 1.0, -3, -1}, {2.0, -9, 500.0, -6, -1}, {-2.0, -9, -500.0, -6, 1},
        // A mantissa below 1 on a range written in the larger prefix: 0.4 W is less than 450 mW.
        {0.4, 0, 450.0, -3, -1},  {450.0, -3, 0.4, 0, 1},   {0.45, 0, 450.0, -3, 0},  {-0.4, 0, -450.0, -3, 1},
    };
    // Only the sign of CompareReadings is checked. The cases order by value times ten to the code:
    // 1E3 is above 999, -5E3 is below 2, 500E-6 is below 1E-3, 0.4 is below 450E-3 and 0.45 equals
    // it.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << "E" << c.code << " vs " << c.other << "E" << c.otherCode);
        const int order = zem::CompareReadings(c.value, c.code, c.other, c.otherCode);
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }

    Tracker r;
    r.Read(Vrms, "999.00E+00");
    // 1.0 kV outranks 999 V although its mantissa is smaller, so the maximum takes both the
    // mantissa 1 and code 3.
    r.Read(Vrms, "1.0000E+03");
    r.ExpectMax(Vrms, 1.0, 3, "1.0000 kV");
    r.ExpectMin(Vrms, 999.0, 0, "999.00 V");

    // Opposite signs with different prefixes: -5 kW is the lowest power, 2 W the highest.
    r.Read(P, "2.0000E+00");
    r.Read(P, "-5.0000E+03");
    r.Read(P, "-3.0000E+00");
    r.ExpectMax(P, 2.0, 0, "2.0000 W");
    r.ExpectMin(P, -5.0, 3, "-5.0000 kW");

    // Micro, milli and plain amperes order by size.
    r.Read(Irms, "500.00E-06");
    r.Read(Irms, "1.0000E-03");
    r.Read(Irms, "2.0000E-09");
    r.Read(Irms, "0.5000E+00");
    r.ExpectMax(Irms, 0.5, 0, "0.5000 A");
    r.ExpectMin(Irms, 2.0, -9, "2.0000 nA");

    // A standby load read on a 1.5 W range, then on a 0.75 W range as the current range steps down:
    // the 450 mW that followed 0.4 W is the maximum.
    Tracker standby;
    standby.Read(P, "0.4000E+00");
    // 0.4 W is 400 mW, so 450 mW becomes the maximum and 300 mW the minimum.
    standby.Read(P, "450.00E-03");
    standby.Read(P, "300.00E-03");
    standby.ExpectMax(P, 450.0, -3, "450.00 mW");
    standby.ExpectMin(P, 300.0, -3, "300.00 mW");
}

TEST(Tracking, ZeroIsAReadingLikeAnyOther)
{
    Tracker r;
    // The no-load 0 counts as a reading: it becomes the minimum and stays so until -1 mW, which is
    // smaller.
    r.Read(P, "0.0000E+00"); // power at no load
    r.Read(P, "5.0000E+00");
    r.ExpectMin(P, 0.0, 0, "0.0000 W");
    r.ExpectMax(P, 5.0, 0, "5.0000 W");
    r.Read(P, "0.0000E+00");
    r.Read(P, "3.0000E+00");
    r.ExpectMax(P, 5.0, 0, "5.0000 W");
    r.ExpectMin(P, 0.0, 0, "0.0000 W");
    r.Read(P, "-1.0000E-03");
    r.ExpectMin(P, -1.0, -3, "-1.0000 mW");
}

TEST(Tracking, RestartPendingRestartsEveryFunction)
{
    Tracker r;
    r.Read(Vrms, "5.0000E+00");
    r.Read(Vrms, "9.0000E+00");
    r.Read(Irms, "2.0000E+00");
    // The pending flag makes the next reading of each function replace both of its extremes; the
    // flag stays set here until the test clears it, so Vrms and Irms both restart.
    r.flags.TrackingRestartPending = true;
    r.Read(Vrms, "7.0000E+00");
    r.Read(Irms, "1.0000E+00");
    r.ExpectMax(Vrms, 7.0, 0, "7.0000 V");
    r.ExpectMin(Vrms, 7.0, 0, "7.0000 V");
    r.ExpectMax(Irms, 1.0, 0, "1.0000 A");
    r.ExpectMin(Irms, 1.0, 0, "1.0000 A");

    // A restart on "NAN" takes its text; the next valid reading restarts once more.
    r.Read(Vrms, "NAN");
    r.ExpectMax(Vrms, 0.0, 0, "Error V");
    r.flags.TrackingRestartPending = false;
    r.Read(Vrms, "8.0000E+00");
    r.ExpectMax(Vrms, 8.0, 0, "8.0000 V");
    r.ExpectMin(Vrms, 8.0, 0, "8.0000 V");
}

TEST(Tracking, NothingIsTrackedWhileNotMeasuring)
{
    Tracker r;
    r.Read(Vrms, "5.0000E+00");
    // With Measuring cleared the text is still decoded, but the latest value, the code and the
    // extremes keep the 5 V reading.
    r.flags.Measuring = false;
    EXPECT_EQ(r.Read(Vrms, "9.0000E+03"), "9.0000 kV");
    EXPECT_EQ(r.t.MeasValue[Vrms], 5.0);
    EXPECT_EQ(r.t.MeasExp[Vrms], 0);
    r.ExpectMax(Vrms, 5.0, 0, "5.0000 V");
}

// ---- Smoothing during a standby-power test --------------------------------------------------------

struct Smoother : Tracker {
    // ReportMode makes each reading be averaged with the previous one.
    Smoother() { flags.ReportMode = true; }
    // A previous smoothed reading of the function, so that no restart happens.
    void Previous(int func, double value, int code)
    {
        const auto f = static_cast<std::size_t>(func);
        // Seeds the latest, previous, maximum and minimum values with one value and code and marks
        // a reading as present, so the next Read averages rather than restarts; the texts of the
        // extremes stay empty.
        t.MeasValue[f] = t.ReportPrevValue[f] = t.MeasMaxValue[f] = t.MeasMinValue[f] = value;
        t.ReportPrevExp[f] = t.MeasExp[f] = t.MeasMaxExp[f] = t.MeasMinExp[f] = code;
        t.HasReading[f] = true;
    }
};

TEST(Smoothing, AveragesWithThePreviousReadingOfTheSameCode)
{
    struct Case {
        int func;
        double previous;
        int previousCode;
        const char *field;
        const char *text;
        double value;
    } const cases[] = {
        {Vrms, 10.0, 0, "10.020E+00", "10.010 V", 10.01},
        // Decimals by the size of the average.
        {Vrms, 5.0, 0, "5.0E+00", "5.0000 V", 5.0},
        {Vrms, 9.99999, 0, "9.99999E+00", "10.0000 V", 10.0}, // rounding may pass a boundary
        {Vrms, 50.0, 0, "50.0E+00", "50.000 V", 50.0},
        {Vrms, 500.0, 0, "500.0E+00", "500.00 V", 500.0},
        {Vrms, 5000.0, 0, "5000.0E+00", "5000.0 V", 5000.0},
        {P, -5.0, 0, "-5.0E+00", "-5.0000 W", -5.0},
        {P, -10.0, 0, "-10.0E+00", "-10.000 W", -10.0},
        {P, -100.0, 0, "-100.0E+00", "-100.00 W", -100.0},
        {P, -1000.0, 0, "-1000.0E+00", "-1000.0 W", -1000.0},
        {P, 10.0, 0, "10.0E+00", "10.000 W", 10.0},
        {P, 100.0, 0, "100.0E+00", "100.00 W", 100.0},
        {P, 1000.0, 0, "1000.0E+00", "1000.0 W", 1000.0},
        {P, 1.0, 3, "1.2E+03", "1.1000 kW", 1.1},
        {Irms, 4.0, -3, "4.2E-03", "4.1000 mA", 4.1},
        // Six significant digits, seven for negative averages; beyond that scientific notation.
        {P, 123456.0, 0, "123456.0E+00", "123456.0 W", 123456.0},
        {P, 1234567.0, 0, "1234567.0E+00", "1.23457E+06 W", 1234570.0},
        {P, -1234567.0, 0, "-1234567.0E+00", "-1234567.0 W", -1234567.0},
        // Phase and distortion are rounded, not averaged.
        {DEG, 10.0, 0, "-45.67E+00", "-45.7 deg", -45.7},
        {THDV, 1.0, 0, "3.456E+00", "3.46 %", 3.46},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Smoother s;
        s.Previous(c.func, c.previous, c.previousCode);
        // A reading is averaged with a previous one of the same code, so 10 and 10.02 give 10.01.
        // The decimals follow the average: four below 10, three below 100, two below 1000 and one
        // above. They are chosen before rounding, so 9.99999 prints as 10.0000. 1234567 exceeds
        // six significant digits and prints as 1.23457E+06, while -1234567 still prints as a plain
        // number. deg is rounded to one decimal and % to two, without averaging.
        EXPECT_EQ(s.Read(c.func, c.field), c.text);
        const auto f = static_cast<std::size_t>(c.func);
        // The latest and previous values hold the rounded result, so 1234567 is stored as 1234570,
        // and the previous code stays as it was.
        EXPECT_DOUBLE_EQ(s.t.MeasValue[f], c.value);
        EXPECT_DOUBLE_EQ(s.t.ReportPrevValue[f], c.value);
        EXPECT_EQ(s.t.ReportPrevExp[f], c.previousCode);
    }
}

TEST(Smoothing, ChangedCodeRangesAndRestartsAreNotSmoothed)
{
    {
        SCOPED_TRACE("exponent code changed");
        Smoother s;
        // Previous 1.2 kV against 900 V: the codes differ, so 900 is taken as it is and becomes
        // the new previous value with code 0.
        s.Previous(Vrms, 1.2, 3);
        EXPECT_EQ(s.Read(Vrms, "900.00E+00"), "900.00 V");
        EXPECT_EQ(s.t.MeasValue[Vrms], 900.0);
        EXPECT_EQ(s.t.ReportPrevValue[Vrms], 900.0);
        EXPECT_EQ(s.t.ReportPrevExp[Vrms], 0);
    }
    for (const int range : {VRange, IRange}) {
        SCOPED_TRACE(range);
        Smoother s;
        s.Previous(range, 300.0, 0);
        // Range readings are not averaged: 150 after 300 stays 150 rather than 225.
        s.Read(range, "150.0E+00");
        EXPECT_EQ(s.t.MeasValue[static_cast<std::size_t>(range)], 150.0);
    }
    {
        SCOPED_TRACE("restart pending");
        Smoother s;
        s.Previous(Vrms, 10.0, 0);
        s.flags.TrackingRestartPending = true;
        // A pending restart takes 10.02 as read and makes it the new previous value.
        EXPECT_EQ(s.Read(Vrms, "10.020E+00"), "10.020 V");
        EXPECT_EQ(s.t.MeasValue[Vrms], 10.02);
        EXPECT_EQ(s.t.ReportPrevValue[Vrms], 10.02);
    }
    {
        SCOPED_TRACE("first reading of the test");
        Smoother s; // no previous reading: restart, then rounded against itself
        // 1.23456 is below 10, so four decimals give 1.2346, and that rounded number, not the
        // field, is what gets stored.
        EXPECT_EQ(s.Read(P, "1.23456E+00"), "1.2346 W");
        EXPECT_DOUBLE_EQ(s.t.MeasValue[P], 1.2346);
        s.ExpectMax(P, 1.2346, 0, "1.2346 W");
        // The extremes start from the value the report shows, in its format.
        s.ExpectMin(P, 1.2346, 0, "1.2346 W");
    }
    {
        SCOPED_TRACE("the meter's plus sign");
        Smoother s;
        s.flags.TrackingRestartPending = true;
        // The meter's plus sign is dropped from the smoothed text and from the extremes, which
        // start from the shown value.
        EXPECT_EQ(s.Read(PF, "+0.6000E+00"), "0.6000");
        s.ExpectMax(PF, 0.6, 0, "0.6000");
        s.ExpectMin(PF, 0.6, 0, "0.6000");
    }
}

TEST(Smoothing, ReadingsWithoutNumberStayUnsmoothed)
{
    struct Case {
        const char *field;
        const char *text;
    } const cases[] = {{"NAN", "Error V"}, {"12a4E+00", " V"}, {"-+E+00", " V"}, {"1.5", " V"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        Smoother s;
        s.Previous(Vrms, 10.0, 0);
        // These texts match what the same fields give without smoothing: Error with the unit, or
        // an empty mantissa with the unit.
        EXPECT_EQ(s.Read(Vrms, c.field), c.text);
        // The test is judged by the last number, never by a 0 the meter did not measure.
        EXPECT_EQ(s.t.MeasValue[Vrms], 10.0);
        EXPECT_EQ(s.t.MeasExp[Vrms], 0);
        EXPECT_EQ(s.t.ReportPrevValue[Vrms], 10.0);
    }
    {
        SCOPED_TRACE("final NAN after milliwatts");
        Smoother s;
        s.Previous(P, 300.0, -3);
        // NAN after 300 mW keeps both 300 and code -3, so the stored value still means milliwatts.
        EXPECT_EQ(s.Read(P, "NAN"), "Error W");
        EXPECT_EQ(s.t.MeasValue[P], 300.0);
        EXPECT_EQ(s.t.MeasExp[P], -3);
    }
    {
        SCOPED_TRACE("the first reading of the test is NAN");
        Smoother s;
        s.flags.TrackingRestartPending = true;
        // When the very first reading is NAN, nothing counts as a reading yet and the latest value
        // stays 0.
        EXPECT_EQ(s.Read(P, "NAN"), "Error W");
        EXPECT_FALSE(s.t.HasReading[P]);
        EXPECT_EQ(s.t.MeasValue[P], 0.0);
    }
    // "NAN" never reaches maximum or minimum, also in report mode, and the next reading is smoothed
    // against the last number, not halved against a 0 nor restarting the extremes.
    Smoother s;
    s.Previous(Vrms, 10.0, 0);
    s.Read(Vrms, "NAN");
    s.ExpectMax(Vrms, 10.0, 0, "");
    s.ExpectMin(Vrms, 10.0, 0, "");
    // (10 + 12) / 2 = 11 becomes the maximum, while the minimum keeps the seeded 10 and its empty
    // text.
    EXPECT_EQ(s.Read(Vrms, "12.000E+00"), "11.000 V");
    s.ExpectMax(Vrms, 11.0, 0, "11.000 V");
    s.ExpectMin(Vrms, 10.0, 0, "");
}

TEST(Smoothing, ZeroStandbyPowerIsSmoothedAndTracked)
{
    Smoother s;
    s.flags.TrackingRestartPending = true;
    s.Read(P, "0.0000E+00");
    s.flags.TrackingRestartPending = false;
    // 0 W after the restart is a real previous value, so 2 W averages to 1 W; 0 stays the minimum
    // and 1 becomes the maximum.
    EXPECT_EQ(s.Read(P, "2.0000E+00"), "1.0000 W");
    s.ExpectMin(P, 0.0, 0, "0.0000 W");
    s.ExpectMax(P, 1.0, 0, "1.0000 W");
}

TEST(Smoothing, MethodOneFreezesMaxAndMinUntilTheStablePhase)
{
    Smoother s;
    // Method 1 holds both extremes at the restart reading until ReportStable is set.
    s.flags.ReportMethod = 1;
    s.flags.TrackingRestartPending = true;
    s.Read(P, "5.0000E+00"); // first reading of the test restarts tracking
    s.flags.TrackingRestartPending = false;
    s.Read(P, "9.0000E+00");
    // 9 averages with 5 to 7, while the extremes stay at 5.
    s.Read(P, "1.0000E+00");
    EXPECT_DOUBLE_EQ(s.t.MeasValue[P], 4.0); // the latest value still follows: (7 + 1) / 2
    s.ExpectMax(P, 5.0, 0, "5.0000 W");
    s.ExpectMin(P, 5.0, 0, "5.0000 W");

    // The stable phase begins: tracking restarts once and then moves again.
    s.flags.ReportStable = true;
    // The first stable reading takes 3 without averaging (not 3.5) and sets ReportStableSeen; the
    // next reading, 5, averages with 3 to 4 and raises only the maximum.
    s.Read(P, "3.0000E+00");
    EXPECT_TRUE(s.flags.ReportStableSeen);
    s.ExpectMax(P, 3.0, 0, "3.0000 W");
    s.ExpectMin(P, 3.0, 0, "3.0000 W");
    s.Read(P, "5.0000E+00");
    s.ExpectMax(P, 4.0, 0, "4.0000 W");
    s.ExpectMin(P, 3.0, 0, "3.0000 W");
}

TEST(Smoothing, MethodZeroTracksFromTheStart)
{
    Smoother s;
    s.Previous(P, 5.0, 0);
    // With method 0 the extremes move from the first smoothed reading on: 9 averaged with 5 gives
    // 7 as the maximum, and ReportStableSeen stays clear.
    s.Read(P, "9.0000E+00");
    s.ExpectMax(P, 7.0, 0, "7.0000 W");
    EXPECT_FALSE(s.flags.ReportStableSeen);
}

} // namespace
