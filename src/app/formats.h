#pragma once
// Number, date and time conventions the product fixes for every command, reply and file, whatever the
// user's locale says: "." as decimal point, dates as MM/DD/yyyy, times as HH:mm:ss.

#include <ctime>
#include <string>

namespace zem {

// True when a typed number may use a comma as decimal separator: the locale's decimal separator is
// "," or its thousands separator is ".".
bool LocaleUsesComma(const std::string &decimalSeparator, const std::string &groupSeparator);

// Fixed-point text with "." as decimal point, independent of the C and Qt locales.
std::string FormatFixed(double value, int decimals);

std::string FormatDate(const std::tm &t);     // 10/04/2019
std::string FormatTime(const std::tm &t);     // 10:32:01
std::string FormatExeDate(const std::tm &t);  // 2019/10/04-10:32:01

} // namespace zem
