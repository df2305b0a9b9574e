#include "ErrorNames.hpp"

#include "PlatformControl/Control.hpp"

#include <gtest/gtest.h>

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
    const NameCase cases[] = {
        {0x81060001u, "APIERR_GENERAL", "General error code.", "APIERR_GENERAL"},
        {0x81060072u, "APIERR_IRREGULARPOLY", "The passed polygon or polyline is irregular. See API_RegularizedPoly.",
         "APIERR_IRREGULARPOLY"},
        {0x81060387u, "APIERR_NOTSUPPORTED",
         "The command is not supported by the server application. It is not environment dependent. The server "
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
        const auto code = static_cast<Int32>(c.code);
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(ErrorName(code), c.name);
        if (c.description != nullptr) {
            EXPECT_STREQ(ErrorDescription(code), c.description);
        }
        EXPECT_STREQ(ApiErrorName(code), c.apiName);
    }
}

TEST(ErrorNames, EveryExactRowHasOneSentence) {
    // All API codes of the table, by their listed values.
    const UInt32 api[] = {0x81060001, 0x81060002, 0x81060003, 0x81060065, 0x81060066, 0x81060067, 0x81060068,
                          0x81060069, 0x8106006A, 0x8106006B, 0x8106006C, 0x8106006D, 0x8106006E, 0x8106006F,
                          0x81060070, 0x81060071, 0x81060072, 0x810600C9, 0x810600CA, 0x810600CB, 0x810600CC,
                          0x810600CD, 0x810600CE, 0x810600CF, 0x810600D0, 0x810600D1, 0x810600D2, 0x810600D3,
                          0x810600DC, 0x810600DD, 0x810600DE, 0x810600DF, 0x810600E0, 0x810600E1, 0x810600E2,
                          0x810600E3, 0x810600E4, 0x8106012D, 0x8106012E, 0x8106012F, 0x81060130, 0x81060131,
                          0x81060132, 0x81060133, 0x81060134, 0x81060135, 0x81060191, 0x81060192, 0x81060193,
                          0x81060194, 0x81060195, 0x810601F5, 0x810601F6, 0x810601F7, 0x810601F8, 0x810601FE,
                          0x810601FF, 0x81060200, 0x81060201, 0x81060202, 0x81060208, 0x81060212, 0x81060385,
                          0x81060386, 0x81060387, 0x81060388, 0x81060389, 0x8106038A, 0x8106038B, 0x8106038C,
                          0x8106038D, 0x810603E9, 0x810603EA, 0x810603EB};
    ASSERT_EQ(sizeof api / sizeof api[0], 74u);
    int apiNamed = 0;
    for (UInt32 u : api) {
        const auto code = static_cast<Int32>(u);
        const std::string name = ErrorName(code);
        EXPECT_EQ(name.rfind("APIERR_", 0), 0u) << std::hex << u;
        const std::string d = ErrorDescription(code);
        EXPECT_FALSE(d.empty());
        if (std::string(ApiErrorName(code)) != "???") {
            EXPECT_EQ(name, ApiErrorName(code));
            ++apiNamed;
        }
    }
    EXPECT_EQ(apiNamed, 71);
}

TEST(ErrorNames, ReportApiErrorWritesDebugLineThenBeeps) {
    std::vector<std::string> lines;
    PlatformControl::SetLogSink([&](std::string_view channel, std::string_view text) {
        lines.push_back(std::string(channel) + ": " + std::string(text));
    });
    ReportApiError("Not enough memory to create mesh vertex data", static_cast<Int32>(0x81060002u));
    ReportApiError("ACAPI_Element_Create (mesh)", static_cast<Int32>(0x81010100u));
    PlatformControl::SetLogSink(nullptr);
    const std::vector<std::string> expected = {"debug: Not enough memory to create mesh vertex data: APIERR_MEMFULL",
                                               "beep: beep", "debug: ACAPI_Element_Create (mesh): ???", "beep: beep"};
    EXPECT_EQ(lines, expected);
}

} // namespace
