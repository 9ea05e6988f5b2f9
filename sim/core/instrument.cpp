/*
 * Turns one received command line into a reply against the shared instrument state, and moves
 * simulated time forward. patternNodes splits a table pattern into keywords, nodeMatches compares
 * each keyword with a parsed node and picks up its number, and lookup scans the command table for
 * the first entry that agrees on query form, node count and every node. execute then checks the
 * argument count, runs the entry's handler through a CommandContext, and turns the context's
 * failure into a queued error. Otherwise it turns the context's reply into bytes for the link,
 * adding a header to text replies when the state asks for one. advanceClock and advanceRealClock
 * feed the running integrator from the present measurement.
 */
#include "instrument.h"

#include "scpi.h"

#include <algorithm>
#include <charconv>

namespace zem::sim {

namespace {

// A leading colon is dropped once, so "*IDN" gives the single node "*IDN" and ":A:B" gives "A",
// "B"; an empty pattern still gives one empty node.
std::vector<std::string_view> patternNodes(std::string_view pattern)
{
    std::vector<std::string_view> nodes;
    if (!pattern.empty() && pattern.front() == ':')
        pattern.remove_prefix(1);
    while (true) {
        const auto colon = pattern.find(':');
        // With no colon left, substr(0, npos) takes the rest, so the last keyword is pushed before
        // returning.
        nodes.push_back(pattern.substr(0, colon));
        if (colon == std::string_view::npos)
            return nodes;
        pattern.remove_prefix(colon + 1);
    }
}

bool isNumbered(std::string_view keyword) { return !keyword.empty() && keyword.back() == '#'; }

// "ITEM#" against "ITEM12": the keyword in either form, then up to three digits (none means 1).
bool nodeMatches(std::string_view keyword, std::string_view node, int &suffix)
{
    if (!isNumbered(keyword))
        return keywordMatches(keyword, node);
    keyword.remove_suffix(1);
    // The long form is tried before the short one; for "ITEM#" the node "ITEM12" leaves "12" and
    // sets suffix 12, and a bare "ITEM" sets suffix 1.
    for (const std::string &form : {longForm(keyword), shortForm(keyword)}) {
        if (node.substr(0, form.size()) != form)
            continue;
        const std::string_view digits = node.substr(form.size());
        if (digits.empty()) {
            suffix = 1;
            return true;
        }
        int value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // The whole remainder must parse as an int and be at most three characters, so "ITEM1234"
        // and "ITEM1A" fail with this form.
        if (digits.size() <= 3 && ec == std::errc{} && end == digits.data() + digits.size()) {
            suffix = value;
            return true;
        }
    }
    return false;
}

// entry stays null when nothing in the table matched; suffix is the number taken from a '#'
// keyword, 0 if the pattern has none.
struct Match {
    const CommandEntry *entry = nullptr;
    int suffix = 0;
};

Match lookup(const ParsedCommand &cmd)
{
    for (const CommandEntry &entry : commandTable()) {
        if (entry.query != cmd.query)
            continue;
        const auto nodes = patternNodes(entry.pattern);
        if (nodes.size() != cmd.nodes.size())
            continue;
        // One suffix serves the whole pattern; if a pattern had two '#' keywords, the later one's
        // number would be kept.
        int suffix = 0;
        bool all = true;
        for (std::size_t i = 0; i < nodes.size() && all; ++i)
            all = nodeMatches(nodes[i], cmd.nodes[i], suffix);
        // The first matching entry in table order wins, so the order of overlapping patterns
        // decides which handler runs.
        if (all)
            return {&entry, suffix};
    }
    return {};
}

// Rebuilds the header from the table's pattern rather than from the client's spelling, long or
// short by verbose, with the suffix written back as a number, so an omitted suffix comes back as
// 1.
std::string headerText(const Match &match, bool verbose)
{
    std::string out;
    for (std::string_view node : patternNodes(match.entry->pattern)) {
        const bool numbered = isNumbered(node);
        if (numbered)
            node.remove_suffix(1);
        out += ":" + (verbose ? longForm(node) : shortForm(node));
        if (numbered)
            out += std::to_string(match.suffix);
    }
    return out;
}

} // namespace

// The frame counter only advances while hold is off, so with hold on repeated queries see the same
// frame and hence the same noise.
Measurement InstrumentState::takeMeasurement()
{
    if (!meter.hold)
        ++frame;
    return measure(sourceAt(source, clock), meter, frame);
}

std::optional<Reply> Instrument::execute(std::string_view line, std::string_view link)
{
    // A blank line is neither an error nor a command: nothing is queued and nothing is sent back.
    if (trim(line).empty())
        return std::nullopt;
    const auto cmd = parseCommand(line);
    if (!cmd) {
        state_.errors.push(scpi_errors::syntax);
        return std::nullopt;
    }
    const Match match = lookup(*cmd);
    if (match.entry == nullptr) {
        state_.errors.push(scpi_errors::undefinedHeader);
        return std::nullopt;
    }
    const CommandEntry &entry = *match.entry;
    // A command parsed without arguments counts as zero given, whatever the args vector holds.
    const int given = cmd->hasArguments ? static_cast<int>(cmd->args.size()) : 0;
    if (given < entry.minArgs) {
        state_.errors.push(scpi_errors::missingParameter);
        return std::nullopt;
    }
    if (given > entry.maxArgs) {
        state_.errors.push(scpi_errors::parameterNotAllowed);
        return std::nullopt;
    }

    CommandContext ctx(state_, cmd->args, match.suffix, link);
    entry.handler(ctx);
    // A handler's error outranks any reply it also set: the error is queued and nothing is sent.
    if (ctx.failure()) {
        state_.errors.push(*ctx.failure());
        return std::nullopt;
    }
    if (ctx.binaryReply())
        return Reply{*ctx.binaryReply(), true};
    // Commands whose handler sets no text, such as settings, send no reply at all.
    if (!ctx.textReply())
        return std::nullopt;
    std::string text;
    // The header, a blank, the handler's text and CR LF, in that order; entries marked common
    // never get the header.
    if (state_.header && !cmd->common)
        text = headerText(match, state_.verbose) + " ";
    text += *ctx.textReply();
    text += "\r\n";
    return Reply{std::move(text), false};
}

void Instrument::advanceClock(double seconds)
{
    // The step is taken before the clock moves, and the clock never goes backwards; a zero or
    // backward step, or an integrator that is not running, changes nothing else.
    const double step = seconds - state_.clock;
    state_.clock = std::max(state_.clock, seconds);
    if (step <= 0 || state_.integrator.state() != Integrator::State::Running)
        return;
    // The measurement is made at the new clock without advancing frame, and a missing power or
    // current reading counts as 0.
    const Measurement m = measure(sourceAt(state_.source, state_.clock), state_.meter, state_.frame);
    // Only standard mode passes the set time as a limit; manual mode passes 0, which the
    // integrator treats as no limit.
    const int limit = state_.meter.integMode == IntegMode::Standard ? state_.meter.integTimerSeconds : 0;
    state_.integrator.advance(step, m.value[func::power].value_or(0.0), m.value[func::current].value_or(0.0), limit);
}

void Instrument::advanceRealClock(double seconds)
{
    // Real time only moves forward; with timeScale 60, two real seconds move simulated time on by
    // 120 seconds from where it was.
    const double step = seconds - state_.realClock;
    if (step <= 0)
        return;
    state_.realClock = seconds;
    advanceClock(state_.clock + step * state_.timeScale);
}

std::string Instrument::canonicalHeader(std::string_view line)
{
    const auto cmd = parseCommand(line);
    const Match match = cmd ? lookup(*cmd) : Match{};
    if (match.entry == nullptr)
        return rawHeader(line);
    // Common commands keep the table's pattern upper-cased, so a query of "*idn" gives "*IDN?";
    // others get the long-form header with any suffix.
    std::string out = cmd->common ? toUpper(match.entry->pattern) : headerText(match, true);
    if (match.entry->query)
        out += '?';
    return out;
}

} // namespace zem::sim
