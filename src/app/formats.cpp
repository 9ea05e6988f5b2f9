/*
 * Produces the fixed text forms of numbers, dates and times. Numbers go through std::to_chars and
 * dates and times through snprintf with integer fields only, so no locale setting changes the
 * output.
 */
#include "formats.h"

#include <charconv>
#include <cstdio>

namespace zem {

bool LocaleUsesComma(const std::string &decimalSeparator, const std::string &groupSeparator)
{
    return decimalSeparator == "," || groupSeparator == ".";
}

std::string FormatFixed(double value, int decimals)
{
    char text[64];
    // to_chars never consults a locale, unlike printf.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // A value whose text does not fit the 64-byte buffer yields an empty string instead of cut-off
    // text.
    if (result.ec != std::errc())
        return {};
    return std::string(text, result.ptr);
}

namespace {
std::string Format(const char *pattern, int a, int b, int c)
{
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
}
} // namespace

// tm_mon counts from 0 and tm_year from 1900; for example, tm_mon 9 and tm_year 119 print as
// "10/../2019".
std::string FormatDate(const std::tm &t) { return Format("%02d/%02d/%04d", t.tm_mon + 1, t.tm_mday, t.tm_year + 1900); }

std::string FormatTime(const std::tm &t) { return Format("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec); }

std::string FormatExeDate(const std::tm &t)
{
    return Format("%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) + "-" + FormatTime(t);
}

} // namespace zem
