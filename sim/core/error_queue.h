#pragma once
// The meter's error queue, read one entry at a time with ":STATUS:ERROR?".

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace zem::sim {

struct ScpiError {
    int code;
    std::string_view message;
};

namespace scpi_errors {
inline constexpr ScpiError syntax{-102, "Syntax error"};
inline constexpr ScpiError parameterNotAllowed{-108, "Parameter not allowed"};
inline constexpr ScpiError missingParameter{-109, "Missing parameter"};
inline constexpr ScpiError undefinedHeader{-113, "Undefined header"};
inline constexpr ScpiError headerSuffixOutOfRange{-114, "Header suffix out of range"};
inline constexpr ScpiError illegalParameter{-224, "Illegal parameter value"};
inline constexpr ScpiError queueOverflow{-350, "Queue overflow"};
} // namespace scpi_errors

class ErrorQueue {
public:
    static constexpr std::size_t capacity = 32;

    // When full, the newest entry is replaced by "Queue overflow" so the reader learns that
    // errors were lost, as SCPI instruments do.
    void push(ScpiError error);
    std::optional<ScpiError> pop();
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

    // The reply text for one entry: -113,"Undefined header"
    static std::string format(const ScpiError &error);

private:
    std::deque<ScpiError> entries_;
};

} // namespace zem::sim
