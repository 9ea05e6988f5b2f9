/*
 * Alters a reply's bytes to act out reply faults; each function returns an edited copy. The shared
 * terminator split keeps a final LF or CR LF out of the edit and adds it back afterwards, so field
 * and length changes touch only the body. Garble handles the terminator itself, and splitting
 * treats the reply as plain bytes.
 */
#include "reply_edits.h"

#include <algorithm>
#include <utility>

namespace zem::sim {

namespace {

// The reply without its final CR LF (or LF), and that terminator.
std::pair<std::string, std::string> splitTerminator(const std::string &bytes)
{
    std::size_t body = bytes.size();
    // Only a final LF counts as a terminator; a lone trailing CR stays in the body.
    if (body > 0 && bytes[body - 1] == '\n') {
        --body;
        if (body > 0 && bytes[body - 1] == '\r')
            --body;
    }
    return {bytes.substr(0, body), bytes.substr(body)};
}

} // namespace

std::string garble(std::string bytes, bool binary)
{
    std::size_t body = bytes.size();
    // Binary replies keep their terminator untouched and only have a byte flipped.
    if (!binary && body > 0 && bytes[body - 1] == '\n') {
        --body;
        if (body > 0 && bytes[body - 1] == '\r') {
            bytes.erase(body - 1, 1);
            --body;
        }
    }
    if (body > 0) {
        // The middle of the body, excluding LF. Text: "1,2\r\n" loses its CR, then ',' at index 1
        // becomes '#', giving "1#2\n"; a '#' would become '*'. Binary bytes are XORed with 0x5A.
        char &c = bytes[body / 2];
        c = binary ? static_cast<char>(c ^ 0x5A) : (c == '#' ? '*' : '#');
    }
    return bytes;
}

std::string changeFieldCount(const std::string &bytes, int change)
{
    auto [body, terminator] = splitTerminator(bytes);
    if (change > 0) {
        // The last field is repeated: "1,2" with +1 gives "1,2,2"; a body without commas is
        // repeated whole.
        const auto comma = body.rfind(',');
        const std::string last = comma == std::string::npos ? body : body.substr(comma + 1);
        for (int i = 0; i < change; ++i)
            body += ',' + last;
    } else {
        for (int i = 0; i < -change && !body.empty(); ++i) {
            const auto comma = body.rfind(',');
            // Cuts from the last comma; with no comma left the whole body goes, and the loop stops
            // on the empty body.
            body.erase(comma == std::string::npos ? 0 : comma);
        }
    }
    return body + terminator;
}

std::string changeLength(const std::string &bytes, int change)
{
    auto [body, terminator] = splitTerminator(bytes);
    if (change > 0)
        body.append(static_cast<std::size_t>(change), '0');
    else
        body.erase(body.size() - std::min(body.size(), static_cast<std::size_t>(-change)));
    return body + terminator;
}

std::vector<std::string> splitBytes(const std::string &bytes, int pieces)
{
    std::vector<std::string> out;
    // At least one piece and no more pieces than bytes; an empty reply gives one empty piece.
    const std::size_t n = std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(pieces), bytes.size()));
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The first size % n pieces get one extra byte: 10 bytes in 3 pieces gives 4, 3 and 3.
        const std::size_t size = bytes.size() / n + (i < bytes.size() % n ? 1 : 0);
        out.push_back(bytes.substr(at, size));
        at += size;
    }
    return out;
}

} // namespace zem::sim
