// Settings a test or the demo changes from outside the links: the identity, the source and load
// the meter measures, and the meter's own configuration as if set on its front panel. Keys and
// values are listed in sim/README.md.

#include "instrument.h"
#include "scpi.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zem::sim {

namespace {

using Error = std::optional<std::string>;

// Trims blanks and drops one leading '+', which from_chars does not take, then demands that the
// whole rest parse as a finite number within [low, high]. For example, " +2.5 " gives 2.5, while
// "2.5V" fails because end stops short of the text's end, and "" fails on the empty check.
std::optional<double> number(std::string_view text, double low, double high)
{
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < low
        || value > high)
        return std::nullopt;
    return value;
}

// Formats with %g, so six significant digits and no trailing zeros. The bounds in error messages
// print as, for example, 0.1 → "0.1", 1e4 → "10000", 1e5 → "100000".
std::string shortest(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// On failure the target keeps its old value, and the reason names the bounds that number()
// checked.
Error setNumber(double &target, std::string_view value, double low, double high)
{
    const auto v = number(value, low, high);
    if (!v)
        return "takes a number from " + shortest(low) + " to " + shortest(high);
    target = *v;
    return std::nullopt;
}

// Accepts whatever parseBoolean accepts, including the "0FF" spelling, and leaves the target
// untouched otherwise.
Error setFlag(bool &target, std::string_view value)
{
    const auto v = parseBoolean(value);
    if (!v)
        return std::string("takes 0 or 1");
    target = *v;
    return std::nullopt;
}

// One of a list of words, any letter case; the index of the word.
template <typename T, std::size_t N>
Error setChoice(T &target, std::string_view value, const std::array<std::string_view, N> &words)
{
    // Compares the upper-cased value with the words as written, so only the upper-case words in
    // the tables below can ever match. For example, "acdc" becomes "ACDC" and stores index 2.
    const std::string upper = toUpper(trim(value));
    for (std::size_t i = 0; i < N; ++i)
        if (upper == words[i]) {
            // The word's position becomes the stored value, so each word list must follow the
            // order of the field's enumeration. describe() reads the same lists back by that
            // value.
            target = static_cast<T>(i);
            return std::nullopt;
        }
    // The reason lists every accepted word, for example "takes one of DC AC ACDC".
    std::string all;
    for (auto w : words)
        all += (all.empty() ? "" : " ") + std::string(w);
    return "takes one of " + all;
}

Error setRange(bool &autoRange, int &index, std::string_view value, int count)
{
    // "auto" in any case switches to automatic ranging but leaves the stored index as it was,
    // ready for a later fixed choice.
    if (toUpper(trim(value)) == "AUTO") {
        autoRange = true;
        return std::nullopt;
    }
    const auto v = number(value, 0, count - 1);
    // A whole number is required, though "2.0" passes as 2 because only the value is compared.
    if (!v || *v != std::floor(*v))
        return "takes auto or a range index 0 to " + std::to_string(count - 1);
    autoRange = false;
    index = static_cast<int>(*v);
    return std::nullopt;
}

Error setRatio(bool &on, int &thousandths, std::string_view value)
{
    // Only a value that parseBoolean reads as false turns the ratio off, and the stored ratio is
    // kept. A value read as true falls through and must parse as a ratio, so "1" means ratio 1.
    if (const auto flag = parseBoolean(value); flag && !*flag) {
        on = false;
        return std::nullopt;
    }
    const auto v = number(value, 1, 9999.999);
    if (!v)
        return std::string("takes off or a ratio from 1 to 9999.999");
    on = true;
    // Stores thousandths: "2.5" becomes 2500 and 9999.999 becomes 9999999. The 1e-6 keeps a
    // product that lands a hair under a whole number from flooring one thousandth too low.
    thousandths = static_cast<int>(std::floor(*v * 1000 + 1e-6));
    return std::nullopt;
}

// "ALL" or the indices of the enabled ranges ("0,2,5"); the ranges that cannot be skipped stay on.
template <std::size_t N, std::size_t F>
Error setEnabledRanges(std::array<bool, N> &enabled, std::string_view value, const std::array<int, F> &fixed)
{
    // Builds into a fresh array and assigns it only after every index has parsed, so a bad list
    // leaves the enabled ranges untouched.
    std::array<bool, N> result{};
    if (toUpper(trim(value)) == "ALL") {
        result.fill(true);
    } else {
        // An empty value skips this loop, leaving only the unskippable ranges on. A trailing comma
        // just ends the loop, while an empty item such as in "0,,2" fails in number().
        while (!value.empty()) {
            const auto comma = value.find(',');
            // With no comma left, substr(0, npos) takes the rest of the text as the last index.
            // The bounds 0 to N-1 keep the index below inside the array.
            const auto v = number(value.substr(0, comma), 0, N - 1);
            if (!v || *v != std::floor(*v))
                return "takes ALL or range indices 0 to " + std::to_string(N - 1) + " separated by ','";
            result[static_cast<std::size_t>(*v)] = true;
            value = comma == std::string_view::npos ? std::string_view{} : value.substr(comma + 1);
        }
    }
    // The unskippable ranges are forced on after parsing, even when the list left them out.
    for (int r : fixed)
        result[static_cast<std::size_t>(r)] = true;
    enabled = result;
    return std::nullopt;
}

// "H:M:S" or seconds.
Error setDuration(int &seconds, std::string_view value)
{
    // Reads up to three colon-separated parts, each a whole number from 0 to 99999, so a part is
    // not limited to 59.
    int parts[3]{};
    int count = 0;
    while (count < 3) {
        const auto colon = value.find(':');
        const auto v = number(value.substr(0, colon), 0, 99999);
        if (!v || *v != std::floor(*v))
            return std::string("takes H:M:S or seconds");
        parts[count++] = static_cast<int>(*v);
        if (colon == std::string_view::npos)
            break;
        value.remove_prefix(colon + 1);
    }
    int total = 0;
    // A single part counts as seconds. Otherwise each step multiplies by 60, so "1:02:03" gives
    // ((1*60)+2)*60+3 = 3723 and "5:30" gives 330.
    for (int i = 0; i < count; ++i)
        total = total * (count == 1 ? 1 : 60) + parts[i];
    // The limit is 65535:59:59, which is 235929599 seconds. The largest three-part input,
    // 99999*3600+99999*60+99999, stays far below the int limit.
    if (total > 65535 * 3600 + 3599)
        return std::string("is too long");
    seconds = total;
    return std::nullopt;
}

// A setting name and the function that parses its value into the state, returning the reason text
// on failure or nullopt on success.
struct Key {
    std::string_view name;
    Error (*apply)(InstrumentState &, std::string_view);
};

// These word lists serve both for parsing values and for describe(), and each stored value is an
// index into them.
constexpr std::array<std::string_view, 3> modes{"DC", "AC", "ACDC"};
constexpr std::array<std::string_view, 3> syncs{"V", "I", "OFF"};
constexpr std::array<std::string_view, 3> standards{"IEC", "CSA", "OFF"};
// Averaging is stored as the index of the count, so "16" stores 4. queryAveraging reads its own
// count list by that same index.
constexpr std::array<std::string_view, 7> averages{"1", "2", "4", "8", "16", "32", "64"};
constexpr std::array<std::string_view, 2> integModes{"MANUAL", "STANDARD"};
constexpr std::array<std::string_view, 2> integFunctions{"WATT", "AMPERE"};
constexpr std::array<std::string_view, 7> pages{"MEAS", "ENLA", "INTE", "SYST_INFO", "SYST_CONF", "SETU", "SETUP_1"};

// applySetting searches this table by exact, case-sensitive name. idn and fw-date store the value
// verbatim, without trimming.
const Key keys[] = {
    {"idn", [](InstrumentState &s, std::string_view v) -> Error { s.identity = v; return std::nullopt; }},
    {"fw-date", [](InstrumentState &s, std::string_view v) -> Error { s.firmwareDate = v; return std::nullopt; }},
    {"header", [](InstrumentState &s, std::string_view v) { return setFlag(s.header, v); }},
    {"verbose", [](InstrumentState &s, std::string_view v) { return setFlag(s.verbose, v); }},
    {"volts", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.volts, v, 0, 1e5); }},
    {"amps", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.amps, v, 0, 1e4); }},
    {"freq", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.frequency, v, 0.1, 1e5); }},
    {"phase", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.phase, v, -360, 360); }},
    {"vdc", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.voltDc, v, -1e5, 1e5); }},
    {"idc", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.currentDc, v, -1e4, 1e4); }},
    {"noise", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.noise, v, 0, 10); }},
    {"seed", [](InstrumentState &s, std::string_view v) -> Error {
         // Parsed as a double and then required to be whole, which also rejects values above 4e9.
         double seed = 0;
         if (auto e = setNumber(seed, v, 0, 4e9); e || seed != std::floor(seed))
             return std::string("takes a whole number from 0 to 4000000000");
         s.source.seed = static_cast<std::uint64_t>(seed);
         // jitter depends on the seed and the frame, so restarting the frame at 0 makes the noise
         // sequence repeat from its start for the new seed.
         s.frame = 0;
         return std::nullopt;
     }},
    {"mode", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.mode, v, modes); }},
    {"cf", [](InstrumentState &s, std::string_view v) -> Error {
         // setNumber bounds the value to 3 to 6, and the next check narrows it to exactly 3 or 6,
         // so 4.5 is rejected.
         double cf = 0;
         if (setNumber(cf, v, 3, 6) || (cf != 3 && cf != 6))
             return std::string("takes 3 or 6");
         s.meter.crestFactor = static_cast<int>(cf);
         return std::nullopt;
     }},
    {"vrange", [](InstrumentState &s, std::string_view v) { return setRange(s.meter.voltAuto, s.meter.voltRange, v, voltRangeCount); }},
    {"irange", [](InstrumentState &s, std::string_view v) { return setRange(s.meter.currentAuto, s.meter.currentRange, v, currentRangeCount); }},
    {"sync", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.sync, v, syncs); }},
    {"filter", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.filter, v); }},
    {"zero", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.autoZero, v); }},
    {"avg", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.averaging, v, averages); }},
    {"thd", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.thd, v, standards); }},
    {"pt", [](InstrumentState &s, std::string_view v) { return setRatio(s.meter.ptOn, s.meter.ptRatio, v); }},
    {"ct", [](InstrumentState &s, std::string_view v) { return setRatio(s.meter.ctOn, s.meter.ctRatio, v); }},
    {"mhold", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.maxHold, v); }},
    {"hold", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.hold, v); }},
    {"skip", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.rangeSkip, v); }},
    {"refuse-lists", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.refuseRangeLists, v); }},
    {"lcd", [](InstrumentState &s, std::string_view v) { return setFlag(s.meter.lcd, v); }},
    {"page", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.displayPage, v, pages); }},
    {"vranges", [](InstrumentState &s, std::string_view v) { return setEnabledRanges(s.meter.voltRangeOn, v, unskippableVoltRanges); }},
    {"iranges", [](InstrumentState &s, std::string_view v) { return setEnabledRanges(s.meter.currentRangeOn, v, unskippableCurrentRanges); }},
    {"integ-mode", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.integMode, v, integModes); }},
    {"integ-func", [](InstrumentState &s, std::string_view v) { return setChoice(s.meter.integFunction, v, integFunctions); }},
    {"integ-time", [](InstrumentState &s, std::string_view v) { return setDuration(s.meter.integTimerSeconds, v); }},
    {"standby", [](InstrumentState &s, std::string_view v) -> Error {
         // Switching the standby load on (again) starts its transient now.
         if (v == "off") {
             // Only the exact lower-case "off" switches the load off, and its watts are kept for a
             // later switch on.
             s.source.standby.on = false;
             return std::nullopt;
         }
         // On failure setNumber leaves watts and the on flag unchanged.
         if (auto e = setNumber(s.source.standby.watts, v, 0, 1e4))
             return std::string("takes off or a power in W from 0 to 10000");
         s.source.standby.on = true;
         // standbyPower measures age as clock minus since, so this restarts the startWatts
         // transient at full size.
         s.source.standby.since = s.clock;
         return std::nullopt;
     }},
    {"standby-start", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.standby.startWatts, v, 0, 1e4); }},
    {"standby-tau", [](InstrumentState &s, std::string_view v) { return setNumber(s.source.standby.tau, v, 0.001, 1e6); }},
    {"integ-scale", [](InstrumentState &s, std::string_view v) { return setNumber(s.timeScale, v, 0, 1e6); }},
};

// vh2 .. vh13, ih2 .. ih13: a harmonic in percent of the fundamental.
Error setHarmonic(InstrumentState &s, std::string_view key, std::string_view value, bool &known)
{
    // known tells the caller whether the key had the vhN or ihN form. A reason is returned only
    // for a recognised key whose value is bad.
    known = false;
    if (key.size() < 3 || (key[0] != 'v' && key[0] != 'i') || key[1] != 'h')
        return std::nullopt;
    // Orders below 2 or above highestOrder fall through as unknown keys. "vh1", for instance, ends
    // in applySetting's unknown-setting message.
    const auto order = number(key.substr(2), 2, highestOrder);
    if (!order || *order != std::floor(*order))
        return std::nullopt;
    known = true;
    OrderArray &orders = key[0] == 'v' ? s.source.voltHarmonics : s.source.currentHarmonics;
    return setNumber(orders[static_cast<std::size_t>(*order)], value, 0, 100);
}

// Writes "ALL" when every range is on, or else a comma list such as "0,2,5", the same form
// setEnabledRanges reads.
std::string Enabled(const auto &on)
{
    if (std::ranges::all_of(on, [](bool b) { return b; }))
        return "ALL";
    std::string list;
    for (std::size_t r = 0; r < on.size(); ++r)
        if (on[r])
            list += (list.empty() ? "" : ",") + std::to_string(r);
    return list;
}

// The inverse of setRatio: 2500 thousandths prints as "2.500", and an off ratio prints as "off".
std::string Ratio(bool on, int thousandths)
{
    if (!on)
        return "off";
    char text[32];
    std::snprintf(text, sizeof text, "%d.%03d", thousandths / 1000, thousandths % 1000);
    return text;
}

} // namespace

// Produces space-separated key=value pairs for the meter configuration, each in the value syntax
// applySetting accepts for that key.
std::string Instrument::describe() const
{
    const MeterSettings &m = state_.meter;
    const auto range = [](bool automatic, int index) {
        return automatic ? std::string("auto") : std::to_string(index);
    };
    const auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
    // Indexes the same word list used for parsing by the stored enumeration value.
    const auto word = [](const auto &words, auto value) { return std::string(words[static_cast<std::size_t>(value)]); };
    std::string text;
    const std::pair<const char *, std::string> items[] = {
        {"mode", word(modes, m.mode)},
        {"cf", std::to_string(m.crestFactor)},
        {"vrange", range(m.voltAuto, m.voltRange)},
        {"irange", range(m.currentAuto, m.currentRange)},
        {"sync", word(syncs, m.sync)},
        {"filter", flag(m.filter)},
        {"zero", flag(m.autoZero)},
        {"avg", word(averages, m.averaging)},
        {"thd", word(standards, m.thd)},
        {"pt", Ratio(m.ptOn, m.ptRatio)},
        {"ct", Ratio(m.ctOn, m.ctRatio)},
        {"mhold", flag(m.maxHold)},
        {"lcd", flag(m.lcd)},
        {"page", word(pages, m.displayPage)},
        {"skip", flag(m.rangeSkip)},
        {"vranges", Enabled(m.voltRangeOn)},
        {"iranges", Enabled(m.currentRangeOn)},
    };
    for (const auto &[key, value] : items)
        text += (text.empty() ? "" : " ") + std::string(key) + "=" + value;
    return text;
}

// Tries the named keys first, then the harmonic keys, and otherwise reports the key as unknown.
// Each failure reason is prefixed with the key, as in "cf takes 3 or 6".
std::optional<std::string> Instrument::applySetting(std::string_view key, std::string_view value)
{
    for (const Key &k : keys)
        if (k.name == key) {
            if (auto why = k.apply(state_, value))
                return std::string(key) + " " + *why;
            return std::nullopt;
        }
    bool known = false;
    // A reason here can only come from a recognised harmonic key. An unrecognised key returns
    // nullopt with known still false.
    if (auto why = setHarmonic(state_, key, value, known))
        return std::string(key) + " " + *why;
    if (known)
        return std::nullopt;
    std::string names;
    for (const Key &k : keys)
        names += std::string(names.empty() ? "" : " ") + std::string(k.name);
    // The message lists every table name plus the harmonic key patterns, so a caller can see what
    // is accepted.
    return "unknown setting '" + std::string(key) + "' (" + names + " vh2..vh13 ih2..ih13)";
}

} // namespace zem::sim
