// The host's part file: written and read back exactly, hand-written script lines, damaged
// files that are refused without reading past their end, and the spool of the lines being written.
#include "library/LibraryCommon.hpp"
#include "library/LibraryPartFile.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace HostSim;

// Script bytes that hold what the file format itself uses: a line "end section", a NUL, a bare LF.
const char Bytes[] = "line one\r\nend section\r\n\0bytes\n\r\n";

StoredPart sample() {
    StoredPart p;
    p.name = "Oslo \"Bygning\"\t\xC3\xB8\\";
    p.type = 4;
    p.firstFlag = 0;
    p.secondFlag = 1;
    p.parentId = "{103E8D2C-8230-42E1-9597-46F84CCE28C0}-{00000000-0000-0000-0000-000000000000}";
    p.index = 12;
    p.overwriteSwitch = 1;
    p.finished = true;
    p.sections.push_back({0x33445343u, std::string(Bytes, sizeof Bytes - 1), false});
    p.sections.push_back({0x50415244u, "", true});
    p.sections.push_back({0x12345678u, "", false});
    p.params.a = 30.000000000000004;
    p.params.b = -1e-300;
    p.params.detailsSet = true;
    p.params.details = {1, 0, 1};
    StoredParam z;
    z.name = "ZZYZX";
    z.type = 2;
    z.number = 12.5;
    z.description = "Height";
    StoredParam t;
    t.name = "fontStyle";
    t.type = 12;
    t.flags = 1;
    t.text = "Arial \"bold\"";
    StoredParam s;
    s.name = "string_2d";
    s.type = 12;
    s.kind = 2;
    s.flags = 129;
    s.rows = 2;
    s.columns = 1;
    s.texts = {"", "a b"};
    StoredParam n;
    n.name = "stringCenterPos";
    n.type = 2;
    n.kind = 2;
    n.rows = 1;
    n.columns = 2;
    n.numbers = {0.1, -2.5e10};
    p.params.list = {z, t, s, n};
    return p;
}

void expect_same(const StoredPart& a, const StoredPart& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.firstFlag, b.firstFlag);
    EXPECT_EQ(a.secondFlag, b.secondFlag);
    EXPECT_EQ(a.parentId, b.parentId);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.overwriteSwitch, b.overwriteSwitch);
    EXPECT_EQ(a.finished, b.finished);
    EXPECT_EQ(a.openAtFinish, b.openAtFinish);
    ASSERT_EQ(a.sections.size(), b.sections.size());
    for (std::size_t i = 0; i < a.sections.size(); ++i) {
        EXPECT_EQ(a.sections[i].type, b.sections[i].type);
        EXPECT_EQ(a.sections[i].bytes, b.sections[i].bytes);
        EXPECT_EQ(a.sections[i].isParams, b.sections[i].isParams);
    }
    EXPECT_EQ(a.params.a, b.params.a);
    EXPECT_EQ(a.params.b, b.params.b);
    EXPECT_EQ(a.params.details, b.params.details);
    ASSERT_EQ(a.params.list.size(), b.params.list.size());
    for (std::size_t i = 0; i < a.params.list.size(); ++i) {
        const auto &p = a.params.list[i], &q = b.params.list[i];
        EXPECT_EQ(p.name, q.name);
        EXPECT_EQ(p.type, q.type);
        EXPECT_EQ(p.kind, q.kind);
        EXPECT_EQ(p.flags, q.flags);
        EXPECT_EQ(p.description, q.description);
        EXPECT_EQ(p.number, q.number);
        EXPECT_EQ(p.text, q.text);
        EXPECT_EQ(p.rows, q.rows);
        EXPECT_EQ(p.columns, q.columns);
        EXPECT_EQ(p.texts, q.texts);
        EXPECT_EQ(p.numbers, q.numbers);
    }
}

TEST(PartFile, WrittenAndReadBackExactly) {
    const StoredPart p = sample();
    const std::string text = WritePartFile(p);
    StoredPart back;
    std::string error;
    ASSERT_TRUE(ReadPartFile(text, &back, &error)) << error;
    expect_same(p, back);
    EXPECT_EQ(WritePartFile(back), text);
    EXPECT_NE(text.find("section CSD3 bytes 32\n"), std::string::npos);
    EXPECT_NE(text.find("section 0x12345678 bytes 0\n"), std::string::npos);
}

TEST(PartFile, HandWrittenScriptLines) {
    const std::string text =
        "TIBROVA LIBRARY PART 1\nname \"X\"\nsection CSD1 lines\n| A = 1\n|\n|  indented\n"
        "end section\nend part\n";
    StoredPart p;
    std::string error;
    ASSERT_TRUE(ReadPartFile(text, &p, &error)) << error;
    ASSERT_EQ(p.sections.size(), 1u);
    EXPECT_EQ(p.sections[0].type, 0x31445343u);
    EXPECT_EQ(p.sections[0].bytes, "A = 1\r\n\r\n indented\r\n");
}

TEST(PartFile, DamagedFilesAreRefused) {
    const std::string text = WritePartFile(sample());
    // Every cut of the file before its last line is refused; none reads past the end.
    for (std::size_t n = 0; n + 9 < text.size(); ++n) {
        StoredPart p;
        std::string error;
        EXPECT_FALSE(ReadPartFile(text.substr(0, n), &p, &error)) << n;
    }
    const char* const bad[] = {
        "TIBROVA LIBRARY PART 2\nend part\n",
        "TIBROVA LIBRARY PART 1\nname \"open\nend part\n",
        "TIBROVA LIBRARY PART 1\nsection CSD3 bytes 999999\nabc\nend section\nend part\n",
        "TIBROVA LIBRARY PART 1\nsection CSD3 bytes -1\n\nend section\nend part\n",
        "TIBROVA LIBRARY PART 1\nsection CS bytes 0\n\nend section\nend part\n",
        "TIBROVA LIBRARY PART 1\nparameters 2 a 1 b 1\nparam \"a\" type 1\nend parameters\nend part\n",
        "TIBROVA LIBRARY PART 1\nparameters 1\nparam \"a\" kind 2 dims 99999 99999 values\nend "
        "parameters\nend "
        "part\n",
        "TIBROVA LIBRARY PART 1\nparameters 1\nparam \"a\" type x\nend parameters\nend part\n",
        "TIBROVA LIBRARY PART 1\nname \"\\x4\"\nend part\n",
        "TIBROVA LIBRARY PART 1\nunknown 1\nend part\n",
    };
    for (const char* b : bad) {
        StoredPart p;
        std::string error;
        EXPECT_FALSE(ReadPartFile(b, &p, &error)) << b;
        EXPECT_FALSE(error.empty());
    }
}

// A file holding `text`, read back from its start.
std::FILE* file_of(const std::string& text) {
    std::FILE* f = std::tmpfile();
    if (f != nullptr) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    return f;
}

std::string text_of(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    return text;
}

TEST(PartFile, SpooledSectionsAreWrittenAsTheSameText) {
    // The script's bytes sit in a spool after other bytes, as a part's sections do when they are
    // written line by line; the file is the same text as the part written from memory.
    const StoredPart whole = sample();
    std::FILE* spool = file_of("earlier section" + whole.sections[0].bytes + "later");
    ASSERT_NE(spool, nullptr);
    StoredPart spooled = whole;
    spooled.sections[0].bytes.clear();
    spooled.sections[0].spooled = true;
    spooled.sections[0].at = 15;
    spooled.sections[0].size = whole.sections[0].bytes.size();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_TRUE(WritePartFile(out, spooled, spool));
    EXPECT_EQ(text_of(out), WritePartFile(whole));
    std::fclose(out);
    std::fclose(spool);
}

TEST(PartFile, ReadFromDiskKeepsOnlyTheSectionsAskedFor) {
    const StoredPart p = sample();
    const std::string text = WritePartFile(p);
    struct Case {
        bool (*keep)(UInt32);
        bool scriptKept;
    };
    const Case cases[] = {
        {nullptr, true},
        {[](UInt32 type) { return type == 0x33445343u; }, true},
        {[](UInt32) { return false; }, false},
    };
    for (const Case& c : cases) {
        std::FILE* f = file_of(text);
        ASSERT_NE(f, nullptr);
        StoredPart back;
        std::string error;
        ASSERT_TRUE(ReadPartFile(f, &back, &error, c.keep)) << error;
        std::fclose(f);
        ASSERT_EQ(back.sections.size(), p.sections.size());
        EXPECT_EQ(back.sections[0].type, p.sections[0].type);
        EXPECT_EQ(back.sections[0].bytes, c.scriptKept ? p.sections[0].bytes : std::string());
        EXPECT_EQ(back.params.list.size(), p.params.list.size());
        EXPECT_EQ(back.name, p.name);
        if (c.keep == nullptr)
            expect_same(p, back);
    }
    // Cut files are refused also when the cut falls inside a section that is passed over.
    for (std::size_t n = 0; n + 9 < text.size(); ++n) {
        std::FILE* f = file_of(text.substr(0, n));
        ASSERT_NE(f, nullptr);
        StoredPart back;
        std::string error;
        EXPECT_FALSE(ReadPartFile(f, &back, &error, [](UInt32) { return false; })) << n;
        std::fclose(f);
    }
}

TEST(PartFile, SectionNames) {
    EXPECT_EQ(SectionName(0x33445343u), "CSD3");
    EXPECT_EQ(SectionName(0x564C5343u), "CSLV");
    EXPECT_EQ(SectionName(0x50415244u), "DRAP");
    EXPECT_EQ(SectionName(0x00000001u), "0x00000001");
    for (UInt32 t : {0x33445343u, 0x50415244u, 0xFFFFFFFFu, 0u}) {
        UInt32 back = 1;
        ASSERT_TRUE(ParseSectionName(SectionName(t), &back));
        EXPECT_EQ(back, t);
    }
}

// The spool of the lines of a part: pieces of every size, some filling its block exactly, some
// larger than it, come back from the file in order, and its size counts them all.
TEST(PartFile, SpoolKeepsEveryByteInOrder) {
    Library::SpoolFile spool;
    EXPECT_EQ(spool.Flushed(), nullptr); // no file before it is made ready
    ASSERT_TRUE(spool.Ready());
    std::string expected;
    std::mt19937 random(7);
    const std::size_t block = std::size_t{1} << 20;
    const std::size_t sizes[] = {1, 994, block - 995, block, 3 * block + 17, 2, block - 1};
    for (std::size_t size : sizes) {
        for (int k = 0; k < 3; ++k) {
            std::string piece(size, '\0');
            for (char& c : piece)
                c = static_cast<char>(random());
            ASSERT_TRUE(spool.Append(piece.data(), piece.size()));
            expected += piece;
            EXPECT_EQ(spool.Size(), expected.size());
        }
    }
    std::FILE* file = spool.Flushed();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::string back(expected.size() + 1, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    EXPECT_EQ(back.size(), expected.size());
    EXPECT_TRUE(back == expected);
}

} // namespace
