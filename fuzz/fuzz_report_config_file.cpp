// Any bytes as a report configuration file: the reader either refuses it with a reason or returns
// values the page can show, which the writer writes back to a file that reads back the same. Any
// bytes as a chosen save name: the name rule's result is a report configuration file name.

#include "report/report_config_file.h"
#include "setup_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using setup_checks::Within;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    if (!zem::IsReportConfigName(zem::ReportConfigSaveName(text)))
        __builtin_trap();

    const zem::ReportConfigRead read = zem::ReadReportConfigText(text);
    if (read.ok != read.error.empty())
        __builtin_trap();
    if (!read.ok)
        return 0;
    if (!setup_checks::IsShowable(read.config.System))
        __builtin_trap();
    const zem::StopTime &stop = read.config.Stop;
    if (!Within(stop.hours, 10000) || !Within(stop.minutes, 100) || !Within(stop.seconds, 100))
        __builtin_trap();
    for (int row = 1; row <= zem::kLimitRows; ++row) {
        const zem::LimitRowTexts &cells = read.config.Limits[static_cast<std::size_t>(row - 1)];
        const auto units = zem::LimitUnitChoices(row);
        for (const std::string &unit : {cells.maxUnit, cells.minUnit})
            if (std::find(units.begin(), units.end(), unit) == units.end())
                __builtin_trap();
    }

    const zem::ReportConfigHead head{"2026/01/01", "00:00:00", "/cfg/Fuzz_ReportConfig.txt", "Version:1.191004", ""};
    const zem::ReportConfigRead again = zem::ReadReportConfigText(zem::WriteReportConfigText(head, read.config));
    if (!again.ok || !(again.config == read.config))
        __builtin_trap();
    return 0;
}
