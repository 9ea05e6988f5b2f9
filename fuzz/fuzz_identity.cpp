// Any bytes as an identification reply and as a firmware date reply.
// Input: the identification reply, then optionally "\n" and the date reply.

#include "link/identity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string_view reply = input.substr(0, newline);
    const std::string_view date = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    const zem::IdentityReply id = zem::ParseIdentity(reply);
    // What the scan returns is taken from the reply: never longer than it, and the model is trimmed
    // and has no lower-case letter.
    if (id.Model.size() + id.Serial.size() + id.Firmware.size() > reply.size())
        __builtin_trap();
    for (const char c : id.Model) {
        if (c >= 'a' && c <= 'z')
            __builtin_trap();
    }
    if (!id.Model.empty() && (static_cast<unsigned char>(id.Model.front()) <= ' ' ||
                              static_cast<unsigned char>(id.Model.back()) <= ' '))
        __builtin_trap();
    // Serial and firmware are the reply's tail after the second comma, as they came.
    if (!id.Serial.empty()) {
        const std::string tail = "," + id.Serial + "," + id.Firmware;
        if (reply.size() < tail.size() || reply.substr(reply.size() - tail.size()) != tail)
            __builtin_trap();
    } else if (!id.Firmware.empty()) {
        __builtin_trap();
    }

    const double version = zem::FirmwareVersionNumber(id.Firmware);
    const int32_t dateNumber = zem::FirmwareDateNumber(date);
    if (version < 0.0 || dateNumber < 0 || dateNumber > 99999999)
        __builtin_trap();
    (void)zem::FirmwareAccepted(version, dateNumber);
    return 0;
}
