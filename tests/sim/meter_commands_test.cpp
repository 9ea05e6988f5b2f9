// The meter's list, screen and record commands without any link: replies, errors and what the
// set-up and calibration records say about the meter's state.

#include "instrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zem::sim;

namespace {

// Collects only the replies; lines that answer nothing add no entry.
std::vector<std::string> run(Instrument &meter, const std::vector<std::string> &lines)
{
    std::vector<std::string> replies;
    for (const auto &line : lines)
        if (auto reply = meter.execute(line))
            replies.push_back(reply->bytes);
    return replies;
}

struct Exchange {
    const char *name;
    std::vector<std::string> lines;
    std::vector<std::string> replies;
};

// Expected reply bytes for success and for the two parameter errors these rows check, each with
// its CR LF.
const std::string noError = "No Error\r\n";
const std::string illegal = "-224,\"Illegal parameter value\"\r\n";
const std::string suffixOut = "-114,\"Header suffix out of range\"\r\n";

// Each row runs on a new meter. In number_limits, 0, 36, 2.5 and X are each refused with -224 and
// 35 is kept, so the count takes whole numbers 1 to 35. Header names differ from item codes (LAMB
// is listed as PF, UTHD as Uthd). ITEM0 and ITEM36 give -114, but ITEM1234 gives -113. Refused
// values leave the earlier setting in place.
const Exchange exchanges[] = {
    {"number_round_trip", {":NUMERIC:NUMBER 17", ":NUMERIC:NUMBER?", ":STATUS:ERROR?"}, {"17\r\n", noError}},
    {"number_short_form_and_sign", {":num:numb +3", ":NUM:NUMB?"}, {"3\r\n"}},
    {"number_limits",
     {":NUMERIC:NUMBER 0", ":NUMERIC:NUMBER 36", ":NUMERIC:NUMBER 2.5", ":NUMERIC:NUMBER X", ":NUMERIC:NUMBER 35",
      ":NUMERIC:NUMBER?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?"},
     {"35\r\n", illegal, illegal, illegal, illegal, noError}},
    {"items_set_the_header_list",
     {":NUMERIC:NUMBER 4", ":NUMERIC:ITEM1 P", ":NUMERIC:ITEM2 lamb", ":NUMERIC:ITEM3 UTHD", ":NUMERIC:ITEM4 WARN",
      ":NUMERIC:HEADER?", ":NUMERIC:ITEM2?", ":STATUS:ERROR?"},
     {"P,PF,Uthd,WARN\r\n", "LAMB\r\n", noError}},
    {"header_names_of_every_function",
     {":NUM:NUMB 29", ":NUM:HEAD?"},
     {"Urms,U+pK,U-pK,Irms,I+pK,I-pK,P,P+pK,P-pK,S,Q,PF,CFU,CFI,deg,fU,fI,Uthd,Ithd,Time,WP,WP+,WP-,q,q+,q-,"
      "URange,IRange,WARN\r\n"}},
    {"items_beyond_the_number_are_kept",
     {":NUM:ITEM30 IRAN", ":NUM:NUMB 2", ":NUM:ITEM30?", ":NUM:HEAD?"},
     {"IRAN\r\n", "Urms,U+pK\r\n"}},
    {"unknown_item_code_is_refused_and_changes_nothing",
     {":NUMERIC:ITEM1 VOLT", ":NUMERIC:ITEM1 ", ":NUMERIC:ITEM1?", ":STATUS:ERROR?", ":STATUS:ERROR?"},
     {"U\r\n", illegal, "-109,\"Missing parameter\"\r\n"}},
    {"item_number_out_of_range",
     {":NUMERIC:ITEM0 U", ":NUMERIC:ITEM36 U", ":NUMERIC:ITEM1234 U", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?"},
     {suffixOut, suffixOut, "-113,\"Undefined header\"\r\n"}},
    {"item_without_number_is_item_one", {":NUMERIC:ITEM FI", ":NUMERIC:ITEM1?"}, {"FI\r\n"}},
    {"screen_item_round_trip",
     {":DISPLAY:ITEM3 P", ":DISPLAY:ITEM3?", ":DISPLAY:ITEM8 ithd", ":DISPLAY:ITEM8?", ":STATUS:ERROR?"},
     {"P\r\n", "ITHD\r\n", noError}},
    {"screen_power_on_items", {":DISP:ITEM1?", ":DISP:ITEM5?", ":DISP:ITEM8?"}, {"U\r\n", "FU\r\n", "FI\r\n"}},
    {"screen_refuses_non_screen_functions_and_items",
     {":DISPLAY:ITEM1 TIME", ":DISPLAY:ITEM1 WARN", ":DISPLAY:ITEM9 U", ":DISPLAY:ITEM1?", ":STAT:ERR?", ":STAT:ERR?",
      ":STAT:ERR?"},
     {"U\r\n", illegal, illegal, suffixOut}},
    {"display_page_as_the_application_spells_it",
     {":DISPlAY:PAGE MEAS", ":DISPlAY:PAGE?", ":STATUS:ERROR?"}, {"MEAS\r\n", noError}},
    {"display_pages_answer_their_own_spelling",
     {":DISP:PAGE ENLA", ":DISP:PAGE?", ":DISP:PAGE inte", ":DISP:PAGE?", ":DISP:PAGE SYST_INFO", ":DISP:PAGE?",
      ":DISP:PAGE SYST_CONF", ":DISP:PAGE?", ":DISP:PAGE SETU", ":DISP:PAGE?", ":DISP:PAGE SETUP_1", ":DISP:PAGE?",
      ":DISP:PAGE SETUP", ":DISP:PAGE?"},
     {"ENLA\r\n", "INTE\r\n", "SYST_INFO\r\n", "SYST_CONF\r\n", "SETUP\r\n", "SETUP1\r\n", "SETUP\r\n"}},
    {"display_page_unknown", {":DISP:PAGE MEASX", ":DISP:PAGE?", ":STAT:ERR?"}, {"MEAS\r\n", illegal}},
    {"max_hold_and_hold",
     {":MEASURE:MHOLD ON", ":MEASURE:MHOLD?", ":MEASURE:MHOLD OFF", ":MEAS:MHOL?", ":HOLD 1", ":HOLD?", ":HOLD OFF",
      ":HOLD?", ":HOLD MAYBE", ":STAT:ERR?"},
     {"1\r\n", "0\r\n", "1\r\n", "0\r\n", illegal}},
    {"integrator_stop_and_reset_answer_nothing",
     {":INTEGRATE:STOP", ":INTEGRATE:RESET", ":INTEG:RES", ":STATUS:ERROR?"}, {noError}},
    {"integrator_mode_round_trip",
     {":INTEGRATE:MODE?", ":INTEGRATE:MODE STAN", ":INTEGRATE:MODE?", ":INTEG:MODE manual", ":INTEG:MODE?",
      ":INTEG:MODE STANDARD", ":INTEG:MODE?", ":STATUS:ERROR?"},
     {"MANU\r\n", "STAN\r\n", "MANU\r\n", "STAN\r\n", noError}},
    {"integrator_mode_refuses_other_words",
     {":INTEGRATE:MODE STAN", ":INTEGRATE:MODE AUTO", ":INTEGRATE:MODE ST", ":INTEGRATE:MODE?", ":STAT:ERR?",
      ":STAT:ERR?"},
     {"STAN\r\n", illegal, illegal}},
    {"integrator_function_round_trip",
     {":INTEGRATE:FUNCTION?", ":INTEGRATE:FUNCTION AMPERE", ":INTEGRATE:FUNCTION?", ":INTEG:FUNC watt",
      ":INTEG:FUNC?", ":INTEG:FUNC VOLT", ":INTEG:FUNC?", ":STAT:ERR?"},
     {"WATT\r\n", "AMPERE\r\n", "WATT\r\n", "WATT\r\n", illegal}},
    {"integrator_timer_as_the_application_writes_it",
     {":INTEGRATE:TIMER?", ":INTEGRATE:TIMER 1,30,0", ":INTEGRATE:TIMER?", ":INTEGRATE:TIMER 0,5,30",
      ":INTEGRATE:TIMER?", ":INTEG:TIM 9999,59,59", ":INTEG:TIM?", ":INTEGRATE:TIMER 0,0,0", ":INTEGRATE:TIMER?",
      ":STATUS:ERROR?"},
     {"0,0,0\r\n", "1,30,0\r\n", "0,5,30\r\n", "9999,59,59\r\n", "0,0,0\r\n", noError}},
    {"integrator_timer_limits_leave_it_unchanged",
     {":INTEGRATE:TIMER 2,3,4", ":INTEGRATE:TIMER 10000,0,0", ":INTEGRATE:TIMER 0,60,0", ":INTEGRATE:TIMER 0,0,60",
      ":INTEGRATE:TIMER -1,0,0", ":INTEGRATE:TIMER 1.5,0,0", ":INTEGRATE:TIMER 1,30", ":INTEGRATE:TIMER 1,2,3,4",
      ":INTEGRATE:TIMER?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?", ":STAT:ERR?",
      ":STAT:ERR?", ":STAT:ERR?"},
     {"2,3,4\r\n", illegal, illegal, illegal, illegal, illegal, "-109,\"Missing parameter\"\r\n",
      "-108,\"Parameter not allowed\"\r\n", noError}},
    {"integrator_states_of_start_stop_resume_reset",
     {":INTEGRATE:STATE?", ":INTEGRATE:STOP", ":INTEGRATE:STATE?", ":INTEGRATE:START", ":INTEGRATE:STATE?",
      ":INTEGRATE:START", ":INTEG:STAT?", ":INTEGRATE:STOP", ":INTEG:STAT?", ":INTEG:STAR", ":INTEG:STAT?",
      ":INTEGRATE:RESET", ":INTEG:STAT?", ":STATUS:ERROR?"},
     {"RESET\r\n", "RESET\r\n", "RUNNING\r\n", "RUNNING\r\n", "STOP\r\n", "RUNNING\r\n", "RESET\r\n",
      noError}},
    {"integrator_query_with_header",
     {":COMM:HEAD 1", ":INTEGRATE:TIMER 1,30,0", ":INTEGRATE:TIMER?", ":INTEGRATE:MODE?"},
     {":INTEG:TIM 1,30,0\r\n", ":INTEG:MODE MANU\r\n"}},
    {"header_on_carries_the_item_number",
     {":COMM:HEAD 1", ":NUM:ITEM3?", ":COMM:VERB 1", ":DISPLAY:ITEM2?"},
     {":NUM:ITEM3 UMP\r\n", ":DISPLAY:ITEM2 I\r\n"}},
    {"warning_of_the_power_on_load", {":RECALL:WARN?"}, {"0000\r\n"}},
};

void PrintTo(const Exchange &exchange, std::ostream *out) { *out << exchange.name; }

// Same row-per-meter pattern as the command table, but for lists, screen, integrator and record
// commands.
class MeterExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(MeterExchange, RepliesAsTheMeterDoes)
{
    Instrument meter;
    // Comparing whole vectors also catches extra or missing replies, not just wrong ones.
    EXPECT_EQ(run(meter, GetParam().lines), GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(Commands, MeterExchange, ::testing::ValuesIn(exchanges),
                         [](const auto &info) { return std::string(info.param.name); });

// Field n of the set-up record, read the way the application reads it.
int setupField(const std::string &record, int n) { return std::stoi(record.substr(3 * static_cast<std::size_t>(n), 3)); }

std::string setupRecord(Instrument &meter)
{
    // The set-up record comes from a query. Its trailing CR LF is checked and then removed, so
    // field n starts at offset 3n.
    const auto reply = meter.execute(":RECALL:FRAM?");
    EXPECT_TRUE(reply);
    // Returning empty on no reply makes the caller's size assertion fail instead of reading past
    // the end.
    if (!reply)
        return {};
    EXPECT_EQ(reply->bytes.substr(reply->bytes.size() - 2), "\r\n");
    return reply->bytes.substr(0, reply->bytes.size() - 2);
}

TEST(SetupRecord, Is199FieldsOfThreeDigitsWithUnlistedFieldsZero)
{
    Instrument meter;
    const std::string record = setupRecord(meter);
    // 199 fields of three digits each make 597 characters.
    ASSERT_EQ(record.size(), 597u);
    EXPECT_EQ(record.find_first_not_of("0123456789"), std::string::npos);
    for (int n = 0; n < 199; ++n) {
        // Fields 40-55, 60-65, 70-81 and 180-198 carry meter state. Every other field must read
        // 000.
        const bool listed = (n >= 40 && n <= 55) || (n >= 60 && n <= 65) || (n >= 70 && n <= 81) || n >= 180;
        if (!listed) {
            EXPECT_EQ(setupField(record, n), 0) << "field " << n;
        }
    }
}

// Settings are applied first through applySetting, then the commands are sent. Only the listed
// (field, value) pairs are checked.
struct FieldCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<std::string> commands;
    std::vector<std::pair<int, int>> fields; // field number, value
};

// Each row names only the fields it changes. For example, crest_factor_six moves field 42 from 1
// at power-on to 2, and settings_from_commands expects the same fields as the matching
// applySetting rows. Some pairs of rows reach a state through settings in one and through commands
// in the other.
const FieldCase fieldCases[] = {
    {"power_on",
     {},
     {},
     {{40, 1}, {41, 2}, {42, 1}, {43, 2}, {44, 2}, {45, 1}, {46, 2}, {47, 0}, {48, 1}, {49, 0}, {50, 0}, {51, 2},
      {60, 1}, {61, 1}, {62, 0}, {63, 0}, {64, 0}, {65, 0}, {70, 0}, {71, 0}, {72, 2}, {81, 2}, {180, 2}}},
    {"measure_mode_dc", {{"mode", "DC"}}, {}, {{72, 1}}},
    {"measure_mode_ac_dc", {{"mode", "acdc"}}, {}, {{72, 3}}},
    {"crest_factor_six", {{"cf", "6"}}, {}, {{42, 2}}},
    {"sync_filter_zero_average_harmonics",
     {{"sync", "OFF"}, {"filter", "1"}, {"zero", "ON"}, {"avg", "64"}, {"thd", "CSA"}},
     {},
     {{40, 3}, {41, 1}, {43, 1}, {44, 7}, {45, 2}}},
    {"harmonics_off", {{"thd", "off"}, {"sync", "I"}}, {}, {{45, 3}, {40, 2}}},
    {"pt_one_and_a_half", {{"pt", "1.5"}}, {}, {{46, 1}, {47, 0}, {48, 1}, {49, 1}, {50, 244}}},
    {"ct_large_ratio", {{"ct", "2345.678"}}, {}, {{51, 1}, {52, 9}, {53, 41}, {54, 2}, {55, 166}}},
    {"pt_off_keeps_its_ratio", {{"pt", "2.5"}, {"pt", "off"}}, {}, {{46, 2}, {48, 2}, {49, 1}, {50, 244}}},
    {"fixed_ranges", {{"vrange", "3"}, {"irange", "11"}}, {}, {{70, 4}, {71, 12}}},
    {"fixed_then_auto", {{"vrange", "0"}, {"vrange", "auto"}}, {}, {{70, 0}}},
    {"integrator_standard_ampere_timer",
     {{"integ-mode", "standard"}, {"integ-func", "ampere"}, {"integ-time", "300:02:03"}},
     {},
     {{60, 2}, {61, 2}, {62, 1}, {63, 44}, {64, 2}, {65, 3}}},
    {"integrator_timer_in_seconds", {{"integ-time", "3725"}}, {}, {{62, 0}, {63, 1}, {64, 2}, {65, 5}}},
    {"integrator_from_commands",
     {},
     {":INTEGRATE:MODE STAN", ":INTEGRATE:FUNCTION AMPERE", ":INTEGRATE:TIMER 9999,59,58"},
     {{60, 2}, {61, 2}, {62, 39}, {63, 15}, {64, 59}, {65, 58}}},
    {"integrator_back_to_manual_watt_from_commands",
     {{"integ-mode", "standard"}, {"integ-func", "ampere"}, {"integ-time", "300:02:03"}},
     {":INTEGRATE:MODE MANU", ":INTEGRATE:FUNCTION WATT", ":INTEGRATE:TIMER 0,0,0"},
     {{60, 1}, {61, 1}, {62, 0}, {63, 0}, {64, 0}, {65, 0}}},
    {"power_on_screen_items", {}, {}, {{73, 0}, {74, 4}, {75, 8}, {76, 11}, {77, 17}, {78, 13}, {79, 12}, {80, 18}}},
    {"screen_items_from_commands",
     {},
     {":DISPLAY:ITEM1 UTHD", ":DISPLAY:ITEM2 ITHD", ":DISPLAY:ITEM3 UPP", ":DISPLAY:ITEM4 IPP", ":DISPLAY:ITEM5 PHI",
      ":DISPLAY:ITEM8 U"},
     {{73, 19}, {74, 20}, {75, 2}, {76, 6}, {77, 16}, {80, 0}}},
    {"max_hold_from_command", {}, {":MEASURE:MHOLD ON"}, {{81, 1}}},
    {"settings_from_commands",
     {},
     {":MODE ACDC", ":SYNCHRONIZE CURR", ":FILTER 1", ":ZERO 1", ":CFACTOR 6", ":HARMONICS:THD TOT",
      ":MEASURE:AVERAGING:COUNT 64", ":SCALING:PT:STATE 1", ":SCALING:PT:RATIO 1.5", ":SCALING:CT:STATE 1",
      ":SCALING:CT:RATIO 2345.678", ":MEASURE:MHOLD 1"},
     {{72, 3}, {40, 2}, {41, 1}, {43, 1}, {42, 2}, {45, 2}, {44, 7}, {46, 1}, {47, 0}, {48, 1}, {49, 1}, {50, 244},
      {51, 1}, {52, 9}, {53, 41}, {54, 2}, {55, 166}, {81, 1}}},
    {"dc_sync_off_harmonics_off_from_commands",
     {},
     {":MODE DC", ":SYNC OFF", ":HARM:THD OFF", ":MEAS:AVER:COUN 1"},
     {{72, 1}, {40, 3}, {45, 3}, {44, 1}}},
    {"ranges_from_commands", {}, {":VOLTAGE:RANGE 150.0V", ":CURRENT:RANGE 500.0mA"}, {{70, 4}, {71, 7}}},
    {"crest_factor_six_ranges_from_commands",
     {},
     {":CFACTOR 6", ":VOLTAGE:RANGE 7.5V", ":CURRENT:RANGE 10.0000A"},
     {{42, 2}, {70, 1}, {71, 12}}},
    {"auto_again_from_commands",
     {},
     {":VOLTAGE:RANGE 15.0V", ":VOLTAGE:AUTO 1", ":CURRENT:RANGE 5.0mA", ":CURRENT:AUTO ON"},
     {{70, 0}, {71, 0}}},
    {"range_skipping_from_commands",
     {},
     {":RCONFIG 1", ":VOLTAGE:CONFIG 15.0V,60.0V", ":CURRENT:CONFIG 10.0mA,1.000A"},
     {{180, 1}, {181, 1}, {182, 2}, {183, 1}, {184, 2}, {185, 2}, {186, 1}, {187, 2}, {188, 1}, {189, 2}, {192, 1},
      {193, 2}, {194, 1}, {195, 2}, {198, 1}}},
    {"range_skipping",
     {{"skip", "1"}, {"vranges", "0,2"}, {"iranges", "1,7"}},
     {},
     {{180, 1}, {181, 1}, {182, 2}, {183, 1}, {184, 2}, {185, 2}, {186, 1}, {187, 2}, {188, 1}, {192, 1}, {193, 2},
      {194, 1}, {198, 1}}},
};

// Prints the case name instead of its contents on failure.
void PrintTo(const FieldCase &c, std::ostream *out) { *out << c.name; }

class SetupRecordField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(SetupRecordField, ReflectsTheMeterState)
{
    Instrument meter;
    for (const auto &[key, value] : GetParam().settings)
        ASSERT_EQ(meter.applySetting(key, value), std::nullopt) << key << "=" << value;
    // The commands must answer nothing and leave the queue empty, so a refused command cannot pass
    // unnoticed.
    EXPECT_TRUE(run(meter, GetParam().commands).empty());
    EXPECT_EQ(run(meter, {":STATUS:ERROR?"}), std::vector<std::string>{"No Error\r\n"});
    const std::string record = setupRecord(meter);
    ASSERT_EQ(record.size(), 597u);
    // Fields not listed are left unchecked here; the zero rule is covered by the power-on record
    // test.
    for (const auto &[field, value] : GetParam().fields)
        EXPECT_EQ(setupField(record, field), value) << "field " << field;
}

INSTANTIATE_TEST_SUITE_P(Fields, SetupRecordField, ::testing::ValuesIn(fieldCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CalibrationRecord, HoldsEighteenGroupsOfGainsAndZeroCount)
{
    Instrument meter;
    // The calibration record is one line of comma-separated fields ending in CR LF.
    const auto reply = meter.execute(":CAL:RECORD?");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.substr(reply->bytes.size() - 2), "\r\n");
    std::vector<std::string> fields;
    std::string text = reply->bytes.substr(0, reply->bytes.size() - 2);
    // at moves one past the end after the last field, so a trailing empty field is still counted:
    // "a,b" gives two fields, "a," gives "a" and "".
    for (std::size_t at = 0; at <= text.size();) {
        const auto comma = text.find(',', at);
        fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        at = comma == std::string::npos ? text.size() + 1 : comma + 1;
    }
    // 54 fields form 18 groups of three: two gains and a zero count.
    ASSERT_EQ(fields.size(), 54u);
    for (std::size_t g = 0; g < 18; ++g) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::string &f = fields[3 * g + k];
            // Plain numbers only: digits and a point, as the application accepts them.
            EXPECT_EQ(f.find_first_not_of(k < 2 ? "0123456789." : "0123456789"), std::string::npos) << f;
        }
        // Gains lie within 0.01 of 1.0 and the zero count within 100 of 32768.
        EXPECT_NEAR(std::stod(fields[3 * g]), 1.0, 0.01);
        EXPECT_NEAR(std::stod(fields[3 * g + 1]), 1.0, 0.01);
        EXPECT_NEAR(std::stoi(fields[3 * g + 2]), 32768, 100);
    }
    // The first two groups must differ, so a record of one group repeated would fail.
    EXPECT_NE(fields[0], fields[3]) << "every range has its own calibration";
}

} // namespace
