/*
 * Checks how a host error code is turned into a name, a description and an API name, and how a
 * failed call is reported with the last of these. Two tests walk tables of codes through the three
 * lookups: one picks cases at the edges of the known ranges, the other goes through the list of
 * API codes. The remaining test catches the log through a sink that it has to install first and
 * remove before it ends. Codes are written as unsigned hex and cast to Int32 for each call.
 */
#include "shell/ErrorNames.hpp"

#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace {

struct NameCase {
    UInt32 code;
    const char* name;
    const char* description;
    const char* apiName;
};

TEST(ErrorNames, ExactCodesBandsAndUnknown) {
    // The 0x8101 codes fall into bands of 256. 0x81010106 has an entry of its own, while
    // 0x81010107 has none and gets its band's name, FileErrors. 0x810109FF still belongs to a band
    // but 0x81010A00 lies past the last one and is unknown. The 0x8106 codes have no such
    // fallback: 0x81060004, next to the known 0x81060003, is simply unknown, as are 0 and -39.
    const NameCase cases[] = {
        {0x81060001u, "APIERR_GENERAL", "General error code.", "APIERR_GENERAL"},
        {0x81060072u, "APIERR_IRREGULARPOLY",
         "The passed polygon or polyline is irregular. See API_RegularizedPoly.", "APIERR_IRREGULARPOLY"},
        {0x81060387u, "APIERR_NOTSUPPORTED",
         "The command is not supported by the server application. It is not environment dependent. The "
         "server "
         "application cannot execute the command generally.",
         "APIERR_NOTSUPPORTED"},
        {0x810603EBu, "APIERR_BADCLASSIFICATIONFORATTR", "APIERR_BADCLASSIFICATIONFORATTR", "???"},
        {0x81060134u, "APIERR_BADPROPERTY", nullptr, "???"},
        {0x81060135u, "APIERR_BADCLASSIFICATION", nullptr, "???"},
        {0x81010100u, "FileNotFound", "File is not found, connection failed.", "???"},
        {0x81010106u, "InvalidTime", "Invalid time is encountered.", "???"},
        {0x81010107u, "FileErrors", "Unknown FileErrors", "???"},
        {0x81010000u, "LocationErrors", "Unknown LocationErrors", "???"},
        {0x810102FFu, "FolderErrors", "Unknown FolderErrors", "???"},
        {0x810109FFu, "CodeChannelErrors", "Unknown CodeChannelErrors", "???"},
        {0x81010A00u, "UNKNOWN???", "This error code is not in the collection", "???"},
        {0u, "UNKNOWN???", "This error code is not in the collection", "???"},
        {0x81060004u, "UNKNOWN???", "This error code is not in the collection", "???"},
        {static_cast<UInt32>(-39), "UNKNOWN???", "This error code is not in the collection", "???"},
    };
    for (const auto& c : cases) {
        // The cast keeps the 32 bits and changes only how they are read: 0x81060001 becomes
        // -2130313215. A lookup that compared these values as positive numbers would miss them.
        const auto code = static_cast<Int32>(c.code);
        // Every pass fails on the same source lines, so the trace adds the name to tell which row
        // was at fault.
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(ErrorName(code), c.name);
        // EXPECT_STREQ treats a null pointer as a value of its own and would fail against real
        // text, so rows without a description have to skip the check.
        if (c.description != nullptr) {
            EXPECT_STREQ(ErrorDescription(code), c.description);
        }
        EXPECT_STREQ(ApiErrorName(code), c.apiName);
    }
}

TEST(ErrorNames, EveryApiCodeHasItsNameAndOneSentence) {
    struct Row {
        UInt32 code;
        const char* name;
    };
    // The host's API codes and their names, as the host lists them.
    const Row api[] = {
        {0x81060001u, "APIERR_GENERAL"},
        {0x81060002u, "APIERR_MEMFULL"},
        {0x81060003u, "APIERR_CANCEL"},
        {0x81060065u, "APIERR_BADID"},
        {0x81060066u, "APIERR_BADINDEX"},
        {0x81060067u, "APIERR_BADNAME"},
        {0x81060068u, "APIERR_BADPARS"},
        {0x81060069u, "APIERR_BADPOLY"},
        {0x8106006Au, "APIERR_BADDATABASE"},
        {0x8106006Bu, "APIERR_BADWINDOW"},
        {0x8106006Cu, "APIERR_BADKEYCODE"},
        {0x8106006Du, "APIERR_BADPLATFORMSIGN"},
        {0x8106006Eu, "APIERR_BADPLANE"},
        {0x8106006Fu, "APIERR_BADUSERID"},
        {0x81060070u, "APIERR_BADVALUE"},
        {0x81060071u, "APIERR_BADELEMENTTYPE"},
        {0x81060072u, "APIERR_IRREGULARPOLY"},
        {0x810600C9u, "APIERR_NO3D"},
        {0x810600CAu, "APIERR_NOMORE"},
        {0x810600CBu, "APIERR_NOPLAN"},
        {0x810600CCu, "APIERR_NOLIB"},
        {0x810600CDu, "APIERR_NOLIBSECT"},
        {0x810600CEu, "APIERR_NOSEL"},
        {0x810600CFu, "APIERR_NOTEDITABLE"},
        {0x810600D0u, "APIERR_NOTSUBTYPEOF"},
        {0x810600D1u, "APIERR_NOTEQUALMAIN"},
        {0x810600D2u, "APIERR_NOTEQUALREVISION"},
        {0x810600D3u, "APIERR_NOTEAMWORKPROJECT"},
        {0x810600DCu, "APIERR_NOUSERDATA"},
        {0x810600DDu, "APIERR_MOREUSER"},
        {0x810600DEu, "APIERR_LINKEXIST"},
        {0x810600DFu, "APIERR_LINKNOTEXIST"},
        {0x810600E0u, "APIERR_WINDEXIST"},
        {0x810600E1u, "APIERR_WINDNOTEXIST"},
        {0x810600E2u, "APIERR_UNDOEMPTY"},
        {0x810600E3u, "APIERR_REFERENCEEXIST"},
        {0x810600E4u, "APIERR_NAMEALREADYUSED"},
        {0x8106012Du, "APIERR_ATTREXIST"},
        {0x8106012Eu, "APIERR_DELETED"},
        {0x8106012Fu, "APIERR_LOCKEDLAY"},
        {0x81060130u, "APIERR_HIDDENLAY"},
        {0x81060131u, "APIERR_INVALFLOOR"},
        {0x81060132u, "APIERR_NOTMINE"},
        {0x81060133u, "APIERR_NOACCESSRIGHT"},
        {0x81060134u, "APIERR_BADPROPERTY"},
        {0x81060135u, "APIERR_BADCLASSIFICATION"},
        {0x81060191u, "APIERR_MODULNOTINSTALLED"},
        {0x81060192u, "APIERR_MODULCMDMINE"},
        {0x81060193u, "APIERR_MODULCMDNOTSUPPORTED"},
        {0x81060194u, "APIERR_MODULCMDVERSNOTSUPPORTED"},
        {0x81060195u, "APIERR_NOMODULEDATA"},
        {0x810601F5u, "APIERR_PAROVERLAP"},
        {0x810601F6u, "APIERR_PARMISSING"},
        {0x810601F7u, "APIERR_PAROVERFLOW"},
        {0x810601F8u, "APIERR_PARIMPLICIT"},
        {0x810601FEu, "APIERR_RUNOVERLAP"},
        {0x810601FFu, "APIERR_RUNMISSING"},
        {0x81060200u, "APIERR_RUNOVERFLOW"},
        {0x81060201u, "APIERR_RUNIMPLICIT"},
        {0x81060202u, "APIERR_RUNPROTECTED"},
        {0x81060208u, "APIERR_EOLOVERLAP"},
        {0x81060212u, "APIERR_TABOVERLAP"},
        {0x81060385u, "APIERR_NOTINIT"},
        {0x81060386u, "APIERR_NESTING"},
        {0x81060387u, "APIERR_NOTSUPPORTED"},
        {0x81060388u, "APIERR_REFUSEDCMD"},
        {0x81060389u, "APIERR_REFUSEDPAR"},
        {0x8106038Au, "APIERR_READONLY"},
        {0x8106038Bu, "APIERR_SERVICEFAILED"},
        {0x8106038Cu, "APIERR_COMMANDFAILED"},
        {0x8106038Du, "APIERR_NEEDSUNDOSCOPE"},
        {0x810603E9u, "APIERR_MISSINGCODE"},
        {0x810603EAu, "APIERR_MISSINGDEF"},
        {0x810603EBu, "APIERR_BADCLASSIFICATIONFORATTR"},
    };
    // Guards against a row lost or doubled in an edit, which the loop would not notice. Adding a
    // code means raising this number too.
    ASSERT_EQ(sizeof api / sizeof api[0], 74u);
    const std::set<std::string> notInTheApiTable = {"APIERR_BADPROPERTY", "APIERR_BADCLASSIFICATION",
                                                    "APIERR_BADCLASSIFICATIONFORATTR"};
    for (const auto& row : api) {
        const auto code = static_cast<Int32>(row.code);
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(ErrorName(code), row.name);
        EXPECT_STREQ(ApiErrorName(code), notInTheApiTable.count(row.name) != 0 ? "???" : row.name);
        // One sentence (or a few) of English, or the name itself where the host gives no more.
        const std::string d = ErrorDescription(code);
        // Both sides are compared as text because d is a std::string. A description that merely
        // repeats the name passes without the checks for a capital and a full stop.
        if (d != row.name) {
            // The cast is needed because isupper is undefined for negative values other than EOF,
            // which a plain char above 0x7F can become.
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(d.front()))) << d;
            EXPECT_EQ(d.back(), '.') << d;
        }
    }
    // The loop would accept a proper sentence for this code too. This line pins the description to
    // the bare name.
    EXPECT_STREQ(ErrorDescription(static_cast<Int32>(0x810603EBu)), "APIERR_BADCLASSIFICATIONFORATTR");
}

TEST(ErrorNames, ReportApiErrorWritesDebugLineThenBeeps) {
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so lines has to be declared first. The two views are
    // copied into strings, and nothing kept in the list depends on the logger's buffers.
    PlatformControl::SetLogSink([&](std::string_view channel, std::string_view text) {
        lines.push_back(std::string(channel) + ": " + std::string(text));
    });
    ReportApiError("Not enough memory to create mesh vertex data", static_cast<Int32>(0x81060002u));
    ReportApiError("ACAPI_Element_Create (mesh)", static_cast<Int32>(0x81010100u));
    // Removes the sink while lines still exists. Left installed, it would write through a dangling
    // reference at the next log call after this test.
    PlatformControl::SetLogSink(nullptr);
    // Two calls give four entries. Comparing the whole list fixes the order, with the debug line
    // before the beep in each call, and also rules out extra output.
    const std::vector<std::string> expected = {
        "debug: Not enough memory to create mesh vertex data: APIERR_MEMFULL", "beep: beep",
        "debug: ACAPI_Element_Create (mesh): ???", "beep: beep"};
    EXPECT_EQ(lines, expected);
}

} // namespace
