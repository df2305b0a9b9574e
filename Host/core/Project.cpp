/*
 * Loads and saves the project document and converts its long number lists between JSON arrays and
 * a packed binary form. PackRows checks a whole list and feeds its cells to RowPacker, whose
 * Take() returns a binary value with the layout stored in its subtype; PackedRows::Of decodes that
 * subtype to read the cells back. TextWriter writes packed lists out as plain arrays, so the
 * project file does not show which lists were packed. A PackedRows only points into the JSON value
 * it was made from, so that value must outlive it and stay unchanged.
 */
#include "Project.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>

namespace HostSim {

namespace {

// The subtype of a packed list: this tag, the integer columns in bits 8..15, the width in bits 0..7.
constexpr std::uint64_t PackedTag = 0x5052'0000;
// The subtype has eight bits for integer columns, one per column, so a wider row could not be
// described.
constexpr unsigned MaxWidth = 8;

// Three columns with the last an integer (width 3, integerColumns 4) give 0x50520403. The width is
// not masked, so it must stay within MaxWidth or it would run into the column bits.
std::uint64_t SubtypeOf(RowLayout layout) {
    return PackedTag | (static_cast<std::uint64_t>(layout.integerColumns & 0xFF) << 8) | layout.width;
}

// The shift binds tighter than the &: with integerColumns 5 (binary 101), columns 0 and 2 are
// integers.
bool IsIntegerColumn(RowLayout layout, unsigned column) {
    return (layout.integerColumns >> column & 1U) != 0;
}

// The text is gathered in one buffer and, when it goes to a file, written out in large blocks.
class TextWriter {
public:
    TextWriter(std::string& buffer, std::FILE* file) : buffer_(buffer), file_(file) {}

    // Writes one value and recurses through Object and Array. The caller has already indented the
    // first line; depth is the number of spaces that line has, used here for the closing bracket
    // and, plus one, for the members.
    void Value(const nlohmann::json& j, std::size_t depth) {
        using T = nlohmann::json::value_t;
        switch (j.type()) {
        case T::object:
            Object(j, depth);
            break;
        case T::array:
            Array(j, depth);
            break;
        case T::string:
            String(j.get_ref<const std::string&>());
            break;
        case T::boolean:
            buffer_ += j.get<bool>() ? "true" : "false";
            break;
        case T::number_integer:
            Integer(j.get<Int64>());
            break;
        // Kept apart from the signed case because values above the Int64 maximum would not survive
        // the conversion.
        case T::number_unsigned:
            Unsigned(j.get<std::uint64_t>());
            break;
        case T::number_float:
            Real(j.get<double>());
            break;
        case T::binary:
            Binary(j, depth);
            break;
        case T::null:
        case T::discarded:
        default:
            buffer_ += "null";
            break;
        }
        // Checked after nested values too, so the buffer stays near one block however large the
        // document is. Writing while a parent is still open is fine, as text is only ever
        // appended.
        if (file_ != nullptr && buffer_.size() >= BlockSize)
            Flush();
    }

    // Writes what is left; false when any write failed.
    bool Finish() {
        Flush();
        return !failed_;
    }

private:
    static constexpr std::size_t BlockSize = std::size_t{1} << 20;

    void Flush() {
        // Without a file the text must stay in the buffer, where the caller of WriteProjectText
        // picks it up.
        if (file_ == nullptr || buffer_.empty())
            return;
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            failed_ = true;
        // Cleared after a failed write too, so the text does not pile up; failed_ remembers the
        // failure.
        buffer_.clear();
    }

    void Indent(std::size_t depth) { buffer_.append(depth, ' '); }

    void Object(const nlohmann::json& j, std::size_t depth) {
        if (j.empty()) {
            buffer_ += "{}";
            return;
        }
        buffer_ += "{\n";
        bool first = true;
        // nlohmann::json keeps its keys sorted, so the same document gives the same text.
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first)
                buffer_ += ",\n";
            first = false;
            Indent(depth + 1);
            String(it.key());
            buffer_ += ": ";
            Value(it.value(), depth + 1);
        }
        buffer_ += '\n';
        Indent(depth);
        buffer_ += '}';
    }

    void Array(const nlohmann::json& j, std::size_t depth) {
        if (j.empty()) {
            buffer_ += "[]";
            return;
        }
        buffer_ += "[\n";
        bool first = true;
        for (const auto& item : j) {
            if (!first)
                buffer_ += ",\n";
            first = false;
            Indent(depth + 1);
            Value(item, depth + 1);
        }
        buffer_ += '\n';
        Indent(depth);
        buffer_ += ']';
    }

    void Binary(const nlohmann::json& j, std::size_t depth) {
        const auto rows = PackedRows::Of(j);
        if (!rows) { // not a list of this project: as the library writes it
            buffer_ += j.dump();
            return;
        }
        // An empty packed list has to look like an empty array, without line breaks.
        if (rows->Rows() == 0) {
            buffer_ += "[]";
            return;
        }
        const RowLayout layout = rows->Layout();
        buffer_ += "[\n";
        for (std::size_t r = 0; r < rows->Rows(); ++r) {
            if (r > 0)
                buffer_ += ",\n";
            Indent(depth + 1);
            buffer_ += "[\n";
            for (unsigned c = 0; c < layout.width; ++c) {
                if (c > 0)
                    buffer_ += ",\n";
                Indent(depth + 2);
                if (IsIntegerColumn(layout, c))
                    Integer(rows->Integer(r, c));
                else
                    Real(rows->Real(r, c));
            }
            buffer_ += '\n';
            Indent(depth + 1);
            buffer_ += ']';
            // Rows do not pass through Value, so a long list needs its own check here or it would
            // be gathered whole in memory.
            if (file_ != nullptr && buffer_.size() >= BlockSize)
                Flush();
        }
        buffer_ += '\n';
        Indent(depth);
        buffer_ += ']';
    }

    // Plain printable ASCII is copied directly; one character outside it hands the whole string to
    // the library. dump() throws on invalid UTF-8, which is why Save has to close its file on an
    // exception.
    void String(const std::string& s) {
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
                // Escapes and UTF-8 (checked) as the library writes them.
                buffer_ += nlohmann::json(s).dump();
                return;
            }
        }
        buffer_ += '"';
        buffer_ += s;
        buffer_ += '"';
    }

    void Integer(Int64 v) {
        // Enough for the longest value, -9223372036854775808, with its 20 characters. to_chars
        // writes no terminator, so the end comes from r.ptr.
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        buffer_.append(b, r.ptr);
    }
    void Unsigned(std::uint64_t v) {
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        buffer_.append(b, r.ptr);
    }

    // The shortest digits that read back to the same double, laid out as the library lays out its
    // own: plain notation for decimal exponents from -4 to 15 (with ".0" on whole numbers), else
    // d.ddde+XX; null for what is not finite.
    void Real(double v) {
        if (!std::isfinite(v)) {
            buffer_ += "null";
            return;
        }
        // Negative zero equals 0.0 too, so the sign bit decides. This must come before the
        // whole-number case, where the cast to Int64 would drop the sign.
        if (v == 0.0) {
            buffer_ += std::signbit(v) ? "-0.0" : "0.0";
            return;
        }
        char out[48];
        char* o = out;
        // Whole numbers below 10^15 are their integer's digits: at most 15 of them, so plain.
        if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
            // The bound also makes the cast exact: 1500.0 becomes "1500" and then "1500.0".
            o = std::to_chars(o, out + sizeof out, static_cast<Int64>(v)).ptr;
            *o++ = '.';
            *o++ = '0';
            buffer_.append(out, o);
            return;
        }
        char sci[40];
        // Without a precision, to_chars gives the shortest digits that read back to the same
        // double. 0.00123 comes out as "1.23e-03", which the steps below split into the digits 123
        // and the exponent -3.
        const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
        const char* p = sci;
        if (*p == '-') {
            *o++ = '-';
            ++p;
        }
        char digits[24];
        int len = 0;
        for (; p < r.ptr && *p != 'e'; ++p)
            if (*p != '.')
                digits[len++] = *p;
        // "e+XX" or "e-XX", at most three digits.
        int exponent = 0;
        if (p < r.ptr) {
            const bool negative = p[1] == '-';
            for (const char* q = p + 2; q < r.ptr; ++q)
                exponent = exponent * 10 + (*q - '0');
            exponent = negative ? -exponent : exponent;
        }
        // v = digits * 10^(n - len), the decimal point after n digits.
        const int n = exponent + 1;
        // Exclusive, while MaxExp is inclusive: 0.0001 has n = -3 and stays plain, 0.00001 has n =
        // -4 and becomes "1e-05".
        constexpr int MinExp = -4;
        constexpr int MaxExp = std::numeric_limits<double>::digits10;
        const auto put = [&o](const char* from, int count) {
            std::memcpy(o, from, static_cast<std::size_t>(count));
            o += count;
        };
        if (len <= n && n <= MaxExp) {
            put(digits, len);
            std::memset(o, '0', static_cast<std::size_t>(n - len));
            o += n - len;
            *o++ = '.';
            *o++ = '0';
        } else if (0 < n && n <= MaxExp) {
            put(digits, n);
            *o++ = '.';
            put(digits + n, len - n);
        } else if (MinExp < n && n <= 0) {
            *o++ = '0';
            *o++ = '.';
            // For 0.00123 n is -2, so two zeros go between "0." and 123.
            std::memset(o, '0', static_cast<std::size_t>(-n));
            o += -n;
            put(digits, len);
        } else {
            *o++ = digits[0];
            // A single digit gets no point: 1e15 is written "1e+15", but 1.5e300 "1.5e+300".
            if (len > 1) {
                *o++ = '.';
                put(digits + 1, len - 1);
            }
            int e = n - 1;
            *o++ = 'e';
            *o++ = e < 0 ? '-' : '+';
            e = e < 0 ? -e : e;
            // The exponent has at least two digits, as in "1e-05".
            if (e < 10)
                *o++ = '0';
            o = std::to_chars(o, out + sizeof out, e).ptr;
        }
        buffer_.append(out, o);
    }

    // Borrowed from the caller, as is file_: both must outlive the writer, which never closes the
    // file.
    std::string& buffer_;
    std::FILE* file_;
    // Never reset, so one failed block makes Finish() return false even when later writes succeed.
    bool failed_ = false;
};

} // namespace

bool Project::Load(const std::string& path, std::string* error) {
    // Set before the file is read, so that a project without a file yet has a path for Save to
    // create.
    path_ = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        doc_ = nlohmann::json::object();
        return true;
    }
    try {
        doc_ = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        *error = "project file " + path + " is not readable: " + e.what();
        return false;
    }
    // Valid JSON such as [1, 2] gets this far, but Area() looks members up by name, which needs an
    // object.
    if (!doc_.is_object()) {
        *error = "project file " + path + " does not hold a project";
        return false;
    }
    return true;
}

bool Project::Save(std::string* error) const {
    // A project without a path lives in memory only, and saving it counts as success.
    if (path_.empty())
        return true;
    // Beside the real file, so the rename stays within one folder.
    const std::string temp = path_ + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot write project file " + temp;
        return false;
    }
    std::string buffer;
    // Twice the writer's block size, which leaves room for text that runs past a block before it
    // is flushed.
    buffer.reserve(std::size_t{2} << 20);
    TextWriter writer(buffer, f);
    bool ok = true;
    try {
        writer.Value(doc_, 0);
        buffer += '\n';
        ok = writer.Finish();
    } catch (...) {
        // The exception passes on to the caller with the file closed; the old project file has not
        // been touched.
        std::fclose(f);
        throw;
    }
    // fclose comes first so that it runs even after a failed write. It also writes out what stdio
    // still holds, so a full disk may show only here.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        *error = "cannot write project file " + temp;
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp, path_, ec);
    if (ec) {
        *error = "cannot replace project file " + path_ + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<PackedRows> PackedRows::Of(const nlohmann::json& j) {
    if (!j.is_binary())
        return std::nullopt;
    const auto& bin = j.get_binary();
    // The low 16 bits hold the layout and are masked off; all bits above them must equal the tag,
    // so binary values with another subtype are refused.
    if (!bin.has_subtype() || (bin.subtype() & ~std::uint64_t{0xFFFF}) != PackedTag)
        return std::nullopt;
    const RowLayout layout{static_cast<unsigned>(bin.subtype() & 0xFF),
                           static_cast<unsigned>(bin.subtype() >> 8 & 0xFF)};
    // The zero test must come first, as it guards the remainder against division by zero. Partial
    // rows are refused: with width 3 a row takes 24 bytes, so 72 bytes are three rows and 80 are
    // none.
    if (layout.width == 0 || layout.width > MaxWidth || bin.size() % (8 * layout.width) != 0)
        return std::nullopt;
    return PackedRows(bin.data(), layout, bin.size() / (8 * layout.width));
}

std::optional<PackedRows> PackedRows::Of(const nlohmann::json& j, RowLayout layout) {
    auto rows = Of(j);
    if (rows && rows->Layout() == layout)
        return rows;
    return std::nullopt;
}

// The caller keeps row below Rows() and column below the width; neither is checked. An integer
// column is converted, which rounds values too large for a double's 53 bits.
double PackedRows::Real(std::size_t row, unsigned column) const {
    if (IsIntegerColumn(layout_, column))
        return static_cast<double>(Integer(row, column));
    double v;
    // Copied with memcpy because the byte buffer promises no alignment for a double.
    std::memcpy(&v, bytes_ + 8 * (row * layout_.width + column), 8);
    return v;
}

Int64 PackedRows::Integer(std::size_t row, unsigned column) const {
    Int64 v;
    std::memcpy(&v, bytes_ + 8 * (row * layout_.width + column), 8);
    // The eight bytes just read are a double's bits in this case, so they are reinterpreted and
    // then cut towards zero: 2.9 gives 2.
    if (!IsIntegerColumn(layout_, column)) {
        double d;
        std::memcpy(&d, &v, 8);
        return static_cast<Int64>(d);
    }
    return v;
}

RowPacker::RowPacker(RowLayout layout, std::size_t rows) : layout_(layout) {
    bytes_.reserve(rows * layout.width * 8);
}

// Appends one cell without checking it against the layout, so Real and Integer must be called in
// the order and kind of the layout's columns, and each row completed.
void RowPacker::Real(double value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 8);
    std::memcpy(bytes_.data() + at, &value, 8);
}

void RowPacker::Integer(Int64 value) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + 8);
    std::memcpy(bytes_.data() + at, &value, 8);
}

// Moves the bytes out, so it is the last call on a packer.
nlohmann::json RowPacker::Take() {
    bytes_.shrink_to_fit();
    return nlohmann::json::binary(std::move(bytes_), SubtypeOf(layout_));
}

// The first pass only checks, so a list that fails at its last row is still unchanged. A list that
// is already packed is no array and gives false.
bool PackRows(nlohmann::json& list, RowLayout layout) {
    if (!list.is_array() || list.empty() || layout.width == 0 || layout.width > MaxWidth)
        return false;
    for (const auto& row : list) {
        if (!row.is_array() || row.size() != layout.width)
            return false;
        for (unsigned c = 0; c < layout.width; ++c) {
            const auto& v = row[c];
            // The parser stores non-negative whole numbers as unsigned, so these are accepted up
            // to the Int64 maximum. In the other columns a 3 is refused, because it would be
            // written back as 3.0.
            const bool fits = IsIntegerColumn(layout, c)
                                  ? v.is_number_integer() &&
                                        (!v.is_number_unsigned() ||
                                         v.get<std::uint64_t>() <=
                                             static_cast<std::uint64_t>(std::numeric_limits<Int64>::max()))
                                  : v.is_number_float();
            if (!fits)
                return false;
        }
    }
    RowPacker packer(layout, list.size());
    for (const auto& row : list)
        for (unsigned c = 0; c < layout.width; ++c) {
            if (IsIntegerColumn(layout, c))
                packer.Integer(row[c].get<Int64>());
            else
                packer.Real(row[c].get<double>());
        }
    // Replaced only now, since the loops above still read the rows from it.
    list = packer.Take();
    return true;
}

// Appends to out without clearing it.
void WriteProjectText(const nlohmann::json& j, std::string& out) {
    TextWriter writer(out, nullptr);
    writer.Value(j, 0);
}

// Builds a deep copy and leaves j packed. Binary values that are not packed lists are copied as
// they are.
nlohmann::json Unpacked(const nlohmann::json& j) {
    if (const auto rows = PackedRows::Of(j)) {
        nlohmann::json list = nlohmann::json::array();
        const RowLayout layout = rows->Layout();
        for (std::size_t r = 0; r < rows->Rows(); ++r) {
            nlohmann::json row = nlohmann::json::array();
            for (unsigned c = 0; c < layout.width; ++c) {
                if (IsIntegerColumn(layout, c))
                    row.push_back(rows->Integer(r, c));
                else
                    row.push_back(rows->Real(r, c));
            }
            list.push_back(std::move(row));
        }
        return list;
    }
    if (j.is_object()) {
        nlohmann::json out = nlohmann::json::object();
        for (auto it = j.begin(); it != j.end(); ++it)
            out[it.key()] = Unpacked(it.value());
        return out;
    }
    if (j.is_array()) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& item : j)
            out.push_back(Unpacked(item));
        return out;
    }
    return j;
}

const nlohmann::json& Member(const nlohmann::json& j, const char* key) {
    // Static, so the reference returned for a missing member stays valid. A found member is a
    // reference into j, so j must not be a temporary that ends first.
    static const nlohmann::json none;
    return j.is_object() && j.contains(key) ? j.at(key) : none;
}

std::size_t EntryCount(const nlohmann::json& j) {
    // Asked first, because a packed list is a binary value and would otherwise count as 0.
    if (const auto rows = PackedRows::Of(j))
        return rows->Rows();
    return j.is_array() || j.is_object() ? j.size() : 0;
}

} // namespace HostSim
