// Any bytes as the calibration record (":CAL:RECORD?" reply without its CR LF): the field count that
// decides whether it is asked again, and storing it into the waveform display's gains and zero counts.

#include "link/setup_record.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {
bool Plausible(const zem::CalibrationRecord &cal)
{
    // Fields are stored only when they hold digits and "." alone: no sign, no exponent, no "inf".
    for (double gain : cal.VoltGainPos)
        if (!std::isfinite(gain) || gain < 0.0)
            return false;
    for (double gain : cal.VoltGainNeg)
        if (!std::isfinite(gain) || gain < 0.0)
            return false;
    for (double gain : cal.CurrGainPos)
        if (!std::isfinite(gain) || gain < 0.0)
            return false;
    for (double gain : cal.CurrGainNeg)
        if (!std::isfinite(gain) || gain < 0.0)
            return false;
    for (int zero : cal.VoltZero)
        if (zero < 0)
            return false;
    // The record's last field is taken as a whole number whatever came before it, sign included, so
    // the top current range's zero count may be any int; the others passed the digits-only check.
    for (std::size_t range = 0; range + 1 < cal.CurrZero.size(); ++range)
        if (cal.CurrZero[range] < 0)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string reply(reinterpret_cast<const char *>(data), size);
    const int count = zem::CountCalibrationFields(reply);
    if (count < 1 || static_cast<size_t>(count) > size + 1)
        __builtin_trap();
    zem::CalibrationRecord cal;
    zem::StoreCalibrationRecord(reply, cal);
    if (!Plausible(cal))
        __builtin_trap();
    return 0;
}
