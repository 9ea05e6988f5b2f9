/*
 * Writes timestamped lines to an optional file. If open() fails the log stays off and every write
 * returns at once. Each line is built whole, written with one fwrite and flushed straight away, so
 * a reader sees complete lines.
 */
#include "wire_log.h"

#include <cerrno>
#include <cstring>

namespace zem::sim {

WireLog::WireLog() : start_(Clock::now()) {}

WireLog::~WireLog()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

bool WireLog::open(const std::string &path, std::string &error)
{
    file_ = std::fopen(path.c_str(), "we");
    if (file_ == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void WireLog::write(std::string_view link, char dir, std::string_view text)
{
    if (file_ == nullptr)
        return;
    // Seconds count from construction, not from open(); 1.5 s prints as 1.500000.
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%.6f ", seconds);
    std::string line = stamp;
    line.append(link);
    line += ' ';
    line += dir;
    line += ' ';
    // A received line may hold any byte; keep the log one event per line.
    for (char c : text)
        line += (c == '\n' || c == '\r' || c == '\0') ? ' ' : c;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
}

} // namespace zem::sim
