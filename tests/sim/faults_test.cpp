// The fault model: what a rule means and how it changes a reply or a command, without links.

#include "faults.h"
#include "gpib_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace zem::sim;
using namespace std::chrono_literals;

namespace {

// The reply ends with CR LF, which the garble and split tests count as part of its length.
const std::string idnReply = "VALMORA,ZEM-4410,A1234567,V1.06\r\n";
const std::string idn = "*IDN?";
const std::string date = ":SYSTEM:FIRMWARE:DATE?";

// A rule that does not parse is reported as a non-fatal failure and skipped, so the rules after it
// still go into the set.
FaultSet withFaults(std::initializer_list<const char *> rules)
{
    FaultSet set;
    for (const char *rule : rules) {
        std::string error;
        auto fault = parseFault(rule, error);
        EXPECT_TRUE(fault) << rule << ": " << error;
        if (fault)
            set.add(*fault);
    }
    return set;
}

// Gluing the pieces back together lets a test compare a split reply with the whole text.
std::string joined(const DeliveryPlan &plan)
{
    std::string all;
    for (const auto &piece : plan.pieces)
        all += piece.bytes;
    return all;
}

// A remaining value of -1 means the rule had no #count; value is 0 for actions that take no
// number.
struct GoodSpec {
    const char *rule;
    FaultKind kind;
    std::string header;
    int remaining;
    int value;
};

TEST(FaultSpec, ParsesActionHeaderCountAndOptions)
{
    // These cases show that headers may be short or lower case and come out in full upper-case
    // form, that the #count may stand before or after the options, and that status rules with no
    // header act on :STATUS:ERROR?.
    const GoodSpec cases[] = {
        {"split=3", FaultKind::Split, "", -1, 3},
        {"split=3@*idn?", FaultKind::Split, idn, -1, 3},
        {"split=4,gap=5@*IDN?#2", FaultKind::Split, idn, 2, 4},
        {"split=4#2,gap=5@*IDN?", FaultKind::Split, idn, 2, 4},
        {"delay=250", FaultKind::Delay, "", -1, 250},
        {"drop#2", FaultKind::Drop, "", 2, 0},
        {"garble@syst:firm:date?", FaultKind::Garble, date, -1, 0},
        {"close", FaultKind::Close, "", -1, 0},
        {"silence", FaultKind::Silence, "", -1, 0},
        {"close-on=:SYSTEM:FIRMWARE:DATE?", FaultKind::CloseOn, date, -1, 0},
        {"silence-on=SYST:FIRM:DATE?#1", FaultKind::SilenceOn, date, 1, 0},
        {"ibloc=0x2100", FaultKind::Ibloc, "", -1, 0x2100},
        {"ibloc=256", FaultKind::Ibloc, "", -1, 256},
        {"gpib-fail=ibrd:EABO", FaultKind::GpibFail, "", -1, zem::gpib::EABO},
        {"gpib-fail=ibwrt:2#1", FaultKind::GpibFail, "", 1, zem::gpib::ENOL},
        {"fields=-1@:NUMERIC:VALUE?#1", FaultKind::Fields, ":NUMERIC:VALUE?", 1, -1},
        {"fields=+2@num:val?", FaultKind::Fields, ":NUMERIC:VALUE?", -1, 2},
        {"length=-1@:RECALL:FRAM?", FaultKind::Length, ":RECALL:FRAM?", -1, -1},
        {"length=1@:rec:fram?#3", FaultKind::Length, ":RECALL:FRAM?", 3, 1},
        {"status=Busy#2", FaultKind::Status, ":STATUS:ERROR?", 2, 0},
        {"answer=2.49@scal:pt:rat?#2", FaultKind::Answer, ":SCALING:PT:RATIO?", 2, 0},
        {"answer=@:VOLTAGE:RANGE?", FaultKind::Answer, ":VOLTAGE:RANGE?", -1, 0},
    };
    for (const auto &c : cases) {
        std::string error;
        const auto fault = parseFault(c.rule, error);
        ASSERT_TRUE(fault) << c.rule << ": " << error;
        EXPECT_EQ(fault->kind, c.kind) << c.rule;
        EXPECT_EQ(fault->header, c.header) << c.rule;
        EXPECT_EQ(fault->remaining, c.remaining) << c.rule;
        EXPECT_EQ(fault->value, c.value) << c.rule;
    }
    std::string error;
    // Without a gap option a split waits 30 between pieces.
    EXPECT_EQ(parseFault("split=4,gap=5", error)->gapMs, 5);
    EXPECT_EQ(parseFault("split=4", error)->gapMs, 30);
    EXPECT_EQ(parseFault("drop,link=serial", error)->link, "serial");
    EXPECT_EQ(parseFault("gpib-fail=ibdev:EDVR", error)->call, GpibCall::Ibdev);
    // The status text is kept whole, spaces included, up to the #count.
    EXPECT_EQ(parseFault("status=-221 Settings conflict#1", error)->text, "-221 Settings conflict");
    EXPECT_EQ(parseFault("status=#1", error)->text, "");
    EXPECT_EQ(parseFault("answer=1.000E+0@:CURR:RANG?", error)->text, "1.000E+0");
}

TEST(FaultSpec, RefusesWhatItCannotDo)
{
    // Every rule here must fail and leave a non-empty error: a split needs at least two pieces and
    // a number, a count must be at least 1, a header cannot be empty or given twice, gap goes only
    // with split, ibloc cannot exceed 0xFFFF or take a header, and answer needs a header.
    for (const char *rule : {"", "split", "split=1", "split=x", "delay=-5", "drop=3", "bogus", "drop#0", "drop#",
                             "drop@", "drop@A@B", "split=3,gap=", "drop,gap=5", "drop,link=usb", "ibloc=0x10000",
                             "ibloc=zz", "ibloc=0x100@*IDN?", "gpib-fail=ibrd", "gpib-fail=ibfoo:ENOL",
                             "gpib-fail=ibrd:ENOPE", "close-on=", "close-on=*IDN?@*IDN?", "fields=0", "fields", "fields=x",
                             "length=", "length=+", "length=2.5", "status=X@*IDN?", "status=X,gap=3", "answer=X", "answer=X#1"}) {
        std::string error;
        EXPECT_FALSE(parseFault(rule, error)) << rule;
        EXPECT_FALSE(error.empty()) << rule;
    }
}

TEST(FaultPlan, NoFaultSendsTheReplyWhole)
{
    FaultSet set;
    // With no faults the reply goes out as one piece with no wait, and nothing is listed as
    // applied.
    const auto plan = set.planReply("tcp", idn, idnReply, false);
    EXPECT_EQ(plan.action, DeliveryPlan::Action::Send);
    ASSERT_EQ(plan.pieces.size(), 1u);
    EXPECT_EQ(plan.pieces[0].bytes, idnReply);
    EXPECT_EQ(plan.pieces[0].waitBefore, 0ms);
    EXPECT_TRUE(plan.applied.empty());
}

TEST(FaultPlan, SplitCutsOnlyTheNamedCommandsReplyWithGaps)
{
    FaultSet set = withFaults({"split=3,gap=40@*IDN?"});
    // The date query does not match the rule's header, so its reply is sent in one piece.
    const auto other = set.planReply("tcp", date, "20190801\r\n", false);
    EXPECT_EQ(other.pieces.size(), 1u);

    const auto plan = set.planReply("tcp", idn, idnReply, false);
    ASSERT_EQ(plan.pieces.size(), 3u);
    EXPECT_EQ(joined(plan), idnReply);
    EXPECT_EQ(plan.pieces[0].waitBefore, 0ms);
    EXPECT_EQ(plan.pieces[1].waitBefore, 40ms);
    EXPECT_EQ(plan.pieces[2].waitBefore, 40ms);
    // A three-way split keeps every piece at least a third of the reply long, so no piece is
    // empty.
    for (const auto &piece : plan.pieces)
        EXPECT_GE(piece.bytes.size(), idnReply.size() / 3);
    // applied records the rule as written, options and header included.
    EXPECT_EQ(plan.applied, std::vector<std::string>{"split=3,gap=40@*IDN?"});
}

TEST(FaultPlan, CountLimitsHowOftenAFaultActs)
{
    // The count is shared across links and headers: the first two replies are dropped whatever
    // they are, and then the used-up rule is removed from the set.
    FaultSet set = withFaults({"drop#2"});
    EXPECT_EQ(set.planReply("tcp", idn, idnReply, false).action, DeliveryPlan::Action::Drop);
    EXPECT_EQ(set.planReply("serial", date, "x\r\n", false).action, DeliveryPlan::Action::Drop);
    EXPECT_EQ(set.planReply("tcp", idn, idnReply, false).action, DeliveryPlan::Action::Send);
    EXPECT_TRUE(set.faults().empty());
}

TEST(FaultPlan, DelayHoldsTheFirstPieceAndCombinesWithSplit)
{
    // The delay applies only before the first piece, and the split's gap applies before each later
    // piece, so the two waits do not add up.
    FaultSet set = withFaults({"delay=300", "split=2,gap=10"});
    const auto plan = set.planReply("tcp", idn, idnReply, false);
    ASSERT_EQ(plan.pieces.size(), 2u);
    EXPECT_EQ(plan.pieces[0].waitBefore, 300ms);
    EXPECT_EQ(plan.pieces[1].waitBefore, 10ms);
}

TEST(FaultPlan, GarbleChangesOneCharacterAndRemovesTheCr)
{
    FaultSet set = withFaults({"garble#1"});
    const auto plan = set.planReply("tcp", idn, idnReply, false);
    const std::string out = joined(plan);
    // The garbled reply is one byte shorter because the CR is removed; the comparison below covers
    // the body without its CR LF, where exactly one byte must differ.
    ASSERT_EQ(out.size(), idnReply.size() - 1);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\r'), std::string::npos);
    const std::string body = idnReply.substr(0, idnReply.size() - 2);
    int differing = 0;
    for (std::size_t i = 0; i < body.size(); ++i)
        differing += out[i] != body[i];
    EXPECT_EQ(differing, 1);
    EXPECT_EQ(plan.sentBytes, out);
}

TEST(FaultPlan, CloseAndDropWinOverReplyShaping)
{
    // A close on the reply wins over the split, and a reply that is never sent does not use up the
    // split.
    FaultSet set = withFaults({"split=3", "close@*IDN?#1"});
    EXPECT_EQ(set.planReply("tcp", idn, idnReply, false).action, DeliveryPlan::Action::Close);
    // The split was not used up by the reply that never went out.
    EXPECT_EQ(set.planReply("tcp", idn, idnReply, false).pieces.size(), 3u);
}

TEST(FaultPlan, LinkOptionLimitsTheFaultToOneLink)
{
    // With link=serial the rule ignores replies on tcp and gpib and acts only on serial.
    FaultSet set = withFaults({"drop,link=serial"});
    EXPECT_EQ(set.planReply("tcp", idn, idnReply, false).action, DeliveryPlan::Action::Send);
    EXPECT_EQ(set.planReply("gpib", idn, idnReply, false).action, DeliveryPlan::Action::Send);
    EXPECT_EQ(set.planReply("serial", idn, idnReply, false).action, DeliveryPlan::Action::Drop);
}

TEST(FaultPlan, ContentFaultsChangeFieldsLengthAndStatus)
{
    struct Case {
        const char *fault;
        std::string header;
        std::string reply;
        bool binary;
        std::string sent;
    };
    // Only the final CR LF ends the block; the CR LF inside it is data, so a length change cuts
    // bytes from before the last one.
    const std::string block = std::string("V_S\x12\x80\r\nV_E") + "\r\n";
    // fields removes trailing comma fields or repeats the last one, and asking for more removals
    // than there are fields leaves only the terminator; length trims or pads the body before the
    // terminator, and -50 on a three-byte body leaves it empty; status and answer replace the
    // whole body, but only for their own query.
    const Case cases[] = {
        {"fields=-1", ":NUMERIC:VALUE?", "+1.0E+00,+2.0E+00,0000\r\n", false, "+1.0E+00,+2.0E+00\r\n"},
        {"fields=-3", ":NUMERIC:VALUE?", "+1.0E+00,+2.0E+00\r\n", false, "\r\n"},
        {"fields=+2", ":CALIBRATION:RECORD?", "1.0,0.9,32768\r\n", false, "1.0,0.9,32768,32768,32768\r\n"},
        {"fields=1", "*IDN?", "ONE\n", false, "ONE,ONE\n"},
        {"length=-1", ":RECALL:FRAM?", "001002003\r\n", false, "00100200\r\n"},
        {"length=+2", ":RECALL:FRAM?", "001002003\r\n", false, "00100200300\r\n"},
        {"length=-2", ":RECALL:PROCESSOR:AD:VOLTAGE?", block, true, std::string("V_S\x12\x80\r\nV") + "\r\n"},
        {"length=-50", "*IDN?", "ABC\r\n", false, "\r\n"},
        {"status=Busy", ":STATUS:ERROR?", "No Error\r\n", false, "Busy\r\n"},
        {"status=", ":STATUS:ERROR?", "No Error\r\n", false, "\r\n"},
        {"answer=2.49@:SCALING:PT:RATIO?", ":SCALING:PT:RATIO?", "2.500\r\n", false, "2.49\r\n"},
        {"answer=@:MODE?", ":MODE?", "AC\r\n", false, "\r\n"},
        {"answer=DC@:MODE?", ":FILTER?", "1\r\n", false, "1\r\n"},
        // The status fault belongs to the error query; a waveform block has no fields to change.
        {"status=Busy", "*IDN?", idnReply, false, idnReply},
        {"fields=-1", ":RECALL:PROCESSOR:AD:VOLTAGE?", block, true, block},
    };
    for (const Case &c : cases) {
        FaultSet set = withFaults({c.fault});
        const auto plan = set.planReply("tcp", c.header, c.reply, c.binary);
        EXPECT_EQ(plan.sentBytes, c.sent) << c.fault << " on " << c.header;
        EXPECT_EQ(joined(plan), c.sent) << c.fault << " on " << c.header;
    }
}

TEST(FaultPlan, ContentFaultsCombineWithGarbleAndCount)
{
    FaultSet set = withFaults({"fields=-1@:NUMERIC:VALUE?#1", "garble@:NUMERIC:VALUE?#1"});
    const std::string reply = "+230.00E+00,+1.0000E+00,+2.0000E+00,0000\r\n";
    // Both rules act on the first reply: dropping ,0000 removes 5 bytes and the garble removes the
    // CR, so the result is 6 bytes shorter, with two commas left.
    const auto first = set.planReply("serial", ":NUMERIC:VALUE?", reply, false);
    EXPECT_EQ(std::count(first.sentBytes.begin(), first.sentBytes.end(), ','), 2) << first.sentBytes;
    EXPECT_EQ(first.sentBytes.size(), reply.size() - 6);
    EXPECT_EQ(first.sentBytes.find('\r'), std::string::npos);
    EXPECT_EQ(first.applied.size(), 2u);
    // With both counts used up, the second reply goes out unchanged.
    EXPECT_EQ(set.planReply("serial", ":NUMERIC:VALUE?", reply, false).sentBytes, reply);
}

TEST(FaultPlan, AnswerActsOnItsQueryAsOftenAsCountedAndCombinesWithFields)
{
    FaultSet set = withFaults({"answer=15.0E+0@:VOLT:CONF?#2", "fields=+1@:VOLTAGE:CONFIG?#1"});
    const std::string header = ":VOLTAGE:CONFIG?";
    // The short header VOLT:CONF? matches the full query; answer replaces ALL with 15.0E+0 before
    // fields=+1 repeats it, then fields is used up after one reply and answer after two, so the
    // third reply is untouched.
    EXPECT_EQ(set.planReply("tcp", header, "ALL\r\n", false).sentBytes, "15.0E+0,15.0E+0\r\n");
    EXPECT_EQ(set.planReply("tcp", header, "ALL\r\n", false).sentBytes, "15.0E+0\r\n");
    EXPECT_EQ(set.planReply("tcp", header, "ALL\r\n", false).sentBytes, "ALL\r\n");
}

TEST(FaultCommand, CloseOnActsWhenTheCommandArrives)
{
    // close-on acts when the matching command arrives rather than on a reply, once because of #1;
    // other commands run normally.
    FaultSet set = withFaults({"close-on=syst:firm:date?#1"});
    EXPECT_EQ(set.onCommand("tcp", idn).action, CommandAction::Execute);
    EXPECT_EQ(set.onCommand("tcp", date).action, CommandAction::Close);
    EXPECT_EQ(set.onCommand("tcp", date).action, CommandAction::Execute);
}

TEST(FaultCommand, SilenceOnMakesTheMeterDeafFromThatCommandUntilCleared)
{
    FaultSet set = withFaults({"silence-on=*IDN?"});
    EXPECT_EQ(set.onCommand("serial", date).action, CommandAction::Execute);
    // With no count, once the silencing command arrives every later command is ignored, on any
    // link, until clear() empties the set.
    EXPECT_EQ(set.onCommand("serial", idn).action, CommandAction::Ignore);
    EXPECT_EQ(set.onCommand("serial", date).action, CommandAction::Ignore);
    EXPECT_EQ(set.onCommand("tcp", ":STATUS:ERROR?").action, CommandAction::Ignore);
    set.clear();
    EXPECT_EQ(set.onCommand("serial", date).action, CommandAction::Execute);
}

TEST(FaultCommand, SilenceWithCountIgnoresThatManyCommands)
{
    // The count limits how many commands are ignored, whatever they are.
    FaultSet set = withFaults({"silence#2"});
    EXPECT_EQ(set.onCommand("tcp", idn).action, CommandAction::Ignore);
    EXPECT_EQ(set.onCommand("tcp", date).action, CommandAction::Ignore);
    EXPECT_EQ(set.onCommand("tcp", idn).action, CommandAction::Execute);
}

TEST(FaultGpib, FailuresAndIblocStatusPerCallAndCount)
{
    // The ibwrt rule has no count, so it fails on every call; the ibrd and ibloc rules act once,
    // and an ibclr with no rule returns nothing.
    FaultSet set = withFaults({"gpib-fail=ibrd:EABO#1", "gpib-fail=ibwrt:ENOL", "ibloc=0x2100#1"});
    std::vector<std::string> applied;
    EXPECT_EQ(set.gpibFailure(GpibCall::Ibclr, applied), std::nullopt);
    EXPECT_EQ(set.gpibFailure(GpibCall::Ibrd, applied), zem::gpib::EABO);
    EXPECT_EQ(set.gpibFailure(GpibCall::Ibrd, applied), std::nullopt);
    EXPECT_EQ(set.gpibFailure(GpibCall::Ibwrt, applied), zem::gpib::ENOL);
    EXPECT_EQ(set.gpibFailure(GpibCall::Ibwrt, applied), zem::gpib::ENOL);
    EXPECT_EQ(set.iblocStatus(applied), 0x2100);
    EXPECT_EQ(set.iblocStatus(applied), std::nullopt);
    // Each action that took effect adds one entry, EABO, ENOL twice and the ibloc status, making
    // four.
    EXPECT_EQ(applied.size(), 4u);
}

TEST(SplitBytes, NeverMorePiecesThanBytesAndNothingLost)
{
    for (const std::string &text : {std::string("ab"), std::string("abcdefg"), std::string(1000, 'x')}) {
        for (int pieces : {2, 3, 7, 50}) {
            const auto parts = splitBytes(text, pieces);
            // The number of pieces is capped by the length of the text, so two bytes split fifty
            // ways give two pieces, and the pieces put back together give the text again.
            EXPECT_EQ(parts.size(), std::min<std::size_t>(pieces, text.size()));
            EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), std::string()), text);
        }
    }
}

} // namespace
