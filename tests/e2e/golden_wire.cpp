/*
 * Records or checks a scenario's wire log against a golden text file. WireScript collects @step
 * markers and commands, and remembers the span of each polling step. When recording, detectCycles
 * finds each polling step's repeating cycle in this run. When comparing, ComparedLines and
 * CyclesOf take the cycles from the golden file itself. Either way, Normalise folds the run with
 * those cycles, the result is written or compared exactly, and Diff explains a mismatch.
 */
#include "golden_wire.h"

#include "link/link_rules.h"
#include "measure/poll_rules.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#ifndef ZEM_GOLDEN_DIR
#error "ZEM_GOLDEN_DIR must name the folder of the golden wire logs"
#endif

namespace golden {
namespace {

constexpr const char *kStep = "@step ";
constexpr const char *kRepeat = "@repeat";
constexpr const char *kEnd = "@end";

bool IsStep(const std::string &line)
{
    // rfind from position 0 only matches at the start, so a line is a step marker only if it
    // begins with "@step ".
    return line.rfind(kStep, 0) == 0;
}

bool IsPoll(const std::string &line)
{
    return zem::IsPollQuery(zem::UpperAscii(line));
}

// A poll query asked again straight after itself counts once.
Lines CollapseRepeatedPolls(const Lines &log)
{
    Lines out;
    // Only the last kept line is compared, so a poll asked three times in a row ("Q Q Q") keeps
    // one copy. Repeated non-poll commands all stay.
    for (const std::string &line : log)
        if (!(IsPoll(line) && !out.empty() && out.back() == line))
            out.push_back(line);
    return out;
}

bool MatchesAt(const Lines &log, std::size_t at, const Lines &cycle)
{
    // The length check comes first so std::equal never reads past the log. An empty cycle matches
    // at every position up to the end, which is why Normalise skips empty cycles.
    return at + cycle.size() <= log.size()
           && std::equal(cycle.begin(), cycle.end(), log.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string FilePath(const std::string &name)
{
    return std::string(ZEM_GOLDEN_DIR) + "/" + name + ".txt";
}

} // namespace

bool Recording()
{
    const char *value = std::getenv("ZEM_RECORD_GOLDEN");
    // Only the exact value "1" turns recording on; any other value, or none, compares.
    return value != nullptr && std::string(value) == "1";
}

void WireScript::step(const std::string &name, const Lines &commands, bool polls)
{
    lines_.push_back(kStep + name);
    // Indices are taken after the step marker is pushed, so the half-open span covers exactly this
    // step's commands.
    if (polls)
        pollSpans_.emplace_back(lines_.size(), lines_.size() + commands.size());
    lines_.insert(lines_.end(), commands.begin(), commands.end());
}

std::vector<Lines> WireScript::detectCycles() const
{
    std::vector<Lines> cycles;
    for (const auto &[begin, end] : pollSpans_) {
        // Collapsing first keeps a poll re-asked because its reply came late from breaking the
        // equality of two rounds.
        const Lines span = CollapseRepeatedPolls(Lines(lines_.begin() + static_cast<std::ptrdiff_t>(begin),
                                                       lines_.begin() + static_cast<std::ptrdiff_t>(end)));
        Lines found;
        // The first stretch from a poll query to its next asking that runs twice in a row; the cycle's
        // first round may differ (a list just set up, a graph just cleared).
        for (std::size_t p = 0; p < span.size(); ++p) {
            if (!IsPoll(span[p]))
                continue;
            // For the span "P a b P a b P a", p=0 finds the next P at 3, and the cycle "P a b"
            // matches again there. If the first round differs, the loop tries the next poll
            // instead. If a poll never recurs, the search stops with found empty.
            const auto next = std::find(span.begin() + static_cast<std::ptrdiff_t>(p) + 1, span.end(), span[p]);
            if (next == span.end())
                break;
            const Lines cycle(span.begin() + static_cast<std::ptrdiff_t>(p), next);
            if (MatchesAt(span, static_cast<std::size_t>(next - span.begin()), cycle)) {
                found = cycle;
                break;
            }
        }
        // There is one entry per polling step, in order, and it is empty where no cycle ran twice;
        // recording rejects such entries.
        cycles.push_back(found);
    }
    return cycles;
}

Lines Normalise(const Lines &raw, const std::vector<Lines> &cycles)
{
    const Lines log = CollapseRepeatedPolls(raw);
    Lines out;
    std::size_t i = 0;
    while (i < log.size()) {
        bool folded = false;
        for (const Lines &cycle : cycles) {
            if (cycle.empty())
                continue;
            std::size_t runs = 0;
            // For the cycle "P a" and the log "P a P a P a X", runs is 3 and i advances by 6.
            while (MatchesAt(log, i + runs * cycle.size(), cycle))
                ++runs;
            // A single run is left line by line, so only two or more whole runs fold.
            if (runs < 2)
                continue;
            out.push_back(kRepeat);
            out.insert(out.end(), cycle.begin(), cycle.end());
            out.push_back(kEnd);
            i += runs * cycle.size();
            // A cycle the user's next action (or the end of the log) cut short.
            std::size_t cut = i;
            while (cut < log.size() && !IsStep(log[cut]))
                ++cut;
            if (cut > i && cut - i < cycle.size()
                && std::equal(log.begin() + static_cast<std::ptrdiff_t>(i),
                              log.begin() + static_cast<std::ptrdiff_t>(cut), cycle.begin()))
                i = cut;
            // The first cycle that folds wins; the outer loop then continues from the new i.
            folded = true;
            break;
        }
        if (!folded)
            out.push_back(log[i++]);
    }
    return out;
}

Lines ComparedLines(const std::string &text)
{
    Lines lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The CR is stripped so a golden file saved with CRLF line ends compares the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        lines.push_back(line);
    }
    return lines;
}

std::vector<Lines> CyclesOf(const Lines &compared)
{
    std::vector<Lines> cycles;
    for (auto it = compared.begin(); it != compared.end(); ++it) {
        if (*it != kRepeat)
            continue;
        // Without a matching @end, the cycle runs to the end of the file. In that case, it is set
        // to end-1 so the loop's ++it stops at end.
        const auto end = std::find(it, compared.end(), kEnd);
        cycles.emplace_back(it + 1, end);
        it = end == compared.end() ? end - 1 : end;
    }
    return cycles;
}

std::string Diff(const Lines &expected, const Lines &actual)
{
    // Longest common subsequence, then the edit script with three lines of context around changes.
    const std::size_t n = expected.size(), m = actual.size();
    // common[a][b] holds the length of the longest common subsequence of expected[a..] and
    // actual[b..], filled from the back; memory grows as n times m.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t a = n; a-- > 0;)
        for (std::size_t b = m; b-- > 0;)
            common[a][b] =
                expected[a] == actual[b] ? common[a + 1][b + 1] + 1 : std::max(common[a + 1][b], common[a][b + 1]);
    struct Edit {
        char mark;
        std::size_t line; // where in the golden it stands
        const std::string *text;
    };
    std::vector<Edit> edits;
    std::size_t a = 0, b = 0;
    while (a < n || b < m) {
        if (a < n && b < m && expected[a] == actual[b]) {
            edits.push_back({' ', a, &expected[a]});
            ++a;
            ++b;
        } else if (b < m && (a == n || common[a][b + 1] >= common[a + 1][b])) {
            edits.push_back({'+', a, &actual[b]});
            ++b;
        } else {
            edits.push_back({'-', a, &expected[a]});
            ++a;
        }
    }
    constexpr std::size_t context = 3;
    std::vector<bool> shown(edits.size(), false);
    for (std::size_t e = 0; e < edits.size(); ++e) {
        if (edits[e].mark == ' ')
            continue;
        // Every change marks up to three edits before it and three after it as shown; overlapping
        // ranges merge into one block.
        const std::size_t from = e >= context ? e - context : 0;
        for (std::size_t k = from; k < std::min(edits.size(), e + context + 1); ++k)
            shown[k] = true;
    }
    std::ostringstream out;
    out << "--- golden (expected)\n+++ zem-sim received (normalised)\n";
    bool gap = true;
    for (std::size_t e = 0; e < edits.size(); ++e) {
        if (!shown[e]) {
            gap = true;
            continue;
        }
        if (gap)
            out << "@@ golden entry " << edits[e].line + 1 << " @@\n";
        gap = false;
        out << edits[e].mark << ' ' << *edits[e].text << '\n';
    }
    return out.str();
}

::testing::AssertionResult MatchesGolden(const std::string &name, const WireScript &script, const std::string &about)
{
    const std::string path = FilePath(name);
    if (Recording()) {
        const std::vector<Lines> cycles = script.detectCycles();
        // A polling step that did not run two whole cycles in a row would be recorded poll by poll,
        // and no other run would match it.
        if (std::find(cycles.begin(), cycles.end(), Lines{}) != cycles.end())
            return ::testing::AssertionFailure() << "a polling step of " << name << " ran no two whole cycles";
        const Lines lines = Normalise(script.lines(), cycles);
        std::ofstream out(path, std::ios::trunc);
        out << "# " << about << "\n"
            << "# Recorded from zem-sim by the GoldenWire tests (tests/e2e/golden_wire_test.cpp); record anew\n"
            << "# with ZEM_RECORD_GOLDEN=1. One command per line, compared exactly. @step: the user's next\n"
            << "# action. @repeat..@end: one polling cycle, which must run at least twice in a row there; a\n"
            << "# poll query or error-status check asked again at once counts once, and a cycle cut short by\n"
            << "# the next step or the end of the log is left out.\n";
        for (const std::string &line : lines)
            out << line << '\n';
        out.close();
        // Checking after close() also catches errors that only show up when the buffer is flushed.
        if (!out)
            return ::testing::AssertionFailure() << "cannot write " << path;
        std::cout << "[ recorded ] " << path << '\n';
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path);
    if (!in)
        return ::testing::AssertionFailure() << "no golden wire log " << path << "; record it with ZEM_RECORD_GOLDEN=1";
    std::stringstream text;
    text << in.rdbuf();
    const Lines expected = ComparedLines(text.str());
    // The run is folded with the golden file's own cycles, so timing only changes how many runs
    // are folded into each @repeat block.
    const Lines actual = Normalise(script.lines(), CyclesOf(expected));
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the wire log differs from " << path << "\n" << Diff(expected, actual);
}

} // namespace golden
