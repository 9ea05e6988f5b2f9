/*
 * Parses one command line and its arguments in a SCPI-like form. The header ends at the first
 * blank. A trailing '?' marks a query, and a leading '*' marks a single common keyword; otherwise
 * the header is colon-separated nodes, each checked and upper-cased. The rest is split into
 * arguments at commas outside quotes. The remaining helpers compare keywords by their short and
 * long forms and turn argument text into booleans and numbers.
 */
#include "scpi.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace zem::sim {

std::string toUpper(std::string_view text)
{
    std::string out(text);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view text)
{
    // Only space, tab, CR and LF count as blanks.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

std::pair<std::string_view, std::string_view> splitHeader(std::string_view line)
{
    line = trim(line);
    const auto blank = line.find_first_of(" \t");
    if (blank == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, blank), trim(line.substr(blank + 1))};
}

bool isKeywordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Commas inside a quoted string belong to the string.
std::vector<std::string> splitArguments(std::string_view text)
{
    std::vector<std::string> args;
    std::string current;
    char quote = 0;
    // Quote characters stay in the argument. An unclosed quote takes in the rest of the text,
    // commas included.
    for (char c : text) {
        if (quote != 0) {
            current += c;
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            current += c;
        } else if (c == ',') {
            args.emplace_back(trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is always added, so "1,,2" gives three arguments, the middle one empty.
    args.emplace_back(trim(current));
    return args;
}

} // namespace

std::optional<ParsedCommand> parseCommand(std::string_view line)
{
    auto [header, rest] = splitHeader(line);
    ParsedCommand cmd;
    // The '?' is removed before the keyword checks, so "*IDN?" gives a common query with node
    // "*IDN".
    if (!header.empty() && header.back() == '?') {
        cmd.query = true;
        header.remove_suffix(1);
    }
    if (!header.empty() && header.front() == '*') {
        cmd.common = true;
        // "*" and "*?" on their own are refused.
        if (header.size() < 2)
            return std::nullopt;
        for (char c : header.substr(1))
            if (!isKeywordChar(c))
                return std::nullopt;
        cmd.nodes.push_back(toUpper(header));
    } else {
        // A leading colon is optional. An empty node anywhere ("A::B", "A:", "::A") refuses the
        // whole line.
        if (!header.empty() && header.front() == ':')
            header.remove_prefix(1);
        if (header.empty())
            return std::nullopt;
        while (true) {
            const auto colon = header.find(':');
            const auto node = header.substr(0, colon);
            if (node.empty())
                return std::nullopt;
            for (char c : node)
                if (!isKeywordChar(c))
                    return std::nullopt;
            cmd.nodes.push_back(toUpper(node));
            if (colon == std::string_view::npos)
                break;
            header.remove_prefix(colon + 1);
        }
    }
    // Arguments are only recorded when text follows the header; a header alone has none.
    if (!rest.empty()) {
        cmd.hasArguments = true;
        cmd.args = splitArguments(rest);
    }
    return cmd;
}

std::string rawHeader(std::string_view line)
{
    // The header as sent, upper-cased, with any '?' kept and a ':' added unless it starts with ':'
    // or '*'.
    std::string header = toUpper(splitHeader(line).first);
    if (!header.empty() && header.front() != ':' && header.front() != '*')
        header.insert(header.begin(), ':');
    return header;
}

std::string shortForm(std::string_view keyword)
{
    std::string out;
    // The short form is the leading run of characters that are not lower-case letters: "VOLTage"
    // gives "VOLT".
    for (char c : keyword) {
        if (std::islower(static_cast<unsigned char>(c)))
            break;
        out += c;
    }
    // A keyword written all in small letters has no short form of its own.
    return out.empty() ? toUpper(keyword) : out;
}

std::string longForm(std::string_view keyword) { return toUpper(keyword); }

bool keywordMatches(std::string_view keyword, std::string_view upperNode)
{
    // A node must equal one form exactly; "VOLTA" matches neither form of "VOLTage".
    return upperNode == longForm(keyword) || upperNode == shortForm(keyword);
}

std::optional<bool> parseBoolean(std::string_view arg)
{
    const std::string value = toUpper(trim(arg));
    if (value == "1" || value == "ON")
        return true;
    // "0FF", written with a digit zero, is taken as OFF as well.
    if (value == "0" || value == "OFF" || value == "0FF")
        return false;
    return std::nullopt;
}

namespace {

template <typename T>
std::optional<T> parseNumber(std::string_view arg)
{
    arg = trim(arg);
    // One leading '+' is dropped because from_chars does not accept it; a '-' is left for
    // from_chars.
    if (!arg.empty() && arg.front() == '+')
        arg.remove_prefix(1);
    T value{};
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
    // The whole trimmed text must be consumed: "1.5" fails as an int, and "12 V" fails for both
    // types.
    if (arg.empty() || ec != std::errc{} || end != arg.data() + arg.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<int> parseWholeNumber(std::string_view arg) { return parseNumber<int>(arg); }

std::optional<double> parseDecimal(std::string_view arg)
{
    const auto value = parseNumber<double>(arg);
    // from_chars for double also reads "inf" and "nan"; those are refused here.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

} // namespace zem::sim
