/*
 * Fixed protocol rules. Upper-casing and the CR LF test prepare command and reply texts, wait
 * times and GPIB read sizes are chosen from the command and link settings, IP text is checked
 * field by field, and GPIB failures are turned into warning texts.
 */
#include "link_rules.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace zem {

std::string UpperAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool EndsWithCrLf(const std::string &text)
{
    return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

int SendWaitMs(bool fastSend, bool cycleSend, int retryCount, const std::string &upperCommand)
{
    // The fast-send wait of 50 ms overrides every other rule, the header query included.
    if (fastSend)
        return 50;
    // The meter needs longer to assemble the header list than to acknowledge a setting.
    if (upperCommand == ":NUMERIC:HEADER?")
        return 300;
    int wait = cycleSend ? 100 : 200;
    // With a cycle send and retry 2 the wait is 100 + 200 = 300 ms. Retry 0, or more than 3, adds
    // nothing.
    if (retryCount >= 1 && retryCount <= 3)
        wait += 100 * retryCount;
    return wait;
}

int ReadChunkSize(const std::string &lastCommand)
{
    // These are exact whole-text matches, so only the upper-case command with nothing after it
    // gets the larger read.
    if (lastCommand == ":RECALL:PROCESSOR:AD:ALL?")
        return 4096;
    if (lastCommand == ":RECALL:PROCESSOR:AD:VOLTAGE?" || lastCommand == ":RECALL:PROCESSOR:AD:CURRENT?")
        return 2048;
    return 1024;
}

bool IsIpAddressText(const std::string &text)
{
    // Leading zeros are refused: some systems read "010" as octal 8, and the socket layer here
    // refuses such a field anyway, so the user would only learn of it as an off-line meter.
    int octets = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t end = std::min(text.find('.', at), text.size());
        const std::size_t digits = end - at;
        // This also catches an empty field, as in "1..2.3" or a trailing dot.
        if (digits < 1 || digits > 3 || (digits > 1 && text[at] == '0'))
            return false;
        int value = 0;
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + (text[i] - '0');
        }
        // A fifth field fails here, as in "1.2.3.4.5".
        if (value > 255 || ++octets > 4)
            return false;
        if (end == text.size())
            return octets == 4;
        at = end + 1;
    }
}

std::string GpibErrorMnemonic(int code)
{
    struct Entry {
        int code;
        const char *name;
    };
    static constexpr std::array<Entry, 22> kNames{
        {{0, "EDVR"},  {1, "ECIC"},  {2, "ENOL"},  {3, "EADR"},  {4, "EARG"},  {5, "ESAC"},  {6, "EABO"},  {7, "ENEB"},
         {8, "EDMA"},  {10, "EOIP"}, {11, "ECAP"}, {12, "EFSO"}, {14, "EBUS"}, {15, "ESTB"}, {16, "ESRQ"}, {20, "ETAB"},
         {21, "ELCK"}, {22, "EARM"}, {23, "EHDL"}, {26, "EWIP"}, {27, "ERST"}, {28, "EPWR"}}};
    // The table is searched in full, so unlisted codes such as 9, 13 or 30 give the empty text.
    for (const Entry &e : kNames)
        if (e.code == code)
            return e.name;
    return {};
}

namespace {
std::string Hex(int status)
{
    char text[16];
    // The cast prints a negative status as its unsigned bits, at most eight hex digits, which fit
    // in the buffer.
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(status));
    return text;
}
} // namespace

std::string GpibOpenFailedText(int status, int error)
{
    return "Unable to open device \n ibsta = 0x" + Hex(status) + "iberr = " + std::to_string(error) + "\n";
}

std::string GpibSetupFailedText(const std::string &message, int status, int error)
{
    // An unnamed iberr code leaves empty parentheses; error 2 gives "(ENOL)".
    return "Error : " + message + "\n ibsta = 0x" + Hex(status) + " iberr = " + std::to_string(error) + "("
           + GpibErrorMnemonic(error) + ")\n";
}

} // namespace zem
