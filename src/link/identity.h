#pragma once
// What the meter says about itself in its *IDN? reply and its firmware date, and whether its firmware
// is recent enough for this program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zem {

inline constexpr std::string_view MeterModel = "ZEM-4410";
// Oldest firmware that carries the commands this program sends.
inline constexpr double MinFirmwareVersion = 1.05;
inline constexpr int32_t MinFirmwareDate = 20181009;

struct IdentityReply {
    std::string Model;    // second field, blanks around it removed, upper case
    std::string Serial;   // third field as it came
    std::string Firmware; // everything after the third comma, as it came ("V1.05")
};

// Splits an identification reply "maker,model,serial,firmware". A model field that is empty is left
// empty; an empty serial field ends the scan and leaves serial and firmware empty, as does a reply
// with fewer than three commas.
IdentityReply ParseIdentity(std::string_view reply);

// The firmware date reply as a number when it is exactly eight digits ("20181009"), else 0.
int32_t FirmwareDateNumber(std::string_view dateText);

// The firmware text after its leading "V" as a number ("V1.05" gives 1.05), else 0: when the "V" is
// missing or the rest is not a plain decimal number.
double FirmwareVersionNumber(std::string_view firmware);

// True when both version and date reach the oldest firmware this program supports.
bool FirmwareAccepted(double version, int32_t date);

// Serial number or firmware text as the status bar shows it: printable ASCII only (a garbled reply
// can carry control bytes), cut to ShownIdentityLength characters so that a runaway reply cannot
// push the rest of the status line out of sight. The stored identity stays as it came.
inline constexpr std::size_t ShownIdentityLength = 32;
std::string ShownIdentityText(std::string_view text);

} // namespace zem
