#pragma once
// How replies appear in the wire log: one printable line per reply.

#include <string>
#include <string_view>

namespace zem::sim {

// The trailing LF (and a CR before it) is dropped; other control bytes are shown as \r, \n or
// \xNN so one reply stays one log line.
std::string printableReply(std::string_view bytes, bool binary);

} // namespace zem::sim
