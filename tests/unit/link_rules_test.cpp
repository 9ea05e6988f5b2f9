/*
 * Checks the link layer's rules with table-driven cases: the wait after sending a command, the
 * read chunk size for each query, detection of a CR LF reply end, the GPIB error mnemonics and
 * message texts, dotted IPv4 text and the wait for a bulk reply. Each test passes literal inputs
 * to one zem function and compares the exact output, so any change to wording or spacing in those
 * functions fails here.
 */
#include "link/link_rules.h"
#include "link/setup_record.h"

#include <gtest/gtest.h>

namespace {

TEST(SendWait, FollowsContextInOrder)
{
    struct Case {
        bool fast;
        bool cycle;
        int retry;
        const char *command;
        int wait;
    };
    // Read down the table: fast mode gives 50 ms whatever else is set; otherwise the header query
    // gets 300 ms; otherwise the base is 200 ms, or 100 ms in a cycle, plus 100 ms for each retry
    // from 1 to 3, so retry 3 in a cycle gives 100 + 300 = 400, and a retry of 4 or -1 adds
    // nothing.
    const Case cases[] = {
        {true, false, 0, ":NUMERIC:HEADER?", 50}, // a burst of set-up commands wins over everything
        {true, true, 3, "*IDN?", 50},
        {false, false, 0, ":NUMERIC:HEADER?", 300},
        {false, true, 2, ":NUMERIC:HEADER?", 300}, // the header wait ignores retries and the cycle
        {false, false, 0, "*IDN?", 200},
        {false, true, 0, ":NUMERIC:VALUE?", 100},
        {false, false, 1, "*IDN?", 300},
        {false, false, 2, "*IDN?", 400},
        {false, false, 3, "*IDN?", 500},
        {false, false, 4, "*IDN?", 200}, // beyond three retries nothing more is added
        {false, true, 3, ":NUMERIC:VALUE?", 400},
        {false, false, -1, "*IDN?", 200},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::SendWaitMs(c.fast, c.cycle, c.retry, c.command), c.wait)
            << c.command << " fast=" << c.fast << " cycle=" << c.cycle << " retry=" << c.retry;
}

TEST(SendWait, LowerCaseHeaderQueryGetsTheLongWaitOnceUpperCased)
{
    // UpperAscii raises only the ASCII letters, as the digit 0 in "0ff" shows, and SendWaitMs
    // receives its output here.
    EXPECT_EQ(zem::SendWaitMs(false, false, 0, zem::UpperAscii(":numeric:header?")), 300);
    EXPECT_EQ(zem::UpperAscii(":DISPlAY:PAGE meas 0ff"), ":DISPLAY:PAGE MEAS 0FF");
}

TEST(ReadChunk, WaveformQueriesReadLongBlocks)
{
    // Only the processor's full A/D recall reads 4096-byte chunks, and its voltage and current
    // recalls read 2048; the same query without PROCESSOR, any other command and an empty one read
    // 1024.
    EXPECT_EQ(zem::ReadChunkSize(":RECALL:PROCESSOR:AD:ALL?"), 4096);
    EXPECT_EQ(zem::ReadChunkSize(":RECALL:PROCESSOR:AD:VOLTAGE?"), 2048);
    EXPECT_EQ(zem::ReadChunkSize(":RECALL:PROCESSOR:AD:CURRENT?"), 2048);
    EXPECT_EQ(zem::ReadChunkSize(":RECALL:AD:ALL?"), 1024);
    EXPECT_EQ(zem::ReadChunkSize("*IDN?"), 1024);
    EXPECT_EQ(zem::ReadChunkSize(""), 1024);
}

TEST(ReplyEnd, OnlyCrLfTerminates)
{
    // Only a final CR followed by LF ends a reply; a lone LF, the reversed pair and an empty text
    // do not.
    EXPECT_TRUE(zem::EndsWithCrLf("a\r\n"));
    EXPECT_TRUE(zem::EndsWithCrLf("\r\n"));
    EXPECT_FALSE(zem::EndsWithCrLf("a\n"));
    EXPECT_FALSE(zem::EndsWithCrLf("a\n\r"));
    EXPECT_FALSE(zem::EndsWithCrLf("\n"));
    EXPECT_FALSE(zem::EndsWithCrLf(""));
}

TEST(GpibText, MnemonicsOfTheStandardAndGaps)
{
    const std::pair<int, const char *> named[] = {
        {0, "EDVR"},  {1, "ECIC"},  {2, "ENOL"},  {3, "EADR"},  {4, "EARG"},  {5, "ESAC"},
        {6, "EABO"},  {7, "ENEB"},  {8, "EDMA"},  {10, "EOIP"}, {11, "ECAP"}, {12, "EFSO"},
        {14, "EBUS"}, {15, "ESTB"}, {16, "ESRQ"}, {20, "ETAB"}, {21, "ELCK"}, {22, "EARM"},
        {23, "EHDL"}, {26, "EWIP"}, {27, "ERST"}, {28, "EPWR"},
    };
    // Each code that has a standard mnemonic maps to it; the gaps 9, 13, 17 to 19, 24 and 25, and
    // codes outside 0 to 28, give an empty text.
    for (const auto &[code, name] : named)
        EXPECT_EQ(zem::GpibErrorMnemonic(code), name) << code;
    for (int code : {-1, 9, 13, 17, 18, 19, 24, 25, 29, 100})
        EXPECT_EQ(zem::GpibErrorMnemonic(code), "") << code;
}

TEST(GpibText, MessagesAreSpelledExactly)
{
    // The open-failure text prints ibsta in lower-case hex without padding and runs straight on
    // into iberr with no blank. The setup-failure text has a blank there and adds the mnemonic in
    // parentheses, which are empty for a gap code such as 9.
    EXPECT_EQ(zem::GpibOpenFailedText(0x8000, 0), "Unable to open device \n ibsta = 0x8000iberr = 0\n");
    EXPECT_EQ(zem::GpibOpenFailedText(0xc100, 6), "Unable to open device \n ibsta = 0xc100iberr = 6\n");
    EXPECT_EQ(zem::GpibSetupFailedText("Unable to clear device", 0x8000, 2),
              "Error : Unable to clear device\n ibsta = 0x8000 iberr = 2(ENOL)\n");
    EXPECT_EQ(zem::GpibSetupFailedText("Unable to read data from the device", 0xc000, 9),
              "Error : Unable to read data from the device\n ibsta = 0xc000 iberr = 9()\n");
}

} // namespace

namespace {

TEST(IpAddressText, FourDecimalOctetsFromZeroTo255)
{
    // Accepted text has exactly four dot-separated decimal octets from 0 to 255, with no leading
    // zero, sign, blank, hex prefix or other separator.
    const std::pair<const char *, bool> cases[] = {
        {"192.168.0.101", true},
        {"1.2.3.4", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"10.0.100.9", true},
        // An octet above 255, or missing.
        {"999.1.1.1", false},
        {"1.1.1.256", false},
        {"...", false},
        {"1..2.3", false},
        {".1.2.3", false},
        {"1.2.3.", false},
        {"", false},
        // Five or three octets, or one of four digits.
        {"1.2.3.4.5", false},
        {"1.2.3", false},
        {"1234.1.1.1", false},
        // A leading zero reads as octal on some systems.
        {"192.168.0.01", false},
        // Signs, letters, blanks and other separators.
        {"+1.-2.3.4", false},
        {"192.168.0.1a", false},
        {"192.168.0.1 ", false},
        {" 192.168.0.1", false},
        {"192,168,0,1", false},
        {"0x7f.0.0.1", false},
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(zem::IsIpAddressText(text), ok) << '"' << text << '"';
}

} // namespace

namespace {

// Per the cases, at speed index 0 the wait is the record length minus 40 ms (597 → 557, 500 → 460,
// 600 → 560), and higher indexes wait less for the same record. No case's wait falls below 60 ms,
// as the 50-character record and both long records at index 4 show.
TEST(BulkReplyWait, GrowsWithTheRecordBeyondWhatTheLinkBuffers)
{
    // The 597-character set-up record at each speed index; the calibration record's 500 and 600.
    const struct {
        int length, speedIndex, ms;
    } cases[] = {
        {597, 0, 557}, {597, 1, 270}, {597, 2, 115}, {597, 3, 63}, {597, 4, 60},
        {500, 0, 460}, {600, 0, 560}, {50, 0, 60},   {1152, 4, 60}, {1153, 4, 60},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zem::BulkReplyWaitMs(c.length, c.speedIndex), c.ms) << c.length << " at " << c.speedIndex;
}

} // namespace
