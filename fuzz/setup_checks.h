#pragma once
// What the fuzz targets of the set-up files check in a set-up read from any bytes: every item is
// one the setting controls offer, so the page can show it.

#include "files/setup_text.h"

namespace setup_checks {

inline bool Within(int value, int count)
{
    return value >= 0 && value < count;
}

inline bool IsShowable(const zem::MeterSetup &s)
{
    return Within(s.MeasureMode, 3) && Within(s.CrestFactor, 2) && Within(s.VoltRange, 6) && Within(s.CurrentRange, 12)
           && Within(s.SyncSource, 3) && Within(s.Filter, 2) && Within(s.AutoZero, 2) && Within(s.Harmonics, 3)
           && Within(s.Average, 7) && Within(s.Lcd, 2) && Within(s.DisplayPage, 7) && Within(s.MaxHold, 2);
}

} // namespace setup_checks
