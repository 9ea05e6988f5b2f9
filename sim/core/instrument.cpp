#include "instrument.h"

#include "scpi.h"

namespace zem::sim {

namespace {

std::vector<std::string_view> patternNodes(std::string_view pattern)
{
    std::vector<std::string_view> nodes;
    if (!pattern.empty() && pattern.front() == ':')
        pattern.remove_prefix(1);
    while (true) {
        const auto colon = pattern.find(':');
        nodes.push_back(pattern.substr(0, colon));
        if (colon == std::string_view::npos)
            return nodes;
        pattern.remove_prefix(colon + 1);
    }
}

bool matches(const CommandEntry &entry, const ParsedCommand &cmd)
{
    if (entry.query != cmd.query)
        return false;
    const auto nodes = patternNodes(entry.pattern);
    if (nodes.size() != cmd.nodes.size())
        return false;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (!keywordMatches(nodes[i], cmd.nodes[i]))
            return false;
    return true;
}

const CommandEntry *lookup(const ParsedCommand &cmd)
{
    for (const CommandEntry &entry : commandTable())
        if (matches(entry, cmd))
            return &entry;
    return nullptr;
}

std::string headerText(const CommandEntry &entry, bool verbose)
{
    std::string out;
    for (std::string_view node : patternNodes(entry.pattern))
        out += ":" + (verbose ? longForm(node) : shortForm(node));
    return out;
}

} // namespace

std::optional<Reply> Instrument::execute(std::string_view line)
{
    if (trim(line).empty())
        return std::nullopt;
    const auto cmd = parseCommand(line);
    if (!cmd) {
        state_.errors.push(scpi_errors::syntax);
        return std::nullopt;
    }
    const CommandEntry *entry = lookup(*cmd);
    if (entry == nullptr) {
        state_.errors.push(scpi_errors::undefinedHeader);
        return std::nullopt;
    }
    const int given = cmd->hasArguments ? static_cast<int>(cmd->args.size()) : 0;
    if (given < entry->minArgs) {
        state_.errors.push(scpi_errors::missingParameter);
        return std::nullopt;
    }
    if (given > entry->maxArgs) {
        state_.errors.push(scpi_errors::parameterNotAllowed);
        return std::nullopt;
    }

    CommandContext ctx(state_, cmd->args);
    entry->handler(ctx);
    if (ctx.failure()) {
        state_.errors.push(*ctx.failure());
        return std::nullopt;
    }
    if (ctx.binaryReply())
        return Reply{*ctx.binaryReply(), true};
    if (!ctx.textReply())
        return std::nullopt;
    std::string text;
    if (state_.header && !cmd->common)
        text = headerText(*entry, state_.verbose) + " ";
    text += *ctx.textReply();
    text += "\r\n";
    return Reply{std::move(text), false};
}

std::string Instrument::canonicalHeader(std::string_view line)
{
    const auto cmd = parseCommand(line);
    const CommandEntry *entry = cmd ? lookup(*cmd) : nullptr;
    if (entry == nullptr)
        return rawHeader(line);
    std::string out = cmd->common ? toUpper(entry->pattern) : headerText(*entry, true);
    if (entry->query)
        out += '?';
    return out;
}

std::optional<std::string> Instrument::applySetting(std::string_view key, std::string_view value)
{
    if (key == "idn") {
        state_.identity = value;
        return std::nullopt;
    }
    if (key == "fw-date") {
        state_.firmwareDate = value;
        return std::nullopt;
    }
    if (key == "header" || key == "verbose") {
        const auto flag = parseBoolean(value);
        if (!flag)
            return std::string(key) + " takes 0 or 1";
        (key == "header" ? state_.header : state_.verbose) = *flag;
        return std::nullopt;
    }
    return "unknown setting '" + std::string(key) + "' (idn, fw-date, header, verbose)";
}

} // namespace zem::sim
