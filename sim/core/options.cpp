/*
 * Turns the argument list into a SimConfig in one pass. Options that take a value consume the next
 * argument through a shared lambda. Fault rules and settings are checked as they are read but kept
 * as text, in command-line order. After the loop, `--help` returns at once; otherwise the
 * configuration must name at least one link, and a serial link also needs a data root. Any failure
 * returns nullopt with `error` set.
 */
#include "options.h"

#include "faults.h"
#include "instrument.h"

#include <charconv>

namespace zem::sim {

namespace {

// The whole text must be a decimal integer in [low, high]. Leading blanks, a '+' sign (which
// from_chars rejects), trailing characters or an empty string all give nullopt: "80" passes, "80x"
// and "+80" fail.
std::optional<int> parseInt(const std::string &text, int low, int high)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Splits at the last colon, so a bracketed IPv6 literal keeps its inner colons: "[::1]:5025" gives
// host "::1" and port 5025. A leading colon (empty host) is refused. `port` is written only when
// the port text parses within 0..65535.
bool splitHostPort(const std::string &text, std::string &host, int &port)
{
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    const auto p = parseInt(text.substr(colon + 1), 0, 65535);
    if (!p)
        return false;
    port = *p;
    return true;
}

} // namespace

std::string usageText()
{
    return "usage: zem-sim [--tcp HOST:PORT] [--serial COMn --data-root DIR [--no-pace]]\n"
           "               [--gpib SOCKET [--gpib-address N]] [--control SOCKET] [--log FILE]\n"
           "               [--ready-file FILE] [--idn TEXT] [--fw-date TEXT] [--set KEY=VALUE]...\n"
           "               [--fault RULE]...\n"
           "At least one of --tcp, --serial, --gpib is needed. See sim/README.md.\n";
}

std::optional<SimConfig> parseCommandLine(const std::vector<std::string> &args, std::string &error)
{
    SimConfig config;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &opt = args[i];
        // Advances `i` past the value, so the loop's own ++i moves on to the next option. At the
        // end of the list it sets the error and returns null, and every caller then returns
        // nullopt.
        const auto value = [&]() -> const std::string * {
            if (i + 1 >= args.size()) {
                error = opt + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Parsing continues after `--help`, so later options must still be well formed; only the
        // link checks after the loop are skipped.
        if (opt == "--help" || opt == "-h") {
            config.help = true;
        } else if (opt == "--no-pace") {
            config.pace = false;
        } else if (opt == "--tcp") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            std::string host;
            if (!splitHostPort(*v, host, config.tcpPort)) {
                error = "--tcp needs HOST:PORT, got '" + *v + "'";
                return std::nullopt;
            }
            config.tcpHost = host;
        } else if (opt == "--serial") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            // Only a bare name passes: no '/', and not "." or "..".
            if (v->empty() || v->find('/') != std::string::npos || *v == "." || *v == "..") {
                error = "--serial needs a port name such as COM3";
                return std::nullopt;
            }
            config.serialName = *v;
        } else if (opt == "--gpib-address") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            // GPIB primary addresses run from 0 to 30; without this option the address stays at
            // 15.
            const auto pad = parseInt(*v, 0, 30);
            if (!pad) {
                error = "--gpib-address needs 0..30";
                return std::nullopt;
            }
            config.gpibAddress = *pad;
        } else if (opt == "--fault") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            std::string why;
            // The rule is parsed now so a bad rule fails at startup; the text itself is stored for
            // later use.
            if (!parseFault(*v, why)) {
                error = "--fault " + *v + ": " + why;
                return std::nullopt;
            }
            config.faults.push_back(*v);
        } else if (opt == "--idn" || opt == "--fw-date") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            // These become ("idn", value) or ("fw-date", value) pairs in the same list as `--set`,
            // so their order relative to `--set` options is kept.
            config.settings.emplace_back(opt.substr(2) == "idn" ? "idn" : "fw-date", *v);
        } else if (opt == "--set") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            // Only the first '=' separates key from value, so the value may itself contain '='.
            const auto eq = v->find('=');
            if (eq == std::string::npos) {
                error = "--set needs KEY=VALUE";
                return std::nullopt;
            }
            // A throwaway Instrument tries the setting so an unknown key or bad value fails here;
            // the pair is stored unapplied.
            Instrument probe;
            if (const auto why = probe.applySetting(v->substr(0, eq), v->substr(eq + 1))) {
                error = "--set " + *v + ": " + *why;
                return std::nullopt;
            }
            config.settings.emplace_back(v->substr(0, eq), v->substr(eq + 1));
        } else if (opt == "--data-root" || opt == "--gpib" || opt == "--control" || opt == "--log"
                   || opt == "--ready-file") {
            const auto *v = value();
            if (!v)
                return std::nullopt;
            if (v->empty()) {
                error = opt + " needs a path";
                return std::nullopt;
            }
            if (opt == "--data-root")
                config.dataRoot = *v;
            else if (opt == "--gpib")
                config.gpibSocket = *v;
            else if (opt == "--control")
                config.controlSocket = *v;
            else if (opt == "--log")
                config.logPath = *v;
            else
                config.readyFile = *v;
        } else {
            // Any other argument, including a bare word with no leading dashes, is an error.
            error = "unknown option '" + opt + "'";
            return std::nullopt;
        }
    }
    // With help requested, no link is required.
    if (config.help)
        return config;
    if (!config.tcpHost && !config.serialName && !config.gpibSocket) {
        error = "no link: give --tcp, --serial or --gpib";
        return std::nullopt;
    }
    if (config.serialName && config.dataRoot.empty()) {
        error = "--serial needs --data-root";
        return std::nullopt;
    }
    return config;
}

} // namespace zem::sim
