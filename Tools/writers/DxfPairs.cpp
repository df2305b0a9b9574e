/*
 * Turns group codes and values into DXF text in the single buffer out_. The pair() overloads and
 * real() each write a code line and a value line, then call spill(), which hands a large buffer to
 * the file when there is one. The section, table, block and entity methods are built on these.
 * They do not check nesting, so the caller must match each begin with its end, then call
 * end_file() and last finish().
 */
#include "DxfPairs.hpp"

#include <charconv>

namespace writers {

// Code 0 becomes "  0" and 70 becomes " 70". The length test keeps the unsigned subtraction from
// wrapping for codes of four characters, which go out unpadded.
void DxfPairs::code(int c) {
    char buf[8];
    const auto r = std::to_chars(buf, buf + sizeof buf, c);
    const auto len = static_cast<std::size_t>(r.ptr - buf);
    out_.append(len < 3 ? 3 - len : 0, ' ');
    out_.append(buf, r.ptr);
    out_.push_back('\n');
}

// Runs after a value's newline, so a piece handed to the file never ends inside a pair.
void DxfPairs::spill() {
    // Large drawings go to their file in pieces of about a megabyte.
    if (file_ && out_.size() >= (1u << 20)) {
        // fwrite stands before file_ok_ so that it still runs after an earlier failure, while a
        // false file_ok_ stays false.
        file_ok_ = std::fwrite(out_.data(), 1, out_.size(), file_) == out_.size() && file_ok_;
        out_.clear();
    }
}

void DxfPairs::pair(int c, std::string_view value) {
    code(c);
    out_.append(value);
    out_.push_back('\n');
    spill();
}

void DxfPairs::pair(int c, int value) {
    code(c);
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    const auto len = static_cast<std::size_t>(r.ptr - buf);
    // In R2000, 5 becomes five spaces and "5"; numbers of six or more characters get no padding.
    if (version_ == Version::R2000 && len < 6)
        out_.append(6 - len, ' ');
    out_.append(buf, r.ptr);
    out_.push_back('\n');
    spill();
}

void DxfPairs::real(int c, double value) {
    code(c);
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    out_.append(buf, r.ptr);
    out_.push_back('\n');
    spill();
}

void DxfPairs::xyz(int base, double x, double y, double z) {
    real(base, x);
    real(base + 10, y);
    real(base + 20, z);
}

void DxfPairs::begin_section(std::string_view name) {
    pair(0, "SECTION");
    pair(2, name);
}

void DxfPairs::end_section() {
    pair(0, "ENDSEC");
}

void DxfPairs::begin_header() {
    begin_section("HEADER");
    pair(9, "$ACADVER");
    pair(1, version_ == Version::R12 ? "AC1009" : "AC1015");
}

void DxfPairs::header_point(std::string_view variable, double x, double y, double z) {
    pair(9, variable);
    xyz(10, x, y, z);
}

// The entry count is written as given, so the caller must know it before the first row.
void DxfPairs::begin_table(std::string_view name, int entries) {
    pair(0, "TABLE");
    pair(2, name);
    pair(70, entries);
}

void DxfPairs::end_table() {
    pair(0, "ENDTAB");
}

void DxfPairs::linetype_table() {
    begin_table("LTYPE", 1);
    pair(0, "LTYPE");
    pair(2, "CONTINUOUS");
    pair(70, 0);
    pair(3, "Solid line");
    pair(72, 65);
    pair(73, 0);
    real(40, 0.0);
    end_table();
}

void DxfPairs::layer_table(std::span<const Layer> layers) {
    begin_table("LAYER", static_cast<int>(layers.size()));
    for (const Layer& l : layers) {
        pair(0, "LAYER");
        pair(2, l.name);
        pair(70, 0);
        pair(62, l.colour);
        pair(6, "CONTINUOUS");
    }
    end_table();
}

void DxfPairs::begin_block(std::string_view name) {
    pair(0, "BLOCK");
    pair(8, "0");
    pair(2, name);
    pair(70, 0);
    xyz(10, 0, 0, 0);
}

void DxfPairs::end_block() {
    pair(0, "ENDBLK");
    pair(8, "0");
}

// Handles count up from 0x100 across the drawing, so no two entities share one. to_chars gives
// lowercase hex digits, hence the loop: 0x10a is written as "10A".
void DxfPairs::entity(std::string_view kind, std::string_view layer) {
    pair(0, kind);
    if (version_ == Version::R2000) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, next_handle_++, 16);
        for (char* p = buf; p != r.ptr; ++p)
            if (*p >= 'a' && *p <= 'f')
                *p = static_cast<char>(*p - 'a' + 'A');
        pair(5, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
        pair(100, "AcDbEntity");
    }
    if (!layer.empty())
        pair(8, layer);
}

void DxfPairs::end_file() {
    pair(0, "EOF");
}

// Without a file the text stays in out_ for written() and the answer is true.
bool DxfPairs::finish() {
    if (file_ && !out_.empty()) {
        file_ok_ = std::fwrite(out_.data(), 1, out_.size(), file_) == out_.size() && file_ok_;
        out_.clear();
    }
    return file_ok_;
}

} // namespace writers
