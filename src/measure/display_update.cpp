// Turning one numeric reply into what the measuring page shows: the list's Measure, Max and Min
// columns, the range indicators, the warning marks, the enlarged view and the integrator read-outs.

#include "app/zemform.h"
#include "measure/decode.h"
#include "measure/functions.h"

#include <QLabel>

// Only Measuring, the restart request and ReportMode are copied. ReportMethod stays 0 and both
// stable flags stay false, so decoding from here neither restarts for a stable phase nor freezes
// maximum and minimum.
zem::TrackingFlags TZEMForm::CurrentTrackingFlags() const
{
    zem::TrackingFlags flags;
    flags.Measuring = cycle.Measuring;
    flags.TrackingRestartPending = cycle.TrackingRestartPending;
    flags.ReportMode = ReportMode;
    return flags;
}

void TZEMForm::UpdateMeasDisplay()
{
    // One set of flags serves every field of the reply, so a pending restart reaches each tracked
    // function in it.
    zem::TrackingFlags flags = CurrentTrackingFlags();
    const std::string &reply = shownReply.Line;
    std::size_t start = 0;
    bool timeRead = false;
    // Slot 1 takes the first field, and each field ends at a comma or at the end of the reply. So
    // "a,,b" gives "a", "" and "b", and an empty reply gives one empty field.
    for (int slot = 1;; ++slot) {
        const std::size_t comma = reply.find(',', start);
        const std::string_view field(reply.data() + start, (comma == std::string::npos ? reply.size() : comma) - start);
        // Fields beyond the slot table are stepped over but not decoded.
        if (slot < static_cast<int>(list.SlotFunc.size())) {
            const int func = list.SlotFunc[static_cast<std::size_t>(slot)];
            if (func >= 0 && func < zem::FuncArraySize)
                tracking.MeasText[static_cast<std::size_t>(func)] = zem::DecodeMeasValue(func, field, tracking, flags);
            timeRead = timeRead || func == zem::TimeFunc;
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    if (timeRead)
        ShowIntegTestTime();

    if (cycle.Measuring) {
        // Cleared only after the whole reply, because each function's first reading had to see it.
        cycle.TrackingRestartPending = false;
        if (!cycle.IntegRunning && !cycle.IntegStopped)
            FollowAutoRanges(mainSet);
        for (int row = 1; row <= list.ListItemCount; ++row) {
            const int code = list.ListItemFunc[static_cast<std::size_t>(row)];
            // A screen item code the meter reported outside the list's functions names no function,
            // so the row has no reading.
            if (code < 0 || code >= zem::ListableFunctionCount) {
                for (int column = 2; column <= 4; ++column)
                    SetListCell(row, column, QString());
                continue;
            }
            const auto f = static_cast<std::size_t>(code);
            SetListCell(row, 2, QString::fromStdString(tracking.MeasText[f]));
            SetListCell(row, 3, QString::fromStdString(tracking.MeasMaxText[f]));
            SetListCell(row, 4, QString::fromStdString(tracking.MeasMinText[f]));
        }
        if (!tracking.MeasText[28].empty())
            ShowWarningCode(tracking.MeasText[28]);
        RefreshEnlarge();
    }

    // After a stop, the read-outs keep updating while the post-stop count is at most the limit.
    // They are shown only from the second run tick onward.
    if (cycle.IntegRunning || (cycle.IntegStopped && cycle.IntegPostStopPolls <= cycle.IntegPostStopLimit)) {
        if (cycle.IntegRunning)
            CheckIntegTimeout();
        if (cycle.IntegRunTicks >= 2)
            ShowIntegReadings();
    }
}
