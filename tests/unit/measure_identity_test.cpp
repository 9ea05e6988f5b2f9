#include "link/identity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseIdentity, SplitsMakerModelSerialAndFirmware)
{
    struct Case {
        const char *reply;
        const char *model, *serial, *firmware;
    } const cases[] = {
        {"Valmora,ZEM-4410,A1234567,V1.05", "ZEM-4410", "A1234567", "V1.05"},
        // The model is trimmed and upper-cased; serial and firmware stay as they came.
        {"Valmora, zem-4410 , a12 ,v1.05 ", "ZEM-4410", " a12 ", "v1.05 "},
        {"Valmora,\tZem-4410\t,S,V1", "ZEM-4410", "S", "V1"},
        // Only two commas: serial and firmware are not reached.
        {"Valmora,ZEM-4410,A1234567", "ZEM-4410", "", ""},
        {"Valmora,ZEM-4410,", "ZEM-4410", "", ""},
        // Everything after the third comma is firmware, commas included.
        {"Valmora,ZEM-4410,A1,V1.05,20181009", "ZEM-4410", "A1", "V1.05,20181009"},
        {"Valmora,ZEM-4410,A1,", "ZEM-4410", "A1", ""},
        // An empty model field leaves the model empty but the scan goes on.
        {"Valmora,,A1,V1.05", "", "A1", "V1.05"},
        // A model of blanks only trims to nothing.
        {"Valmora,  ,A1,V1.05", "", "A1", "V1.05"},
        // An empty serial field stops the scan.
        {"Valmora,ZEM-4410,,V1.05", "ZEM-4410", "", ""},
        {",ZEM-4410,A1,V1.05", "ZEM-4410", "A1", "V1.05"},
        {"Valmora ZEM-4410 A1 V1.05", "", "", ""},
        {"Valmora,ZEM-4410", "", "", ""},
        {"", "", "", ""},
        {",,,", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        const zem::IdentityReply id = zem::ParseIdentity(c.reply);
        EXPECT_EQ(id.Model, c.model);
        EXPECT_EQ(id.Serial, c.serial);
        EXPECT_EQ(id.Firmware, c.firmware);
    }
}

TEST(Firmware, DateIsEightDigitsOrZero)
{
    struct Case {
        const char *text;
        int32_t date;
    } const cases[] = {
        {"20181009", 20181009}, {"20181008", 20181008}, {"00000000", 0}, {"99999999", 99999999},
        {"2018100", 0},         {"201810090", 0},       {"2018-10-", 0}, {" 2018100", 0},
        {"2018100 ", 0},        {"", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::FirmwareDateNumber(c.text), c.date) << "'" << c.text << "'";
}

TEST(Firmware, VersionIsTheNumberAfterTheV)
{
    struct Case {
        const char *text;
        double version;
    } const cases[] = {
        {"V1.05", 1.05}, {"V1.04", 1.04}, {"V2", 2.0},   {"V10.00", 10.0}, {"V.5", 0.5},
        {"V1.0a", 0.0},  {"v1.05", 0.0},  {"1.05", 0.0}, {"V", 0.0},       {"V.", 0.0},
        {"V1.0.5", 0.0}, {"V-1.05", 0.0}, {"V+1", 0.0},  {"V1.05 ", 0.0},  {"V 1.05", 0.0},
        {"", 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::FirmwareVersionNumber(c.text), c.version) << "'" << c.text << "'";
}

TEST(Firmware, AcceptedFromVersion105AndDate20181009)
{
    struct Case {
        const char *firmware, *date;
        bool accepted;
    } const cases[] = {
        {"V1.05", "20181009", true},  {"V1.050", "20181009", true}, {"V1.1", "20200101", true},
        {"V1.04", "20991231", false}, {"V1.05", "20181008", false}, {"V1.049", "20181009", false},
        {"V1.05", "2018100", false},  {"V1.05", "201810090", false}, {"V1.0a", "20181009", false},
        {"", "20181009", false},      {"V1.05", "", false},
    };
    for (const Case &c : cases) {
        const bool accepted = zem::FirmwareAccepted(zem::FirmwareVersionNumber(c.firmware), zem::FirmwareDateNumber(c.date));
        EXPECT_EQ(accepted, c.accepted) << c.firmware << " " << c.date;
    }
}

TEST(ShownIdentity, PrintableCharactersOnlyCutToTheStatusBarLength)
{
    const std::string longSerial(5000, 'S');
    struct Case {
        std::string text, shown;
    } const cases[] = {
        {"A1234567", "A1234567"},
        {"V1.06", "V1.06"},
        {" SN 77 ", " SN 77 "},               // blanks are printable and stay
        {"A12\r\n\x1b[2J34\t5", "A12[2J345"}, // control bytes and escape sequences lose their controls
        {std::string("A1\0B2", 5), "A1B2"},
        // DEL and bytes above ASCII are not shown.
        {std::string("\x7f\x80\xc3\xa9") + "AB\xff", "AB"},
        {longSerial, std::string(zem::ShownIdentityLength, 'S')},
        // The cut counts shown characters, not the bytes dropped before them.
        {std::string(100, '\x01') + "V1.06", "V1.06"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zem::ShownIdentityText(c.text), c.shown) << c.text.size();
}

} // namespace
