#pragma once
// Splitting a received program message into header and arguments, and matching keywords the way
// the meter does: case-insensitive, long or short form, leading ':' optional.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::sim {

struct ParsedCommand {
    std::vector<std::string> nodes; // upper-cased keywords, without ':' and '?'
    bool common = false;            // "*IDN?" style: one node starting with '*'
    bool query = false;             // header ended with '?'
    bool hasArguments = false;      // something followed the header
    std::vector<std::string> args;  // comma separated, trimmed, quotes kept
};

std::string toUpper(std::string_view text);
std::string_view trim(std::string_view text);

// nullopt for a header the meter cannot even split (empty node, '?' in the middle, stray
// characters); that is a syntax error rather than an unknown command.
std::optional<ParsedCommand> parseCommand(std::string_view line);

// The header of a line as received, upper-cased: the text a fault is matched against when the
// line names no command the meter knows.
std::string rawHeader(std::string_view line);

// A table keyword like "SYSTem": its capitals are the short form, the whole word the long form.
std::string shortForm(std::string_view keyword);
std::string longForm(std::string_view keyword);
bool keywordMatches(std::string_view keyword, std::string_view upperNode);

// Boolean program data. The meter reads "0FF" (zero, F, F) as OFF because the application has
// always sent it that way.
std::optional<bool> parseBoolean(std::string_view arg);

// Numeric program data: an optional '+', then the whole text a number (blanks around it allowed).
std::optional<int> parseWholeNumber(std::string_view arg);
std::optional<double> parseDecimal(std::string_view arg); // finite values only

} // namespace zem::sim
