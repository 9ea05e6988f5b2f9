// The meter's command handling without any link: what each line does to the replies and to the
// error queue.

#include "instrument.h"
#include "line_splitter.h"
#include "wire_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zem::sim;

namespace {

// Runs the lines through a fresh meter and returns every reply in order.
std::vector<std::string> run(const std::vector<std::string> &lines, Instrument &meter)
{
    // Only lines for which execute returns a reply add an entry, so settings, blank lines and
    // refused commands leave no trace here. The result lines up with the queries, not with the
    // input lines.
    std::vector<std::string> replies;
    for (const auto &line : lines)
        if (auto reply = meter.execute(line))
            replies.push_back(reply->bytes);
    return replies;
}

// One table row: name becomes the test name, lines go in order to a single meter, and replies is
// the complete list of replies expected from them, each with its CR LF terminator.
struct Exchange {
    const char *name;
    std::vector<std::string> lines;
    std::vector<std::string> replies;
};

// Expected reply bytes, each ending in the CR LF that every reply carries.
const std::string idn = "VALMORA,ZEM-4410,A1234567,V1.06\r\n";
const std::string date = "20190801\r\n";
const std::string noError = "No Error\r\n";
const std::string undefinedHeader = "-113,\"Undefined header\"\r\n";

// Each row starts from a new Instrument, so header, verbose and queue state never carry over
// between rows. In errors_come_out_oldest_first, five bad lines each queue one error; the six
// queries then return them in arrival order, and the sixth finds the queue empty and answers "No
// Error".
const Exchange exchanges[] = {
    {"identity", {"*IDN?"}, {idn}},
    {"identity_lower_case", {"*idn?"}, {idn}},
    {"date_long_form", {":SYSTem:FIRMware:DATE?"}, {date}},
    {"date_short_form", {":SYST:FIRM:DATE?"}, {date}},
    {"date_without_colon_lower_case", {"syst:firm:date?"}, {date}},
    {"date_mixed_long_and_short", {":SYSTEM:FIRM:Date?"}, {date}},
    {"blanks_around_command", {"  *IDN?  "}, {idn}},
    {"empty_and_blank_lines_are_no_commands", {"", "   ", ":STAT:ERR?"}, {noError}},
    {"unknown_command_queued_then_queue_empty",
     {"FOO?", ":STATUS:ERROR?", ":STATUS:ERROR?"},
     {undefinedHeader, noError}},
    {"truncated_keyword_is_unknown", {":SYSTE:FIRM:DATE?", ":STAT:ERR?"}, {undefinedHeader}},
    {"query_form_of_a_setting_only_command", {"*CLS?", ":STAT:ERR?"}, {undefinedHeader}},
    {"setting_form_of_a_query_only_command", {"*IDN", ":STAT:ERR?"}, {undefinedHeader}},
    {"errors_come_out_oldest_first",
     {"FOO", ":COMM:HEAD 2", ":COMM:HEAD", "*IDN? 1", "::X", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?",
      ":STAT:ERR?", ":STAT:ERR?"},
     {undefinedHeader, "-224,\"Illegal parameter value\"\r\n", "-109,\"Missing parameter\"\r\n",
      "-108,\"Parameter not allowed\"\r\n", "-102,\"Syntax error\"\r\n", noError}},
    {"cls_empties_the_queue", {"FOO", "BAR", "*CLS", ":STAT:ERR?"}, {noError}},
    {"header_on_short_form",
     {":COMM:HEAD 1", ":SYST:FIRM:DATE?", ":COMM:HEAD?"},
     {":SYST:FIRM:DATE 20190801\r\n", ":COMM:HEAD 1\r\n"}},
    {"header_on_verbose_long_form",
     {":COMMunicate:HEADer ON", ":COMMunicate:VERBose 1", ":SYST:FIRM:DATE?", ":STAT:ERR?"},
     {":SYSTEM:FIRMWARE:DATE 20190801\r\n", ":STATUS:ERROR No Error\r\n"}},
    {"header_never_on_common_commands", {":COMM:HEAD 1", "*IDN?"}, {idn}},
    {"header_off_again", {":COMM:HEAD 1", ":COMM:HEAD 0", ":COMM:HEAD?", ":COMM:VERB?"}, {"0\r\n", "0\r\n"}},
    {"verbose_query", {":COMMUNICATE:VERBOSE 1", ":COMMUNICATE:VERBOSE?"}, {"1\r\n"}},
    {"zero_ff_spelling_means_off",
     {":COMMunicate:REMote 1", ":COMMunicate:REMote 0FF", ":COMM:REM?", ":STAT:ERR?"},
     {"0\r\n", noError}},
    {"on_spelling_means_on", {":comm:rem on", ":comm:rem?"}, {"1\r\n"}},
};

// Lets gtest name a failing row by its name instead of dumping the vectors it holds.
void PrintTo(const Exchange &exchange, std::ostream *out)
{
    *out << exchange.name;
}

class InstrumentExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(InstrumentExchange, RepliesAsTheMeterDoes)
{
    // A meter per parameter, so the expected replies depend only on that row's lines.
    Instrument meter;
    EXPECT_EQ(run(GetParam().lines, meter), GetParam().replies);
}

// The generator turns each row's name into the test's name, so names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, InstrumentExchange, ::testing::ValuesIn(exchanges),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Instrument, FullErrorQueueReportsOverflowLast)
{
    Instrument meter;
    // Forty refused lines queue more errors than the queue holds. The expectations index
    // replies[capacity] among 34 replies, so they rely on capacity being at most 33.
    for (int i = 0; i < 40; ++i)
        meter.execute("FOO");
    std::vector<std::string> replies;
    for (int i = 0; i < 34; ++i)
        replies.push_back(meter.execute(":STAT:ERR?")->bytes);
    // The queue keeps capacity - 1 real errors, gives its last slot to the overflow error, and
    // drops later errors. Then it is empty.
    for (std::size_t i = 0; i + 1 < ErrorQueue::capacity; ++i)
        EXPECT_EQ(replies[i], undefinedHeader) << i;
    EXPECT_EQ(replies[ErrorQueue::capacity - 1], "-350,\"Queue overflow\"\r\n");
    EXPECT_EQ(replies[ErrorQueue::capacity], noError);
}

TEST(Instrument, SettingsChangeIdentityAndDateAndRefuseNonsense)
{
    Instrument meter;
    // An empty optional means the setting was taken. The identity and date strings are then echoed
    // exactly as given.
    EXPECT_FALSE(meter.applySetting("idn", "VALMORA,ZEM-4410,B7,V1.04"));
    EXPECT_FALSE(meter.applySetting("fw-date", "2018100"));
    EXPECT_EQ(run({"*IDN?", ":SYST:FIRM:DATE?"}, meter),
              (std::vector<std::string>{"VALMORA,ZEM-4410,B7,V1.04\r\n", "2018100\r\n"}));
    // A refusal returns a message. Here the out-of-range value 2 and the unknown key "colour" are
    // both refused, and neither changes anything.
    EXPECT_TRUE(meter.applySetting("header", "2"));
    EXPECT_TRUE(meter.applySetting("colour", "red"));
    EXPECT_FALSE(meter.applySetting("header", "1"));
    // Header mode set through applySetting prefixes the short-form header, just as ":COMM:HEAD 1"
    // does.
    EXPECT_EQ(run({":SYST:FIRM:DATE?"}, meter), std::vector<std::string>{":SYST:FIRM:DATE 2018100\r\n"});
}

// A meter started dark, on a page, refusing range lists; its own account of its settings follows
// every command, in the keys that set them.
TEST(Instrument, DescribesItsSettingsInTheKeysThatSetThem)
{
    Instrument meter;
    // Default state as key=value pairs, in the order describe always uses.
    EXPECT_EQ(meter.describe(), "mode=AC cf=3 vrange=auto irange=auto sync=V filter=0 zero=0 avg=2 thd=IEC pt=off "
                                "ct=off mhold=0 lcd=1 page=MEAS skip=0 vranges=ALL iranges=ALL");
    for (const auto &[key, value] : {std::pair{"lcd", "0"}, {"page", "inte"}, {"refuse-lists", "1"}, {"ct", "2.5"}})
        EXPECT_FALSE(meter.applySetting(key, value)) << key;
    // Here "SETUP" is refused through a setting, so the page stays INTE.
    EXPECT_TRUE(meter.applySetting("page", "SETUP"));
    // Because lists are refused, the voltage list gives -224 and the list query still answers ALL.
    // "ALL" itself is accepted for current. The fixed current range shows up as irange=7, and ct
    // comes back with three decimals.
    EXPECT_EQ(run({":SYST:LCD?", ":DISP:PAGE?", ":VOLT:CONF 15.0V,600.0V", ":STAT:ERR?", ":VOLT:CONF?",
                   ":CURR:CONF ALL", ":CURR:RANG 1.000A", ":MODE ACDC"},
                  meter),
              (std::vector<std::string>{"0\r\n", "INTE\r\n", "-224,\"Illegal parameter value\"\r\n", "ALL\r\n"}));
    EXPECT_EQ(meter.describe(), "mode=ACDC cf=3 vrange=auto irange=7 sync=V filter=0 zero=0 avg=2 thd=IEC pt=off "
                                "ct=2.500 mhold=0 lcd=0 page=INTE skip=0 vranges=ALL iranges=ALL");
    EXPECT_FALSE(meter.applySetting("refuse-lists", "0"));
    run({":VOLT:CONF 15.0V,600.0V"}, meter);
    // With lists allowed again, 15.0V and 600.0V come back as the range indexes 0,5.
    EXPECT_NE(meter.describe().find("vranges=0,5 "), std::string::npos) << meter.describe();
}

TEST(Instrument, CanonicalHeaderIgnoresSpelling)
{
    // Case, short or long keywords and a leading blank all lead to the upper-case long form with a
    // leading colon and the '?' kept.
    for (const char *spelling :
         {":SYSTEM:FIRMWARE:DATE?", "syst:firm:date?", ":SYSTem:FIRMware:DATE?", " :Syst:Firmware:DATE?"})
        EXPECT_EQ(Instrument::canonicalHeader(spelling), ":SYSTEM:FIRMWARE:DATE?") << spelling;
    EXPECT_EQ(Instrument::canonicalHeader("*idn?"), "*IDN?");
    // Parameters after the header are dropped.
    EXPECT_EQ(Instrument::canonicalHeader(":comm:head 1"), ":COMMUNICATE:HEADER");
    EXPECT_EQ(Instrument::canonicalHeader("num:val?"), ":NUMERIC:VALUE?");
    // A numbered keyword keeps its number; without one it is item 1.
    EXPECT_EQ(Instrument::canonicalHeader(":num:item12 U"), ":NUMERIC:ITEM12");
    EXPECT_EQ(Instrument::canonicalHeader(":DISP:ITEM?"), ":DISPLAY:ITEM1?");
    // A command the meter does not know keeps its own spelling, upper-cased.
    EXPECT_EQ(Instrument::canonicalHeader("num:vals? 1"), ":NUM:VALS?");
}

TEST(LineSplitter, CutsLinesAcrossReadsAndKeepsEmptyOnes)
{
    // feed returns only complete lines, joining bytes across calls. "\r\n" and "\n" both end a
    // line and are removed, and an empty line between two terminators comes out as "".
    LineSplitter splitter;
    EXPECT_EQ(splitter.feed("*ID"), std::vector<std::string>{});
    EXPECT_EQ(splitter.feed("N?\r\n\r\n:STAT"), (std::vector<std::string>{"*IDN?", ""}));
    EXPECT_EQ(splitter.feed(":ERR?\n"), std::vector<std::string>{":STAT:ERR?"});
    // endMessage hands over an unterminated remainder, or nullopt when nothing is pending.
    EXPECT_EQ(splitter.endMessage(), std::nullopt);
    splitter.feed("*IDN?");
    EXPECT_EQ(splitter.endMessage(), std::optional<std::string>("*IDN?"));
}

TEST(LineSplitter, DropsAnOverlongLineWhole)
{
    // With a limit of 8, the 16-byte line is dropped rather than truncated, and the line after it
    // still comes out whole.
    LineSplitter splitter(8);
    EXPECT_EQ(splitter.feed("0123456789ABCDEF\n*IDN?\n"), std::vector<std::string>{"*IDN?"});
}

TEST(WireText, RepliesBecomeOneLogLine)
{
    // A trailing CR LF is dropped, while other CR, LF and NUL bytes become escapes. With the flag
    // set, only the length is shown: "#41234abcd\n" counts 11 bytes, the newline included.
    EXPECT_EQ(printableReply("VALMORA,ZEM\r\n", false), "VALMORA,ZEM");
    EXPECT_EQ(printableReply("A\rB\n", false), "A\\rB");
    EXPECT_EQ(printableReply(std::string("a\0b\r\n", 5), false), "a\\x00b");
    EXPECT_EQ(printableReply("#41234abcd\n", true), "[11 bytes]");
}

} // namespace
