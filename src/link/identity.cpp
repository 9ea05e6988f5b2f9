/*
 * Turns the meter's identification reply into model, serial and firmware fields, reads the
 * firmware version and date texts as numbers for the comparison with the oldest supported
 * firmware, and trims identity text for the status bar; each function stands alone and shares no
 * state.
 */
#include "identity.h"

#include "app/text.h"
#include "measure/decode.h"

#include <charconv>

namespace zem {

// Splits on the first three commas. For "M,zem ,S1,V1.05" the model is "ZEM", the serial "S1" and
// the firmware "V1.05".
IdentityReply ParseIdentity(std::string_view reply)
{
    IdentityReply identity;
    std::size_t first = std::string_view::npos;
    std::size_t second = std::string_view::npos;
    int commas = 0;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        if (reply[i] != ',')
            continue;
        ++commas;
        if (commas == 1) {
            first = i;
        } else if (commas == 2) {
            second = i;
            // A gap of one means two adjacent commas, so an empty model field is left empty.
            if (i - first > 1) {
                identity.Model = TrimBlanks(reply.substr(first + 1, i - first - 1));
                for (char &c : identity.Model) {
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<char>(c - 'a' + 'A');
                }
            }
        } else {
            if (i - second > 1) {
                identity.Serial = reply.substr(second + 1, i - second - 1);
                identity.Firmware = reply.substr(i + 1);
            }
            // Stopping at the third comma keeps any later commas inside the firmware text.
            break;
        }
    }
    return identity;
}

int32_t FirmwareDateNumber(std::string_view dateText)
{
    if (dateText.size() != 8 || !CheckNumberText(1, dateText))
        return 0;
    int32_t date = 0;
    std::from_chars(dateText.data(), dateText.data() + dateText.size(), date);
    return date;
}

double FirmwareVersionNumber(std::string_view firmware)
{
    if (firmware.empty() || firmware.front() != 'V')
        return 0.0;
    const std::string_view number = firmware.substr(1);
    // Only digits and "."; the conversion must also take the whole rest, so "1.0.5" is unreadable.
    if (number.empty())
        return 0.0;
    for (const char c : number) {
        if ((c < '0' || c > '9') && c != '.')
            return 0.0;
    }
    double version = 0.0;
    const auto result =
        std::from_chars(number.data(), number.data() + number.size(), version, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != number.data() + number.size())
        return 0.0;
    return version;
}

// Both limits must hold: version 1.04 fails whatever the date. "V1.05" parses to the same double
// as the constant, so it passes.
bool FirmwareAccepted(double version, int32_t date)
{
    return version >= MinFirmwareVersion && date >= MinFirmwareDate;
}

std::string ShownIdentityText(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        if (shown.size() == ShownIdentityLength)
            break;
        // Unprintable bytes are dropped before they are counted, so up to 32 printable characters
        // are kept.
        if (c >= ' ' && c <= '~')
            shown += c;
    }
    return shown;
}

} // namespace zem
