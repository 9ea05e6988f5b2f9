#pragma once
// The report files are kept in the code page the product's report texts were made in (code page 950),
// while the window holds UTF-8. A text goes into a file in code page 950 only when that is lossless and
// cannot be mistaken for UTF-8 when read back; anything else (a name with accents, say) goes in as
// UTF-8. Reading takes valid UTF-8 as UTF-8 and anything else as code page 950, so both kinds of file,
// and files from older versions, read back to what was shown.

#include <string>
#include <string_view>

namespace zem {

// The bytes a text is written with.
std::string EncodeReportText(std::string_view utf8);
// The UTF-8 text of bytes read from a report file. Bytes that are neither valid UTF-8 nor code page
// 950 come back with U+FFFD in their place.
std::string DecodeReportText(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

} // namespace zem
