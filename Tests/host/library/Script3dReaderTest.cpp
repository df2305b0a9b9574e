// The 3D script decoder reads every line as its first form did: the same bodies, corners, texture
// coordinates, normals, materials and problems, to the last bit of every number (the sign of a
// zero too), on numbers as scripts write them and on text that no script holds.
#include "library/Script3dReader.hpp"
#include "reference/ReferenceScript3dReader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace HostSim;

// The text is the stored pattern in sixteen hexadecimal digits, so two numbers give the same text
// only when every bit agrees. 0.0 becomes 0000000000000000 and -0.0 becomes 8000000000000000,
// which == would call equal, while a NaN, which == calls unequal to itself, matches another NaN of
// the same bits.
std::string Bits(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx",
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v)));
    return buf;
}

// Every value of the content as text, numbers by their bits.
std::string Dump(const Script3dContent& c) {
    std::string out = "invalid " + std::to_string(c.invalid_faces) + "\n";
    for (const ScriptMaterial& m : c.materials)
        out += "material " + m.name + " " + Bits(m.colour[0]) + " " + Bits(m.colour[1]) + " " +
               Bits(m.colour[2]) + "\n";
    for (const ScriptBody& b : c.bodies) {
        out += "body " + b.material + "\n";
        // Each triangle takes one line: x, y, z, u and v for each of three corners, then the
        // normal, eighteen numbers in all. A single differing bit therefore points to one
        // triangle.
        for (const ScriptTriangle& t : b.triangles) {
            for (std::size_t i = 0; i < 3; ++i)
                out += Bits(t.corners[i].x) + " " + Bits(t.corners[i].y) + " " + Bits(t.corners[i].z) + " " +
                       Bits(t.uv[i][0]) + " " + Bits(t.uv[i][1]) + ";";
            out += Bits(t.normal.x) + " " + Bits(t.normal.y) + " " + Bits(t.normal.z) + "\n";
        }
    }
    for (const std::string& p : c.problems)
        out += "problem " + p + "\n";
    return out;
}

// The whole script goes through both decoders and only the dumps are compared. ADD_FAILURE records
// a difference without stopping the test, so a caller's loop goes on to its remaining scripts.
void ExpectSameAsBefore(const std::string& script) {
    const std::string now = Dump(Read3dScript(script));
    const std::string before = Dump(reference::Read3dScript(script));
    if (now == before)
        return;
    // The first line that differs, and the script if it is short.
    std::size_t at = 0;
    // Both sizes are tested because one dump may be the beginning of the other; the loop then
    // stops at the end of the shorter one.
    while (at < now.size() && at < before.size() && now[at] == before[at])
        ++at;
    const std::size_t from = before.rfind('\n', at) == std::string::npos ? 0 : before.rfind('\n', at) + 1;
    ADD_FAILURE() << "now:    " << now.substr(from, now.find('\n', at) - from) << "\n"
                  << "before: " << before.substr(from, before.find('\n', at) - from) << "\n"
                  << (script.size() < 2000 ? script : std::string("(a long script)"));
}

// A triangle whose lines each hold `n` in turn in one place.
std::string TriangleWith(const std::string& n) {
    // The places of n differ in meaning: colour, coordinate, normal, edge status, the VECT a
    // polygon names, the face count. With 2 the edge status is allowed, but the second PGON asks
    // for a second VECT where one exists, which the reference reports while it still keeps the
    // triangle. A comma or ! inside n also changes how many values a line has: 1!2 cuts the VERT
    // line to 1.000000,1, a short vertex.
    const std::string lines[] = {"DEFINE MATERIAL \"m\" 0,",
                                 n + ", 0.5, " + n + ", 1",
                                 "material uMat[1]",
                                 "base",
                                 "TEVE " + n + ", 0.000000, 1.000000, " + n + ", 0.25",
                                 "VERT 1.000000," + n + ",0.000000 ! the second",
                                 "TEVE 0.000000, 1.000000, " + n + ", 0.5, " + n,
                                 "VECT 0.000000, " + n + ", 1.000000",
                                 "EDGE 1, 2, -1, -1, 0",
                                 "EDGE 2, 3, -1, -1, " + n,
                                 "EDGE 3, 1, -1, -1, 2",
                                 "PGON 3, 1, 0, 1, 2, 3",
                                 "PGON 3, " + n + ", 0, 1, 2, 3",
                                 "BODY -1",
                                 "!! there were " + n + " invalid faces"};
    std::string out;
    // The reference splits the text only at carriage return plus line feed; with a line feed alone
    // the whole triangle would be read as one line.
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

TEST(Script3dReader, ReadsNumbersOfEveryFormAsBefore) {
    // The entries take different ways through the reference's number reading. +1.5 goes straight
    // to strtod, 0x1A stops from_chars at the x and is read again as 26, and 1e999 overflows to
    // infinity and is reported. 9007199254740993 is 2^53 + 1, which no double holds, so it tests
    // rounding. The 400 nines hold no letter and are found infinite through their length. The
    // literal with the zero byte is in two pieces because \05 would be one octal character; its
    // length 3 keeps the 5 after the zero.
    const std::vector<std::string> numbers = {"0",
                                              "-0",
                                              "1",
                                              "-1",
                                              "3",
                                              "2",
                                              "0.000000",
                                              "-0.000000",
                                              "1.000000",
                                              "-1.000000",
                                              "12.345678",
                                              "-98765.432109",
                                              "0.1",
                                              "0.3",
                                              "0.7",
                                              "123456789.123456",
                                              "999999999.999999",
                                              "-999999999.999999",
                                              "123456789012345",
                                              "1234567890123456",
                                              "12345678901234567890",
                                              "0.1234567890123456789",
                                              "9007199254740993",
                                              "900719925474099.3",
                                              "1.",
                                              "-1.",
                                              ".5",
                                              "-.5",
                                              "+1.5",
                                              " 1.5",
                                              "\t-2.25",
                                              "  7",
                                              "1e3",
                                              "1E-3",
                                              "-2.5e+2",
                                              "1e999",
                                              "-1e999",
                                              "1e-400",
                                              "0x1A",
                                              "0X1p3",
                                              "-0x10",
                                              "1.5x",
                                              "1.2.3",
                                              "1..2",
                                              "nan",
                                              "-nan",
                                              "inf",
                                              "-inf",
                                              "infinity",
                                              "INF",
                                              "NaN",
                                              "",
                                              " ",
                                              "abc",
                                              "-",
                                              "--1",
                                              "+-1",
                                              "1,,2",
                                              "\v1",
                                              "\f-3.5",
                                              "1!2",
                                              "4 5",
                                              std::string(400, '9'),
                                              "0." + std::string(300, '1'),
                                              std::string("1\0"
                                                          "5",
                                                          3),
                                              "007.500000",
                                              "-000.000001",
                                              "0.000001",
                                              "4503599627370497.5"};
    for (const std::string& n : numbers)
        ExpectSameAsBefore(TriangleWith(n));
}

TEST(Script3dReader, ReadsWrittenNumbersAndRandomTextAsBefore) {
    // The fixed seed makes a run repeat with the same standard library, so a failing script can be
    // had again.
    std::mt19937_64 random(20261230);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> scale(-8, 10);
    std::string script;
    for (int i = 0; i < 20000; ++i) {
        char buf[64];
        // The size goes up to 10^10. A value nearer to zero than 0.0000005 prints as 0.000000 or
        // -0.000000, so signed zeros can come up here too.
        const double v = unit(random) * std::pow(10.0, scale(random));
        std::snprintf(buf, sizeof buf, i % 5 == 0 ? "%.0f" : "%.6f", v);
        script += TriangleWith(buf);
    }
    // The 20000 triangles are read as one script of 300000 lines. Problems carry their line
    // number, so a line missed or counted twice by one decoder shows in the problems after it.
    ExpectSameAsBefore(script);
    // Lines of keywords and characters that numbers are made of, in any order.
    const std::string alphabet = "0123456789.-+eExXpPinfaINFA ,\t!\v";
    // Words that end in a blank keep their keyword whatever follows, whereas base gets random
    // characters joined to it: base5 is no keyword to the reference and is passed over.
    const std::vector<std::string> words = {"VERT ",         "TEVE ",      "EDGE ",
                                            "VECT ",         "PGON ",      "base",
                                            "BODY -1",       "material x", "DEFINE MATERIAL \"q\" ",
                                            "!! there were "};
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), word(0, words.size() - 1),
        length(0, 40);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        // The order of the lines is random too, so they meet the reader in unusual states. In the
        // reference, vertex and edge lines outside a body are skipped, and the line after DEFINE
        // MATERIAL is read as its colour even if it starts with a keyword: VERT 1,2,3 there gives
        // the colour 0, 2, 3.
        for (int l = 0; l < 50; ++l) {
            std::string line = words[word(random)];
            for (std::size_t k = length(random); k > 0; --k)
                line += alphabet[pick(random)];
            text += line + "\r\n";
        }
        ExpectSameAsBefore(text);
    }
}

} // namespace
