// The command transcript: what it keeps, how it shows the wire, and lines from two threads.

#include "link/transcript.h"

#include <gtest/gtest.h>

#include <thread>

using zem::Transcript;
using Dir = Transcript::Direction;

// Records are dropped until setRecording(true). Numbering counts every kept line from 1, so once
// the oldest fall off, 10005 lines start at number 6. Link 1 shows as RS232.
TEST(Transcript, RecordsNothingUntilSwitchedOnAndKeepsTheLastTenThousand)
{
    Transcript t;
    t.record(3, Dir::Sent, "*IDN?");
    EXPECT_TRUE(t.linesAfter(0).empty());

    t.setRecording(true);
    for (int i = 1; i <= 10005; ++i)
        t.record(1, Dir::Sent, ":LINE" + std::to_string(i));
    const auto lines = t.linesAfter(0);
    ASSERT_EQ(lines.size(), Transcript::kKeptLines);
    EXPECT_EQ(lines.front().number, 6u);
    EXPECT_EQ(lines.front().text, ":LINE6");
    EXPECT_EQ(lines.back().number, 10005u);
    EXPECT_EQ(lines.back().link, "RS232");
    // A reader that has shown up to line 10003 gets the two after it.
    const auto next = t.linesAfter(10003);
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0].text, ":LINE10004");

    t.setRecording(false);
    t.record(1, Dir::Sent, "late");
    EXPECT_EQ(t.linesAfter(10005).size(), 0u);
}

// Shown drops one trailing CRLF and escapes an inner CR and LF, backslashes, control bytes and
// non-ASCII bytes as uppercase \xHH.
TEST(Transcript, ShowsTheWireReadably)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {":NUMERIC:VALUE?\r\n", ":NUMERIC:VALUE?"},
        {"+230.11E+00,+0.4001E+00\r\n", "+230.11E+00,+0.4001E+00"},
        {"half a rep", "half a rep"},                                // no line end yet
        {"a\r\nb\r\n", "a\\r\\nb"},                                  // two lines in one piece
        {std::string("\x1b[31m\x00\xff", 7), "\\x1B[31m\\x00\\xFF"}, // control and binary bytes
        {"C:\\path", "C:\\\\path"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Transcript::Shown(c.bytes), c.shown) << c.shown;

    const std::string wave(2002, 'w');
    // Longer payloads are cut to kShownBytes and followed by the total byte count.
    EXPECT_EQ(Transcript::Shown(wave), std::string(Transcript::kShownBytes, 'w') + " ... (2002 bytes)");
}

// Two threads record at once: numbers run 1 to 4000 without a gap, and each link's lines keep
// their thread's order. Link 3 shows as LAN.
TEST(Transcript, LinesFromTwoThreadsKeepEachThreadsOrder)
{
    Transcript t;
    t.setRecording(true);
    auto writer = [&t](int link) {
        for (int i = 0; i < 2000; ++i)
            t.record(link, Dir::Received, std::to_string(i));
    };
    std::thread a(writer, 3);
    std::thread b(writer, 4);
    a.join();
    b.join();
    const auto lines = t.linesAfter(0);
    ASSERT_EQ(lines.size(), 4000u);
    int nextLan = 0;
    int nextGpib = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].number, i + 1);
        int &next = lines[i].link == "LAN" ? nextLan : nextGpib;
        EXPECT_EQ(lines[i].text, std::to_string(next++));
    }
    EXPECT_EQ(nextLan, 2000);
    EXPECT_EQ(nextGpib, 2000);
}
