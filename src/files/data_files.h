#pragma once
// Reading a data file on the window's side: the file is read and checked whole before anything
// changes, so a bad file leaves the window as it was.

#include "app/zemform.h"

#include <optional>
#include <string>
#include <string_view>

// What the reader of a file kind (ReadSysConfigText, ReadResultText, ...) makes of a whole file, when
// it takes it. Otherwise nullopt, with "File content Error !" shown, as ReadDataFile says.
template <typename Read>
std::optional<Read> ReadCheckedFile(TZEMForm &form, const std::string &path, bool quietWhenUnopened,
                                    Read (*read)(std::string_view))
{
    const std::optional<QByteArray> bytes = form.ReadDataFile(path, quietWhenUnopened);
    if (!bytes)
        return std::nullopt;
    Read result = read(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (!result.ok) {
        form.RefuseDataFile(path, result.error);
        return std::nullopt;
    }
    return result;
}
