/*
 * Turns fault rules written as text into Fault records and decides, for each command, reply and
 * GPIB call, which stored faults act. parseFault splits a rule into its action and its @header,
 * #count and ,option parts, and has parseAction fill in the kind and value. FaultSet keeps faults
 * in the order they were added. Each decision method takes the first matching fault of a kind,
 * uses one of its counts through consume and records its rule in the caller's applied list. It
 * then ends with dropSpent, so a counted fault vanishes after its last use while one with
 * remaining -1 acts every time.
 */
#include "faults.h"

#include "gpib_protocol.h"
#include "instrument.h"
#include "scpi.h"

#include <charconv>

namespace zem::sim {

namespace {

// Indexed by the value of GpibCall, so the order here must match the enumeration: Ibdev, Ibclr,
// Ibwrt, Ibrd, Ibloc.
constexpr const char *callNames[] = {"ibdev", "ibclr", "ibwrt", "ibrd", "ibloc"};

// Parses the whole string as an integer. Base 0 picks base 16 after a 0x or 0X prefix and 10
// otherwise. A leading '+', trailing text such as "12ms" or empty input gives nullopt. "0x" alone
// stays base 10 and fails on the x.
std::optional<long> parseNumber(std::string_view text, int base = 10)
{
    if (base == 0) {
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        } else {
            base = 10;
        }
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Accepts a name from gpib::errorNames, compared with the upper-cased text, or a plain decimal
// from 0 to 100; anything else gives nullopt.
std::optional<int> parseGpibError(std::string_view text)
{
    for (const auto &entry : gpib::errorNames)
        if (toUpper(text) == entry.name)
            return entry.code;
    const auto number = parseNumber(text);
    if (number && *number >= 0 && *number <= 100)
        return static_cast<int>(*number);
    return std::nullopt;
}

bool linkMatches(const Fault &f, std::string_view link) { return f.link.empty() || f.link == link; }
bool headerMatches(const Fault &f, std::string_view header) { return f.header.empty() || f.header == header; }

bool isReplyFault(FaultKind k)
{
    return k == FaultKind::Split || k == FaultKind::Delay || k == FaultKind::Drop || k == FaultKind::Garble
        || k == FaultKind::Close || k == FaultKind::Fields || k == FaultKind::Length || k == FaultKind::Answer;
}

// Fills in the action part ("split=3", "gpib-fail=ibrd:EABO"); false with `error` set.
bool parseAction(std::string_view name, std::optional<std::string_view> value, Fault &f, std::string &error)
{
    struct Simple {
        std::string_view name;
        FaultKind kind;
    };
    static constexpr Simple simple[] = {{"drop", FaultKind::Drop},
                                        {"garble", FaultKind::Garble},
                                        {"close", FaultKind::Close},
                                        {"silence", FaultKind::Silence}};
    for (const auto &s : simple) {
        if (name == s.name) {
            if (value) {
                error = std::string(name) + " takes no value";
                return false;
            }
            f.kind = s.kind;
            return true;
        }
    }
    if (name == "status") {
        // The text is whatever follows up to the next marker, even nothing (an empty line).
        f.kind = FaultKind::Status;
        f.text = std::string(value.value_or(""));
        f.header = Instrument::canonicalHeader(":STATUS:ERROR?");
        return true;
    }
    if (name == "answer") {
        // A wrong reply to one query; the text may be empty, the query is named by "@".
        f.kind = FaultKind::Answer;
        f.text = std::string(value.value_or(""));
        return true;
    }
    if (!value || value->empty()) {
        error = name.empty() ? std::string("empty fault") : "unknown fault or missing value: " + std::string(name);
        return false;
    }
    if (name == "split" || name == "delay") {
        const auto n = parseNumber(*value);
        // Split needs at least two pieces and delay may be zero; both are capped at 600000, so
        // split=1 and delay=-5 are refused.
        const long low = name == "split" ? 2 : 0;
        if (!n || *n < low || *n > 600000) {
            error = std::string(name) + " needs a number" + (name == "split" ? " of at least 2" : "");
            return false;
        }
        f.kind = name == "split" ? FaultKind::Split : FaultKind::Delay;
        f.value = static_cast<int>(*n);
        return true;
    }
    if (name == "fields" || name == "length") {
        // The leading '+' is stripped because from_chars rejects it, so "+1" and "1" both give 1
        // and "-1" stays negative; zero is refused as no change.
        const auto n = parseNumber(value->front() == '+' ? value->substr(1) : *value);
        if (!n || *n == 0 || *n < -100000 || *n > 100000) {
            error = std::string(name) + " needs a change such as -1 or +1";
            return false;
        }
        f.kind = name == "fields" ? FaultKind::Fields : FaultKind::Length;
        f.value = static_cast<int>(*n);
        return true;
    }
    if (name == "close-on" || name == "silence-on") {
        f.kind = name == "close-on" ? FaultKind::CloseOn : FaultKind::SilenceOn;
        // The trigger header goes in f.header here; parseFault refuses an '@' part for CloseOn and
        // SilenceOn, so nothing overwrites it.
        f.header = Instrument::canonicalHeader(*value);
        return true;
    }
    if (name == "ibloc") {
        const auto n = parseNumber(*value, 0);
        if (!n || *n < 0 || *n > 0xFFFF) {
            error = "ibloc needs a status word such as 0x2100";
            return false;
        }
        f.kind = FaultKind::Ibloc;
        f.value = static_cast<int>(*n);
        return true;
    }
    if (name == "gpib-fail") {
        // The value is split at the first colon, so "ibrd:EABO" gives call ibrd and error EABO.
        // With no colon the code stays nullopt and the rule fails.
        const auto colon = value->find(':');
        const auto call = gpibCallFromName(value->substr(0, colon));
        const auto code = colon == std::string_view::npos ? std::nullopt : parseGpibError(value->substr(colon + 1));
        if (!call || !code) {
            error = "gpib-fail needs CALL:ERROR, CALL one of ibdev ibclr ibwrt ibrd ibloc, ERROR a name like ENOL or a number";
            return false;
        }
        f.kind = FaultKind::GpibFail;
        f.call = *call;
        f.value = *code;
        return true;
    }
    error = "unknown fault: " + std::string(name);
    return false;
}

} // namespace

std::optional<GpibCall> gpibCallFromName(std::string_view name)
{
    for (int i = 0; i < 5; ++i)
        if (name == callNames[i])
            return static_cast<GpibCall>(i);
    return std::nullopt;
}

std::optional<Fault> parseFault(std::string_view rule, std::string &error)
{
    Fault f;
    // rest, action and options are views into f.rule, so f.rule must not change while they are in
    // use.
    f.rule = std::string(trim(rule));
    // ACTION then, in any order, "@HEADER", "#COUNT" and ",OPTION" parts; none of these markers
    // can occur inside a header, a count or an option.
    std::string_view rest = f.rule;
    // For example, "split=3@:NUM:VAL?#2,gap=50" gives the action "split=3", header :NUM:VAL?,
    // count 2 and option "gap=50". A value therefore cannot hold '@', '#' or ',': "status=a,b"
    // becomes the text "a" plus an option "b", which is refused.
    const auto firstMarker = rest.find_first_of("@#,");
    const std::string_view action = rest.substr(0, firstMarker);
    rest = firstMarker == std::string_view::npos ? std::string_view{} : rest.substr(firstMarker);
    std::optional<std::string> header;
    std::optional<long> count;
    std::vector<std::string_view> options;
    while (!rest.empty()) {
        const char marker = rest.front();
        rest.remove_prefix(1);
        const auto end = rest.find_first_of("@#,");
        const std::string_view text = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        if (marker == '@') {
            if (header || text.empty()) {
                error = "'@' needs one command header";
                return std::nullopt;
            }
            header = Instrument::canonicalHeader(text);
        } else if (marker == '#') {
            count = parseNumber(text);
            if (!count || *count < 1) {
                error = "'#' needs a count of at least 1";
                return std::nullopt;
            }
        } else {
            options.push_back(text);
        }
    }

    const auto equals = action.find('=');
    const auto name = action.substr(0, equals);
    const auto value = equals == std::string_view::npos ? std::nullopt : std::optional(action.substr(equals + 1));
    if (!parseAction(name, value, f, error))
        return std::nullopt;

    if (header) {
        if (f.kind == FaultKind::Status) {
            error = "status always acts on :STATUS:ERROR?";
            return std::nullopt;
        }
        if (!isReplyFault(f.kind) && f.kind != FaultKind::Silence) {
            error = "'@' does not apply to " + std::string(name);
            return std::nullopt;
        }
        f.header = *header;
    }
    if (f.kind == FaultKind::Answer && !header) {
        error = "answer needs '@' and the query it answers";
        return std::nullopt;
    }
    // Without '#', remaining stays -1 and the fault acts on every match until FaultSet::clear.
    if (count)
        f.remaining = static_cast<int>(*count);

    // Options are checked only once the kind is known: gap= fits split alone, and link= fits every
    // kind except Ibloc and GpibFail.
    for (std::string_view option : options) {
        if (option.substr(0, 4) == "gap=" && f.kind == FaultKind::Split) {
            const auto gap = parseNumber(option.substr(4));
            if (!gap || *gap < 0 || *gap > 600000) {
                error = "gap needs milliseconds";
                return std::nullopt;
            }
            f.gapMs = static_cast<int>(*gap);
        } else if (option.substr(0, 5) == "link=" && f.kind != FaultKind::Ibloc && f.kind != FaultKind::GpibFail) {
            f.link = std::string(option.substr(5));
            if (f.link != "tcp" && f.link != "serial" && f.link != "gpib") {
                error = "link must be tcp, serial or gpib";
                return std::nullopt;
            }
        } else {
            error = "option '" + std::string(option) + "' does not apply to " + std::string(name);
            return std::nullopt;
        }
    }
    return f;
}

// Uses one action of the fault at index. A count falls to 0 and stays there, while -1 is never
// decremented. A fault already at 0 returns false and is not recorded in applied.
bool FaultSet::consume(std::size_t index, std::vector<std::string> &applied)
{
    Fault &f = faults_[index];
    if (f.remaining == 0)
        return false;
    if (f.remaining > 0)
        --f.remaining;
    applied.push_back(f.rule);
    return true;
}

void FaultSet::dropSpent()
{
    // Erasing shifts the later faults, so this runs once at the end of each decision, after the
    // index loops and any Fault pointers are finished.
    std::erase_if(faults_, [](const Fault &f) { return f.remaining == 0; });
}

CommandDecision FaultSet::onCommand(std::string_view link, std::string_view header)
{
    CommandDecision decision;
    // Takes the first fault of one kind, in the order added, that matches the link and header and
    // still has a use, and consumes it; at most one fault per kind acts.
    const auto decide = [&](FaultKind kind) {
        for (std::size_t i = 0; i < faults_.size(); ++i) {
            const Fault &f = faults_[i];
            if (f.kind == kind && linkMatches(f, link) && headerMatches(f, header) && consume(i, decision.applied))
                return true;
        }
        return false;
    };
    // Silence is checked first, so an ignored command neither closes the link nor arms a new
    // silence. CloseOn is consumed only when no Silence matched.
    if (decide(FaultKind::Silence)) {
        decision.action = CommandAction::Ignore;
    } else if (decide(FaultKind::CloseOn)) {
        decision.action = CommandAction::Close;
    } else {
        for (std::size_t i = 0; i < faults_.size(); ++i) {
            // Copied rather than referenced, because the push_back below may reallocate faults_.
            const Fault f = faults_[i];
            if (f.kind == FaultKind::SilenceOn && linkMatches(f, link) && headerMatches(f, header)
                && consume(i, decision.applied)) {
                // The new silence has no header and remaining -1, so from now on it ignores every
                // command on the trigger's link, or on every link if the trigger named none. The
                // break leaves the loop before it could reach the pushed fault.
                Fault silence;
                silence.kind = FaultKind::Silence;
                silence.rule = "silence (after " + std::string(header) + ")";
                silence.link = f.link;
                faults_.push_back(std::move(silence));
                decision.action = CommandAction::Ignore;
                break;
            }
        }
    }
    dropSpent();
    return decision;
}

DeliveryPlan FaultSet::planReply(std::string_view link, std::string_view header, std::string bytes, bool binary)
{
    DeliveryPlan plan;
    // Works like decide in onCommand, but returns the consumed fault so its value, text or gap can
    // be read. The pointer stays valid because nothing is erased before dropSpent.
    const auto first = [&](FaultKind kind) -> const Fault * {
        for (std::size_t i = 0; i < faults_.size(); ++i) {
            const Fault &f = faults_[i];
            if (f.kind == kind && linkMatches(f, link) && headerMatches(f, header) && consume(i, plan.applied))
                return &faults_[i];
        }
        return nullptr;
    };
    // A reply that is lost or whose link goes away is not also delayed or cut up.
    if (first(FaultKind::Close)) {
        plan.action = DeliveryPlan::Action::Close;
    } else if (first(FaultKind::Drop)) {
        plan.action = DeliveryPlan::Action::Drop;
    } else {
        // The content faults act first, so that a garbled or split reply can also be a wrong one.
        if (const Fault *status = binary ? nullptr : first(FaultKind::Status))
            bytes = status->text + "\r\n";
        // Answer is applied after Status, so when both match the answer text is what goes out.
        // Status, Answer and Fields skip binary replies, while Length and Garble also act on them.
        if (const Fault *answer = binary ? nullptr : first(FaultKind::Answer))
            bytes = answer->text + "\r\n";
        if (const Fault *fields = binary ? nullptr : first(FaultKind::Fields))
            bytes = changeFieldCount(bytes, fields->value);
        if (const Fault *length = first(FaultKind::Length))
            bytes = changeLength(bytes, length->value);
        if (first(FaultKind::Garble))
            bytes = garble(std::move(bytes), binary);
        std::chrono::milliseconds delay{0};
        if (const Fault *d = first(FaultKind::Delay))
            delay = std::chrono::milliseconds(d->value);
        int pieces = 1;
        std::chrono::milliseconds gap{0};
        if (const Fault *s = first(FaultKind::Split)) {
            pieces = s->value;
            gap = std::chrono::milliseconds(s->gapMs);
        }
        // The delay is the wait before the first piece only, and each later piece waits the gap,
        // 30 ms unless gap= was given. If delay=100 and splitBytes yields three pieces, the waits
        // are 100, 30 and 30 ms.
        for (std::string &part : splitBytes(bytes, pieces))
            plan.pieces.push_back({std::move(part), plan.pieces.empty() ? delay : gap});
        plan.sentBytes = std::move(bytes);
    }
    dropSpent();
    return plan;
}

// A GPIB failure is matched by call only, not by link or header. The first stored fault for that
// call gives the error code and uses one of its counts.
std::optional<int> FaultSet::gpibFailure(GpibCall call, std::vector<std::string> &applied)
{
    std::optional<int> code;
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        if (faults_[i].kind == FaultKind::GpibFail && faults_[i].call == call && consume(i, applied)) {
            code = faults_[i].value;
            break;
        }
    }
    dropSpent();
    return code;
}

// Returns the value of the first Ibloc fault that has a use left and consumes it, so two Ibloc
// faults act in the order they were added.
std::optional<int> FaultSet::iblocStatus(std::vector<std::string> &applied)
{
    std::optional<int> status;
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        if (faults_[i].kind == FaultKind::Ibloc && consume(i, applied)) {
            status = faults_[i].value;
            break;
        }
    }
    dropSpent();
    return status;
}

} // namespace zem::sim
