/*
 * Exercises the settings object against real files in a temporary World: the add-on's copy, which
 * init needs, and the user's copy, which init prefers and save writes. Each test sets up the World
 * and its files, then runs init, save or merge and checks the members, error_text and what is left
 * on disk. The World is declared before the Settings, so it outlives them. The last two tests feed
 * the hex decoder every prefix of a value and the loader pseudo-random values.
 */
#include "shell/TerrainImportIni.hpp"
#include "SettingsFixture.hpp"
#include "shell/HostHeapObject.hpp"

#include "ParamNames.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using SettingsTest::Hex;
using SettingsTest::SettingsFile;
using SettingsTest::World;
using TestSupport::ReadFile;

namespace {

using Settings = HostHeapObject<terrain_import_ini>;

TEST(TerrainImportIni, InitFailsWithoutTheAddOnsCopy) {
    World w;
    Settings s;
    EXPECT_EQ(s->init(), 0);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the message may vary.
    EXPECT_EQ(std::string(s->error_text).rfind("terrain_import_ini::init_loader() / MiniIniConfigRead# ", 0),
              0u)
        << s->error_text;
}

// The two copies are not merged key by key. The user's copy names only pen_terrain, so pen_roads
// goes to its default 1 and not to the add-on's 5, fill_houses to 1 and not 3, and include_water
// to off.
TEST(TerrainImportIni, UserCopyReplacesTheAddOnsCopyAndMissingKeysTakeDefaults) {
    World w;
    w.WriteAddonCopy(SettingsFile({{"pen_roads", "5"}, {"fill_houses", "3"}, {"include_water", "1"}}));
    w.WriteUserCopy("[pen_terrain=9]\r\n");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->ini_pen[0], 9);
    EXPECT_EQ(s->ini_pen[2], 1);
    EXPECT_EQ(s->ini_fill[1], 1);
    EXPECT_FALSE(s->ini_import[5]);
}

// The add-on's pen_roads 5 is no fallback here: an empty user's copy gives the default 1. Init
// answers 1 and still leaves the reader's message in error_text, so a filled error_text alone does
// not mean that init failed.
TEST(TerrainImportIni, AnUnreadableUserCopyLeavesTheDefaultsAndInitGoesOn) {
    World w;
    w.WriteAddonCopy(SettingsFile({{"pen_roads", "5"}}));
    w.WriteUserCopy("");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->ini_pen[2], 1);
    EXPECT_NE(std::string(s->error_text).find("Illegal file length"), std::string::npos) << s->error_text;
}

struct UnreadableCase {
    const char* name;
    const char* op;   // the failing step of reading the user's copy, or empty
    const char* copy; // the user's copy
    // Also the value expected in user_copy_unreadable after init.
    bool kept;        // save leaves it as it is
};

// After a failed read the members do not hold the user's values, so a save would overwrite the 9
// on disk with something the user never chose. Init therefore records the failure and save
// refuses. An empty file does not set the flag, and save replaces it.
TEST(TerrainImportIni, SaveNeverReplacesAUserCopyThatCouldNotBeRead) {
    const std::string copy = SettingsFile({{"pen_terrain", "9"}});
    const UnreadableCase cases[] = {
        {"a failed read", "File::ReadBin", copy.c_str(), true},
        {"a failed open", "File::Open", copy.c_str(), true},
        {"a failed length", "File::GetDataLength", copy.c_str(), true},
        {"an empty copy holds nothing to lose", "", "", false},
        {"a readable copy", "", copy.c_str(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.WriteAddonCopy(SettingsFile({}));
        w.WriteUserCopy(c.copy);
        // The rule names the user's copy, so the add-on's copy still reads and init can go on to
        // answer 1.
        if (*c.op != '\0')
            PlatformControl::AddFault({c.op, "CommonDocuments/Tibrova/terrainsettings.txt", 1,
                                       static_cast<GSErrCode>(0x81010102u), -1, 0});
        Settings s;
        ASSERT_EQ(s->init(), 1);
        // With no fault left armed, the refusal below can come only from what init remembered.
        PlatformControl::ClearFaults();
        EXPECT_EQ(s->user_copy_unreadable, c.kept);
        // Differs from the 9 on disk, so a write shows in the file either way: as a changed copy
        // where it must be kept, as [pen_terrain=4] where it may be replaced.
        s->ini_pen[0] = 4;
        if (c.kept) {
            // The message prints the code as a signed 32-bit number: 0x81010102 is 2164326658,
            // less 4294967296 gives -2130640638.
            const std::string why = "MiniIniConfigRead# IO::" + std::string(c.op) +
                                    " *-2130640638:AccessDenied:Access to file or file data is denied.*";
            EXPECT_EQ(std::string(s->error_text), "terrain_import_ini::init_loader() / " + why);
            EXPECT_EQ(s->save(), 0);
            const std::string refused =
                "terrain_import_ini::save() / the user's settings file exists but could "
                "not be read, so it is not replaced: terrain_import_ini::init_loader() / " +
                why;
            EXPECT_EQ(std::string(s->error_text), refused);
            EXPECT_EQ(s->save(), 0); // the same answer every time
            // The first refusal has overwritten init's message in error_text. The second must
            // still quote init's message, not wrap the first refusal in another prefix.
            EXPECT_EQ(std::string(s->error_text), refused);
            EXPECT_EQ(ReadFile(w.UserCopyPath()), c.copy);
        } else {
            EXPECT_EQ(s->save(), 1) << s->error_text;
            EXPECT_NE(ReadFile(w.UserCopyPath()).find("[pen_terrain=4]"), std::string::npos);
        }
    }
}

// One key and value with the number it must load as, shared by both suites below. For text that
// gives no usable number, expected is the member's default: 0 for an include value, 1 for a pen.
struct ValueCase {
    const char* key;
    const char* value;
    Int32 expected; // the member's value after loading
};

class IncludeValues : public ::testing::TestWithParam<ValueCase> {};

// The number is kept as read and the flag is derived from it, so any nonzero value switches the
// category on: -3 gives true. Leading blanks are skipped and reading stops at the first non-digit,
// so "7abc" is 7. One past the Int32 maximum gives 0; it is neither clamped nor wrapped.
TEST_P(IncludeValues, AreReadAsNumbers) {
    World w;
    const auto& c = GetParam();
    w.WriteAddonCopy(std::string("[") + c.key + "=" + c.value + "]");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->include_values[0], c.expected);
    EXPECT_EQ(s->ini_import[0], c.expected != 0);
}

INSTANTIATE_TEST_SUITE_P(TerrainImportIni, IncludeValues,
                         ::testing::Values(ValueCase{"include_terrain", "2", 2},
                                           ValueCase{"include_terrain", "x", 0},
                                           ValueCase{"include_terrain", " -3", -3},
                                           ValueCase{"include_terrain", "7abc", 7},
                                           ValueCase{"include_terrain", "2147483647", 2147483647},
                                           ValueCase{"include_terrain", "2147483648", 0},
                                           ValueCase{"include_terrain", "-99999999999999999999", 0}),
                         TestSupport::NameBy<&ValueCase::value>());

class AttributeValues : public ::testing::TestWithParam<ValueCase> {};

// A number outside the 16-bit range takes the default 1. Cutting 32768 down to 16 bits would give
// -32768 instead, which is why both limits are tested together with their outer neighbours. A sign
// without digits also counts as no number.
TEST_P(AttributeValues, AreReadAs16BitNumbers) {
    World w;
    const auto& c = GetParam();
    w.WriteAddonCopy(std::string("[") + c.key + "=" + c.value + "]");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->ini_pen[2], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TerrainImportIni, AttributeValues,
    ::testing::Values(ValueCase{"pen_roads", "300", 300}, ValueCase{"pen_roads", "-5", -5},
                      ValueCase{"pen_roads", " 12", 12}, ValueCase{"pen_roads", "abc", 1},
                      ValueCase{"pen_roads", "32767", 32767}, ValueCase{"pen_roads", "-32768", -32768},
                      ValueCase{"pen_roads", "32768", 1}, ValueCase{"pen_roads", "-32769", 1},
                      ValueCase{"pen_roads", "+", 1}),
    TestSupport::NameBy<&ValueCase::value>());

// Entries apply in file order, so 8 overwrites 4. A key that is not known is passed over and does
// not make init fail.
TEST(TerrainImportIni, LaterDuplicateKeysWin) {
    World w;
    w.WriteAddonCopy("[pen_water=4][pen_water=8][unknown=3]");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->ini_pen[5], 8);
}

TEST(TerrainImportIni, DefaultImportFolderIsCreatedWhenMissing) {
    World w;
    w.WriteAddonCopy(SettingsFile({}));
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->user_import_folder.ToUtf8(), w.docs + "/Tibrova");
    EXPECT_TRUE(fs::is_directory(w.docs + "/Tibrova"));
    // Init also creates the folder that holds the user's copy, although nothing has been saved
    // yet.
    EXPECT_TRUE(fs::is_directory(w.common + "/Tibrova"));
}

// Only the default folder is ever created. A configured path is taken as it stands even when it
// does not exist, and the default folder is then not made either.
TEST(TerrainImportIni, AnImportFolderElsewhereIsNotCreated) {
    World w;
    const std::string elsewhere = w.dir / "elsewhere";
    w.WriteAddonCopy(SettingsFile({{"user_import_folder", Hex(elsewhere)}}));
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->user_import_folder.ToUtf8(), elsewhere);
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_FALSE(fs::exists(w.docs + "/Tibrova"));
}

class UnusableFolderValues : public ::testing::TestWithParam<const char*> {};

// A bad value counts as no folder at all and does not fail init. Nothing decoded before the bad
// spot is kept: "4B6" does not give "K".
TEST_P(UnusableFolderValues, FallBackToTheDefaultFolder) {
    World w;
    w.WriteAddonCopy(std::string("[user_import_folder=") + GetParam() + "]");
    Settings s;
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->user_import_folder.ToUtf8(), w.docs + "/Tibrova");
}

// Odd length, characters that are not hex digits, a decoded NUL byte.
INSTANTIATE_TEST_SUITE_P(TerrainImportIni, UnusableFolderValues,
                         ::testing::Values("4B6", "4G617274", "4B00617274", "00", "  ", "4B-1"),
                         TestSupport::NameByValue());

TEST(TerrainImportIni, HexFormOfAFolder) {
    char out[64];
    ASSERT_TRUE(terrain_import_ini::hex_encode("Kart", out, sizeof out));
    EXPECT_STREQ(out, "4B617274");
    ASSERT_TRUE(terrain_import_ini::hex_encode("", out, sizeof out));
    EXPECT_STREQ(out, "");
    ASSERT_TRUE(terrain_import_ini::hex_decode("4b617274", out, sizeof out));
    EXPECT_STREQ(out, "Kart");
    ASSERT_TRUE(terrain_import_ini::hex_decode("C3B8", out, sizeof out));
    EXPECT_STREQ(out, "\xC3\xB8");
    EXPECT_FALSE(terrain_import_ini::hex_decode("4B617274", out, 4)); // "Kart" and its NUL need 5
    // A failed decode empties the buffer, which still held the letter from the decode before.
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(terrain_import_ini::hex_encode("Kart", out, 8)); // 8 digits and a NUL need 9
}

// The whole file is compared as text, so a missing, extra or reordered entry fails the test as
// surely as a wrong value.
TEST(TerrainImportIni, SaveWritesExactlyThe53EntriesAndTrimsTheFolder) {
    World w;
    w.WriteAddonCopy(SettingsFile({}));
    Settings s;
    ASSERT_EQ(s->init(), 1);
    s->ini_import[0] = true;
    s->ini_pen[2] = 300;
    s->ini_layer[6] = -2;
    s->include_customs_2d = true;
    s->customs_2d_layer = 4;
    s->user_import_folder = GS::UniString::FromUtf8("  /data/Kart\t");
    ASSERT_EQ(s->save(), 1) << s->error_text;
    // Save trims the member itself, not just the text that it writes.
    EXPECT_EQ(s->user_import_folder.ToUtf8(), "/data/Kart");
    EXPECT_EQ(ReadFile(w.UserCopyPath()), SettingsFile({{"include_terrain", "1"},
                                                        {"pen_roads", "300"},
                                                        {"layer_vegetation", "-2"},
                                                        {"include_customs_2d", "1"},
                                                        {"customs_2d_layer", "4"},
                                                        {"user_import_folder", Hex("/data/Kart")}}));
    // The copy next to the add-on is only read.
    EXPECT_EQ(ReadFile(w.addon + "/terrainsettings.txt"), SettingsFile({}));
}

TEST(TerrainImportIni, SavedSettingsReadBackTheSame) {
    World w;
    w.WriteAddonCopy(SettingsFile({}));
    // A blank and a two-byte letter: both must survive the trip through the hex form.
    const std::string folder = w.dir / "Kartø med blank";
    {
        // The first object is gone before the second loads, so the values can come back only
        // through the file.
        Settings s;
        ASSERT_EQ(s->init(), 1);
        s->ini_bckgrnd[3] = 12;
        s->ini_surface[4] = 7;
        s->user_import_folder = GS::UniString::FromUtf8(folder);
        ASSERT_EQ(s->save(), 1) << s->error_text;
    }
    Settings again;
    ASSERT_EQ(again->init(), 1);
    EXPECT_EQ(again->ini_bckgrnd[3], 12);
    EXPECT_EQ(again->ini_surface[4], 7);
    EXPECT_EQ(again->user_import_folder.ToUtf8(), folder);
}

TEST(TerrainImportIni, AnEmptySavedFolderGivesTheDefaultNextTime) {
    World w;
    w.WriteAddonCopy(SettingsFile({}));
    {
        Settings s;
        ASSERT_EQ(s->init(), 1);
        s->user_import_folder.Clear();
        ASSERT_EQ(s->save(), 1);
    }
    // The empty value is written as it is, not replaced by the default path, so the next init
    // works the default out again.
    EXPECT_NE(ReadFile(w.UserCopyPath()).find("[user_import_folder=]\r\n"), std::string::npos);
    Settings again;
    ASSERT_EQ(again->init(), 1);
    EXPECT_EQ(again->user_import_folder.ToUtf8(), w.docs + "/Tibrova");
}

// The limit counts UTF-8 bytes before hex encoding, not letters: 1 + 447 * 2 = 895 bytes, which
// become 1790 digits in the file.
TEST(TerrainImportIni, SaveRefusesAFolderLongerThan895BytesAndWritesNothing) {
    World w;
    w.WriteAddonCopy(SettingsFile({}));
    Settings s;
    ASSERT_EQ(s->init(), 1);
    // "/" and 447 two-byte letters: 895 bytes, the most that fits.
    std::string longest = "/";
    for (int i = 0; i < 447; ++i)
        longest += "\xC3\xB8";
    s->user_import_folder = GS::UniString::FromUtf8(longest);
    ASSERT_EQ(s->save(), 1) << s->error_text;
    const std::string saved = ReadFile(w.UserCopyPath());
    EXPECT_NE(saved.find(Hex(longest)), std::string::npos);

    // One more single-byte letter makes 896 bytes, though the path has only 449 letters.
    s->user_import_folder = GS::UniString::FromUtf8(longest + "x");
    EXPECT_EQ(s->save(), 0);
    EXPECT_STREQ(
        s->error_text,
        "terrain_import_ini::save() / the import folder is too long (896 bytes of UTF-8, at most 895).");
    // The refusal comes before the file is touched, so the earlier save is still there in full.
    EXPECT_EQ(ReadFile(w.UserCopyPath()), saved);
}

TEST(TerrainImportIni, SaveFailsWithoutTheCommonDocumentsFolder) {
    World w;
    Settings s;
    // Save does not bring the missing common folder back; it reports it and stops.
    fs::remove_all(w.common);
    EXPECT_EQ(s->save(), 0);
    EXPECT_STREQ(s->error_text,
                 "terrain_import_ini::save() / IO::FileSystem::CommonDocuments path does not exist ???");
}

// Save needs no init before it: it gets as far as the writer, and the message names save, the
// writer and the failed step in that order.
TEST(TerrainImportIni, SaveReportsTheWritersFailure) {
    World w;
    Settings s;
    PlatformControl::FaultRule rule;
    rule.op = "File::WriteBin";
    rule.code = 0x81010102;
    PlatformControl::AddFault(rule);
    EXPECT_EQ(s->save(), 0);
    EXPECT_EQ(std::string(s->error_text)
                  .rfind("terrain_import_ini::save() / MiniIniConfigWrite# IO::File::WriteBin", 0),
              0u)
        << s->error_text;
}

// Without the second argument, the target's own flags choose what is copied. Category 1 is on in
// the target and off in the source, yet its pen becomes 11 and its layer 21, while its flag stays
// on. The customs pen stays 1 because the target has customs switched off.
TEST(TerrainImportIni, MergeWithAllFalseCopiesOnlyIncludedCategories) {
    World w;
    Settings source, target;
    for (int c = 0; c < kImportCategoryCount; ++c) {
        source->ini_import[c] = c % 2 == 0;
        // Values differ by category and by member, so a mixed-up index or member shows at once.
        source->ini_pen[c] = static_cast<Int16>(10 + c);
        source->ini_layer[c] = static_cast<Int16>(20 + c);
    }
    source->include_customs_2d = true;
    source->customs_2d_pen = 33;
    source->user_import_folder = GS::UniString("/src");
    target->ini_import[1] = true;
    target->user_import_folder = GS::UniString("/dst");
    target->merge(*source, false);
    for (int c = 0; c < kImportCategoryCount; ++c) {
        EXPECT_EQ(target->ini_import[c], c == 1) << c;
        EXPECT_EQ(target->ini_pen[c], c == 1 ? 11 : 1) << c;
        EXPECT_EQ(target->ini_layer[c], c == 1 ? 21 : 1) << c;
    }
    EXPECT_FALSE(target->include_customs_2d);
    EXPECT_EQ(target->customs_2d_pen, 1);
    EXPECT_EQ(target->user_import_folder.ToUtf8(), "/dst");

    // With true, everything but the folder is copied, the flags included: category 1 goes off, the
    // even ones go on.
    target->merge(*source, true);
    for (int c = 0; c < kImportCategoryCount; ++c) {
        EXPECT_EQ(target->ini_import[c], c % 2 == 0) << c;
        EXPECT_EQ(target->ini_pen[c], 10 + c) << c;
    }
    EXPECT_TRUE(target->include_customs_2d);
    EXPECT_EQ(target->customs_2d_pen, 33);
    // The import folder belongs to the target and stays in both modes.
    EXPECT_EQ(target->user_import_folder.ToUtf8(), "/dst");
}

} // namespace

namespace {

// Every prefix of a value, in a buffer exactly as long as the prefix and its NUL: the decoder
// never reads past the value (the sanitizer build sees any overrun).
TEST(TerrainImportIni, HexDecodeNeverReadsPastTheValue) {
    const std::string value = "4B617274C3B8";
    for (std::size_t n = 0; n <= value.size(); ++n) {
        std::vector<char> text(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n));
        text.push_back('\0');
        char out[16];
        const bool ok = terrain_import_ini::hex_decode(text.data(), out, sizeof out);
        // An odd count fails and leaves out empty: "4B617" gives nothing, "4B61" gives "Ka". The
        // empty prefix is valid. Ten digits end in the middle of the two-byte letter and still
        // decode, since the decoder works on bytes and does not check UTF-8.
        EXPECT_EQ(ok, n % 2 == 0) << n;
        EXPECT_EQ(std::string(out), ok ? std::string("Kart\xC3\xB8").substr(0, n / 2) : std::string()) << n;
    }
}

// Arbitrary values for every key: loading never fails on them and never leaves a flag or a
// folder that the values do not give.
TEST(TerrainImportIni, ArbitraryValuesLoadWithoutHarm) {
    World w;
    // The fixed seed makes each run try the same files, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        return seed >> 8;
    };
    const auto keys = SettingsTest::AllKeys();
    for (int round = 0; round < 40; ++round) {
        std::string file;
        for (const auto& k : keys) {
            std::string v;
            const auto length = 1 + next() % 40;
            for (std::uint32_t i = 0; i < length; ++i) {
                // Gives the codes 33 to 126, printable characters without the blank. A ']' would
                // end the entry early, so it becomes 'x'.
                char c = static_cast<char>(next() % 94 + 33);
                v.push_back(c == ']' ? 'x' : c);
            }
            file += "[" + k + "=" + v + "]";
        }
        w.WriteAddonCopy(file);
        Settings s;
        ASSERT_EQ(s->init(), 1) << file;
        // Random text rarely decodes as hex, so this mostly checks that the default folder steps
        // in.
        ASSERT_FALSE(s->user_import_folder.IsEmpty());
        for (int c = 0; c < kImportCategoryCount; ++c)
            EXPECT_EQ(s->ini_import[c], s->include_values[c] != 0);
    }
}

} // namespace
