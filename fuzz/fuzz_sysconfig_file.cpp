// Any bytes as a system configuration file: the reader either refuses it with a reason or returns
// values the page can show, which the writer writes back to a file that reads back the same. Any
// bytes as a chosen save name: the name rule's result is a configuration file name in the same
// folder.

#include "files/sysconfig_file.h"
#include "measure/functions.h"
#include "setup_checks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using setup_checks::Within;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const std::string saved = zem::SysConfigSaveName(text);
    if (!zem::IsSysConfigName(saved) || zem::FolderOf(saved) != zem::FolderOf(text))
        __builtin_trap();

    const zem::SysConfigRead read = zem::ReadSysConfigText(text);
    if (read.ok != read.error.empty())
        __builtin_trap();
    if (!read.ok)
        return 0;
    const zem::SysConfig &c = read.config;
    if (!setup_checks::IsShowable(c) || !Within(c.IntegMode, 2) || !Within(c.IntegFunc, 2))
        __builtin_trap();
    if (c.ListFunctions.empty() || c.ListFunctions.size() > static_cast<std::size_t>(zem::kSysConfigMaxListRows))
        __builtin_trap();
    for (const std::string &name : c.ListFunctions)
        if (!zem::LookUpFunction(name))
            __builtin_trap();

    const zem::SysConfigHead head{"2026/01/01", "00:00:00", "/cfg/Fuzz_SysConfig.txt", "Version:1.191004", ""};
    const zem::SysConfigRead again = zem::ReadSysConfigText(zem::WriteSysConfigText(head, c));
    if (!again.ok || !(again.config == c))
        __builtin_trap();
    return 0;
}
