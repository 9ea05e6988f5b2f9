/*
 * Converts report text between the UTF-8 the window holds and code page 950, using iconv.
 * EncodeReportText writes code page 950 only when all of these hold: the text has non-ASCII
 * characters, it is valid UTF-8, it converts in full, and the result would not itself pass
 * IsValidUtf8. Otherwise the UTF-8 bytes go out unchanged. DecodeReportText applies the same test
 * in reverse. Bytes that pass IsValidUtf8 are read as UTF-8 and anything else as code page 950,
 * falling back to one character at a time.
 */
#include "report/ansi_text.h"

#include <iconv.h>

#include <cstdint>
#include <optional>

namespace zem {
namespace {

// Converts all of text or nothing.
std::optional<std::string> Convert(const char *to, const char *from, std::string_view text)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(text);
    // Room of four output bytes per input byte plus 16; 3 input bytes give a 28-byte buffer, cut
    // down at the end to what iconv actually wrote.
    std::string out(in.size() * 4 + 16, '\0');
    char *inPtr = in.data();
    std::size_t inLeft = in.size();
    char *outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Success needs the whole input consumed and a final flush call with null input, which writes
    // any closing shift sequence; any iconv error or leftover input gives nullopt.
    const bool ok = done != static_cast<std::size_t>(-1) && inLeft == 0
        && iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        int follow = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            follow = 1;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            code = c & 0x07u;
        } else {
            // Reached by stray continuation bytes 0x80 to 0xBF, the overlong leads 0xC0 and 0xC1,
            // and 0xF5 to 0xFF.
            return false;
        }
        // Refuses a sequence cut off by the end of the input, such as a three-byte lead with only
        // one byte after it.
        if (bytes.size() - i <= static_cast<std::size_t>(follow))
            return false;
        for (int k = 1; k <= follow; ++k) {
            const auto t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0u) != 0x80u)
                return false;
            // E4 B8 AD builds 0x4, then 0x138, then 0x4E2D, which passes the checks below.
            code = (code << 6) | (t & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((follow == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) || (follow == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::string EncodeReportText(std::string_view utf8)
{
    // ASCII reads the same in both encodings, and invalid UTF-8 has no characters to convert, so
    // both are written as given.
    if (IsAscii(utf8) || !IsValidUtf8(utf8))
        return std::string(utf8);
    const std::optional<std::string> cp950 = Convert("CP950", "UTF-8", utf8);
    // A code page 950 result that happened to be valid UTF-8 would be read back as UTF-8, so the
    // UTF-8 original is kept instead.
    if (!cp950 || IsValidUtf8(*cp950))
        return std::string(utf8);
    return *cp950;
}

std::string DecodeReportText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    if (const std::optional<std::string> text = Convert("UTF-8", "CP950", bytes))
        return *text;
    // Neither: keep what can be kept, character by character.
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A high byte is tried together with the byte after it as one two-byte character; a lone
        // high byte at the end gets U+FFFD.
        if (i + 1 < bytes.size()) {
            if (const std::optional<std::string> pair = Convert("UTF-8", "CP950", bytes.substr(i, 2))) {
                out += *pair;
                i += 2;
                continue;
            }
        }
        out += "\xEF\xBF\xBD";
        ++i;
    }
    return out;
}

} // namespace zem
