// Any bytes as a saved test result: the reader either refuses it with a reason or returns the
// history values, whatever the length of its lines. Any bytes as a typed save name: a name the
// field accepts gives one folder right inside the results folder, and a text file the history load
// takes.

#include "report/result_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    const zem::ResultRead read = zem::ReadResultText(text);
    if (read.ok != read.error.empty())
        __builtin_trap();

    if (zem::IsValidResultName(text)) {
        const zem::ResultPaths paths = zem::ResultPathsFor("/r", text, "191004134512");
        const std::string_view leaf = std::string_view(paths.Folder).substr(3);
        if (paths.Folder.rfind("/r/", 0) != 0 || leaf.find('/') != std::string_view::npos
            || leaf.find('\\') != std::string_view::npos || leaf == "." || leaf == "..")
            __builtin_trap();
        if (!zem::IsResultFileName(paths.Text) || zem::ResultPictureName(paths.Text) != paths.Picture)
            __builtin_trap();
    }
    return 0;
}
