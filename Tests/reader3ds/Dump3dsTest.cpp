// The dump3ds tool on fixtures: JSON of the whole model, the summary line and the exit status.
#include "TempHome.hpp"
#include "Writer3ds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The status stays -1 when the pipe cannot be opened or the command does not exit normally, so it
// cannot pass for the 0, 1 or 2 that the tests expect.
struct ToolRun {
    int status = -1;
    std::string out;
};

// The argument text goes into a shell command as it stands, so a path in it must already be
// quoted. stderr is dropped; out holds stdout alone.
ToolRun run_dump3ds(const std::string& args) {
    const std::string command = std::string("'") + TIBROVA_BIN_DIR + "/dump3ds' " + args + " 2>/dev/null";
    ToolRun r;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buffer[4096];
    std::size_t n = 0;
    // Read the pipe to its end before pclose waits for the command: closing it earlier would lose
    // output and could end the tool by a signal on its next write.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        r.out.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class Dump3ds : public ::testing::Test {
protected:
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the tool runs. The path comes back in single quotes, ready for the shell.
    std::string write(const std::vector<UInt8>& bytes) {
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return "'" + path_.string() + "'";
    }
    static std::vector<UInt8> model() {
        fixture3ds::MaterialSpec m;
        m.name = "Roof";
        m.specular = {255, 0, 0};
        m.shininess_percent = 45;
        m.texture = "roof.png";
        fixture3ds::MeshSpec a;
        a.name = "A";
        a.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}};
        a.faces = {{0, 1, 2, 6}};
        a.tex_coords = {{0, 0}, {1, 0}, {1, 1}};
        a.groups = {fixture3ds::GroupSpec{"Roof", {0}}};
        return fixture3ds::make_3ds({m}, {a, fixture3ds::make_box("B", 10, 0, 2, 3, "Roof")});
    }
    TestSupport::TempDir dir_;
    // Initialised from dir_, so it must stay declared after it.
    fs::path path_ = dir_.Path() / "model.3ds";
};

TEST_F(Dump3ds, PrintsTheWholeModelAsJson) {
    const ToolRun r = run_dump3ds(write(model()));
    ASSERT_EQ(r.status, 0);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["result"], true);
    ASSERT_EQ(j["materials"].size(), 1u);
    EXPECT_EQ(j["materials"][0]["name"], "Roof");
    EXPECT_EQ(j["materials"][0]["specular"], nlohmann::json::array({1.0, 0.0, 0.0}));
    // Compared as a double: the JSON must carry 0.45 itself, since a float 0.45 widened to double
    // is about 0.449999988 and would not be equal.
    EXPECT_EQ(j["materials"][0]["shininess"], 0.45);
    EXPECT_EQ(j["materials"][0]["texture_map"]["file_name"], "roof.png");
    ASSERT_EQ(j["meshes"].size(), 2u);
    EXPECT_EQ(j["meshes"][0]["vertices"][2], nlohmann::json::array({1.0, 1.0, 0.5}));
    EXPECT_EQ(j["meshes"][0]["faces"][0]["c"], 2);
    EXPECT_EQ(j["meshes"][0]["faces"][0]["flags"], 6);
    EXPECT_EQ(j["meshes"][0]["faces"][0]["material"], 0);
    EXPECT_EQ(j["meshes"][0]["tex_coords"].size(), 3u);
    EXPECT_EQ(j["meshes"][1]["faces"].size(), 12u);
}

TEST_F(Dump3ds, SummaryLine) {
    const ToolRun r = run_dump3ds("--summary " + write(model()));
    ASSERT_EQ(r.status, 0);
    // Triangle: 2 + 1 + 0.5. Box from (10, 0, 0), size 2, height 3: x 8 * 10 + 4 * 2, y 4 * 2, z 4 * 3.
    // Indices: 3 for the triangle; 126 for the box's twelve faces (2 q0 + q1 + 2 q2 + q3 per quad).
    EXPECT_EQ(r.out, "meshes=2 points=11 faces=13 texels=3 materials=1 csum=111.500000 isum=129\n");
}

// Status 1 stands for a file that loads but does not parse; a missing file and a call without
// arguments both give 2.
TEST_F(Dump3ds, ExitStatusTellsAFailedParseAndAFailedLoad) {
    // A material group that names no material fails the parse.
    const std::vector<UInt8> damaged =
        fixture3ds::make_3ds({}, {fixture3ds::make_box("B", 0, 0, 1, 1, "Nope")});
    EXPECT_EQ(run_dump3ds("--summary " + write(damaged)).status, 1);
    EXPECT_EQ(run_dump3ds("'" + dir_ / "missing.3ds" + "'").status, 2);
    EXPECT_EQ(run_dump3ds("").status, 2);
}

} // namespace
