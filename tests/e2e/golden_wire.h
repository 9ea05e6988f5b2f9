#pragma once
// Golden wire logs: what the window sent the meter during a user's scenario, kept as text files in
// tests/e2e/golden (one command per line) and compared exactly, so that moving the exchanges to
// another thread or transport can show that the meter hears the same commands in the same order.
//
// A golden file holds:
//   # ...            notes for the reader, not compared
//   @step NAME       where the user's next action begins (compared: a command must not move to
//                    another action)
//   @repeat .. @end  one polling cycle; the log must run it at least twice in a row at that place
//   anything else    one command, as zem-sim received it
// Only the number of polls depends on timing, so only that is normalised: a poll query or the
// error-status check asked again straight after itself (its reply was not there when the fixed wait
// ended) counts once, two or more whole cycles in a row count as one, and a cycle cut short by the
// user's next action (Stop) or by the end of the log is left out. Every other command is compared
// one for one.
//
// ZEM_RECORD_GOLDEN=1 writes the files from the run instead of comparing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace golden {

using Lines = std::vector<std::string>;

// True when the files are to be written rather than compared.
bool Recording();

// A scenario's wire log as it is collected, step by step.
class WireScript {
public:
    // The commands of one action; polls marks an action during which the polling cycle runs.
    void step(const std::string &name, const Lines &commands, bool polls = false);
    const Lines &lines() const { return lines_; }
    // The cycle of each polling step as found in this run, empty where it did not run twice in a row
    // (for recording).
    std::vector<Lines> detectCycles() const;

private:
    Lines lines_;
    std::vector<std::pair<std::size_t, std::size_t>> pollSpans_;
};

// The log normalised against the given polling cycles, as a golden file holds it.
Lines Normalise(const Lines &log, const std::vector<Lines> &cycles);

// The compared lines of a golden file's text and the cycles it holds.
Lines ComparedLines(const std::string &text);
std::vector<Lines> CyclesOf(const Lines &compared);

// A readable line diff: "-" lines only in expected, "+" lines only in actual, with some context.
std::string Diff(const Lines &expected, const Lines &actual);

// Compares the script with the golden file `name` (in record mode writes it with `about` as its
// heading note).
::testing::AssertionResult MatchesGolden(const std::string &name, const WireScript &script, const std::string &about);

} // namespace golden
