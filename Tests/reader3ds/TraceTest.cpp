/*
 * Checks the parser's text trace at both ends: the sink that writes lines to a C stream, and the
 * lines a parse hands to whatever sink it is given. The sink tests call it directly and read the
 * result back from a temporary file. The parse tests build small chunk trees in memory and compare
 * exact text, once through a collecting sink and once through captured standard output.
 */
#include "reader3ds/Parser3ds.hpp"

#include "Writer3ds.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Trace3ds, StreamSinkWritesEachLineAndFlushesIt) {
    char path[] = "/tmp/reader3ds-trace-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::FILE* stream = fdopen(fd, "w");
    StreamTraceSink3ds sink(stream);
    EXPECT_FALSE(sink.discards());
    sink.line("Chunk ID: 4d4d (CHUNK_M3DMAGIC)");
    // The file is read through a second handle while the stream is still open, so text left in the
    // stdio buffer would be missing here.
    EXPECT_EQ(file_text(path), "Chunk ID: 4d4d (CHUNK_M3DMAGIC)\n") << "visible before the stream is closed";
    sink.line("- nFaces: 3");
    EXPECT_EQ(file_text(path), "Chunk ID: 4d4d (CHUNK_M3DMAGIC)\n- nFaces: 3\n");
    std::fclose(stream);
    std::remove(path);
}

TEST(Trace3ds, NullDeviceSinkDropsTheLines) {
    std::FILE* null = std::fopen("/dev/null", "w");
    ASSERT_NE(null, nullptr);
    StreamTraceSink3ds sink(null);
    EXPECT_TRUE(sink.discards());
    sink.line("dropped");
    std::fclose(null);
}

TEST(Trace3ds, NumbersIgnoreTheLocale) {
    // A locale with a decimal comma, where one is installed; the trace keeps its points.
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "nb_NO.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    fixture3ds::Writer w;
    w.chunk(0x3D3D, [&] {
        w.chunk(0x4000, [&] {
            w.str("A");
            w.chunk(0x4100,
                    [&] { w.chunk(0x4110, [&] { w.u16(1).f32(1.5f).f32(-0.25f).f32(12345.678f); }); });
        });
    });
    struct Lines : TraceSink3ds {
        // Copies the text, since a string_view does not own its characters and the comparison runs
        // after the parse.
        void line(std::string_view t) override { all.emplace_back(t); }
        std::vector<std::string> all;
    } lines;
    Model3ds model;
    ASSERT_TRUE(parse_3ds(model, w.bytes, &lines));
    std::setlocale(LC_ALL, "C");
    // Six significant digits are expected, so 12345.678 becomes 12345.7, while 1.5 and -0.25 print
    // in full.
    EXPECT_NE(std::find(lines.all.begin(), lines.all.end(), "1.5 -0.25 12345.7"), lines.all.end())
        << (chosen != nullptr ? chosen : "no other locale");
}

TEST(Trace3ds, DefaultParseWritesToStandardOutput) {
    fixture3ds::Writer w;
    w.chunk(0x3D3D, [] {});
    ::testing::internal::CaptureStdout();
    Model3ds model;
    EXPECT_TRUE(parse_3ds(model, w.bytes));
    // An empty chunk is just its header: 2 bytes of id plus 4 of size gives 6.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Chunk ID: 3d3d (CHUNK_MDATA)\nChunk size: 6(6)\n");
}

} // namespace
