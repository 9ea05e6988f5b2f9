#pragma once
// How reply faults change a reply's bytes: corrupted, cut into pieces, with fields or characters
// added or taken away.

#include <string>
#include <vector>

namespace zem::sim {

// The corruption a "garble" fault makes: one character in the middle replaced and the CR before
// the final LF removed, so both a content check and a terminator check can catch it.
std::string garble(std::string bytes, bool binary);

// A reply with `change` more (or, negative, fewer) comma-separated fields: the last field repeated,
// or fields taken off the end. The terminator stays.
std::string changeFieldCount(const std::string &bytes, int change);

// A reply `change` characters longer ('0's added) or shorter before its terminator.
std::string changeLength(const std::string &bytes, int change);

// Cuts bytes into `pieces` parts of nearly equal size (never more parts than bytes).
std::vector<std::string> splitBytes(const std::string &bytes, int pieces);

} // namespace zem::sim
