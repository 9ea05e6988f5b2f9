/*
 * Tests the table of measurement functions and its lookups: FindMeasFunction and UnitOfFunction by
 * code, ListName and ListNameChoices by measure mode, and LookUpFunction by list name. Each table
 * entry carries a DC list name, an AC list name, an instrument code, a header and a unit. In these
 * cases the Dc mode selects the DC name, and both other modes select the AC name. LookUpFunction
 * maps either list name back to its code, so the drop-down list is indexed by code.
 */
#include "measure/functions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using zem::ListName;
using zem::LookUpFunction;

constexpr int Dc = zem::DcMeasMode;
// Ac and AcDc are plain mode values defined for these tests, and both pick the AC name in the
// cases below.
constexpr int Ac = 1;
constexpr int AcDc = 2;

// Expected entry for one code; empty dcName and acName mean the code has no list name, as for code
// 28.
struct Row {
    int code;
    const char *dcName, *acName, *instrumentCode, *header, *unit;
};

// Rows whose names differ between list, command and header, or that carry an unusual unit.
const Row Rows[] = {
    {0, "Vdc", "Vrms", "U", "Urms", "V"},
    {3, "Idc", "Irms", "I", "Irms", "A"},
    {7, "P+pk", "P+pk", "PPP", "P+pK", "W"},
    {9, "VA", "VA", "S", "S", "VA"},
    {10, "VAR", "VAR", "Q", "Q", "var"},
    {11, "PF", "PF", "LAMB", "PF", ""},
    {14, "DEG", "DEG", "PHI", "deg", "deg"},
    {15, "VHz", "VHz", "FU", "fU", "Hz"},
    {18, "THDI", "THDI", "ITHD", "Ithd", "%"},
    {19, "Time", "Time", "TIME", "Time", ""},
    {22, "WP-", "WP-", "WHM", "WP-", "Wh"},
    {25, "q-", "q-", "AHM", "q-", "Ah"},
    {26, "V_Range", "V_Range", "URAN", "URange", "V"},
    {27, "I_Range", "I_Range", "IRAN", "IRange", "A"},
    {28, "", "", "WARN", "WARN", ""},
};

TEST(MeasFunctions, RowsCarryTheNamesOfListCommandAndHeader)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE(row.code);
        const zem::MeasFunction *f = zem::FindMeasFunction(row.code);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DcName, row.dcName);
        EXPECT_EQ(f->AcName, row.acName);
        EXPECT_EQ(f->InstrumentCode, row.instrumentCode);
        EXPECT_EQ(f->Header, row.header);
        EXPECT_EQ(f->Unit, row.unit);
        EXPECT_EQ(zem::UnitOfFunction(row.code), row.unit);
    }
}

TEST(MeasFunctions, CodesOutsideTheTableHaveNoEntry)
{
    // -1 lies below the table, and 29 is the first code after 28, the last code in Rows.
    for (const int code : {-1, 29, 34, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(zem::FindMeasFunction(code), nullptr);
        EXPECT_EQ(ListName(code, Ac), "");
        EXPECT_EQ(zem::UnitOfFunction(code), "");
    }
}

TEST(MeasFunctions, InstrumentCodesAndHeadersAreDistinct)
{
    // The header check matches slots by these names; a repeated one would hide a wrong slot.
    std::set<std::string_view> codes, headers;
    // Checks every entry, not only the codes listed in Rows.
    for (const auto &f : zem::MeasFunctions) {
        EXPECT_TRUE(codes.insert(f.InstrumentCode).second) << f.InstrumentCode;
        EXPECT_TRUE(headers.insert(f.Header).second) << f.Header;
    }
}

TEST(MeasFunctions, ListNameFollowsTheMeasureMode)
{
    struct Case {
        int code, mode;
        const char *name;
    } const cases[] = {
        {0, Dc, "Vdc"}, {0, Ac, "Vrms"}, {0, AcDc, "Vrms"}, {3, Dc, "Idc"},  {3, Ac, "Irms"},
        {3, AcDc, "Irms"}, {6, Dc, "P"}, {6, Ac, "P"},      {28, Ac, ""},    {28, Dc, ""},
    };
    // Code 6 shows that a shared name is returned in every mode, and code 28 that a code without a
    // list name gives "" in every mode.
    for (const Case &c : cases)
        EXPECT_EQ(ListName(c.code, c.mode), c.name) << c.code << " mode " << c.mode;
}

TEST(MeasFunctions, LookUpAcceptsBothNamesWhateverTheMode)
{
    struct Case {
        const char *name;
        int code;
    } const cases[] = {
        {"Vdc", 0}, {"Vrms", 0}, {"Idc", 3}, {"Irms", 3}, {"V-pk", 2}, {"VAR", 10}, {"DEG", 14},
        {"Time", 19}, {"q", 23}, {"q+", 24}, {"I_Range", 27},
    };
    // "q" must resolve to 23 exactly, even though "q+" and "q-" start with the same letter.
    for (const Case &c : cases)
        EXPECT_EQ(LookUpFunction(c.name), c.code) << c.name;
}

TEST(MeasFunctions, LookUpRefusesWhatIsNoListName)
{
    // Header and command spellings, other cases, blanks and the warning code are no list names.
    for (const char *name : {"", "vrms", "VRMS", "Vrms ", " P", "Urms", "U", "deg", "WARN", "Q", "var", "Vac"})
        EXPECT_EQ(LookUpFunction(name), std::nullopt) << '"' << name << '"';
}

TEST(MeasFunctions, DropDownOffersEveryListableFunctionInCodeOrder)
{
    // Index i must look up to code i, so the list runs from code 0 without gaps; 28 entries end at
    // I_Range (27) and leave out the warning code 28.
    for (const int mode : {Dc, Ac, AcDc}) {
        SCOPED_TRACE(mode);
        const auto names = zem::ListNameChoices(mode);
        EXPECT_EQ(names.front(), mode == Dc ? "Vdc" : "Vrms");
        EXPECT_EQ(names[3], mode == Dc ? "Idc" : "Irms");
        EXPECT_EQ(names.back(), "I_Range");
        // Every entry leads back to its own position, so choosing it stores the right code.
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(LookUpFunction(names[i]), static_cast<int>(i)) << names[i];
    }
    // The full AC list, spelled out once to catch any reordering.
    const auto ac = zem::ListNameChoices(Ac);
    const std::vector<std::string_view> expected = {
        "Vrms", "V+pk", "V-pk", "Irms", "I+pk", "I-pk", "P",  "P+pk",    "P-pk",   "VA",
        "VAR",  "PF",   "CFV",  "CFI",  "DEG",  "VHz",  "IHz", "THDV",   "THDI",   "Time",
        "WP",   "WP+",  "WP-",  "q",    "q+",   "q-",   "V_Range", "I_Range"};
    EXPECT_EQ(std::vector<std::string_view>(ac.begin(), ac.end()), expected);
}

} // namespace
