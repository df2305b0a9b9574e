#include "LibraryPartFile.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <cerrno>
#include <unistd.h>
#endif

namespace HostSim {

namespace {

const char* const Magic = "TIBROVA LIBRARY PART 1";
const char* const Eol = "\r\n";

// Lines and counted bytes of a text, never past its end.
class TextReader {
public:
    explicit TextReader(const std::string& text) : text_(text) {}
    bool Line(std::string* line) {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string::npos)
            end = text_.size();
        *line = text_.substr(pos_, end - pos_);
        pos_ = end < text_.size() ? end + 1 : end;
        ++line_;
        return true;
    }
    bool Bytes(std::size_t count, std::string* out) {
        if (text_.size() - pos_ < count)
            return false;
        *out = text_.substr(pos_, count);
        pos_ += count;
        for (char c : *out)
            line_ += c == '\n' ? 1 : 0;
        return true;
    }
    // Passes over `count` bytes without keeping them.
    bool Skip(std::size_t count) {
        std::string passed;
        return Bytes(count, &passed);
    }
    int LineNumber() const { return line_; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// The same over a file read in blocks; bytes passed over are not read at all (their lines are
// then not counted in the line numbers of later failures).
class FileReader {
public:
    explicit FileReader(std::FILE* file) : file_(file) {
        if (std::fseek(file_, 0, SEEK_END) == 0) {
            const long end = std::ftell(file_);
            size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
        std::fseek(file_, 0, SEEK_SET);
    }
    bool Line(std::string* line) {
        line->clear();
        bool any = false;
        while (true) {
            if (at_ == buffer_.size() && !Fill())
                break;
            any = true;
            const char* begin = buffer_.data() + at_;
            const auto* nl = static_cast<const char*>(std::memchr(begin, '\n', buffer_.size() - at_));
            if (nl == nullptr) {
                line->append(begin, buffer_.size() - at_);
                at_ = buffer_.size();
                continue;
            }
            line->append(begin, static_cast<std::size_t>(nl - begin));
            at_ += static_cast<std::size_t>(nl - begin) + 1;
            break;
        }
        if (any)
            ++line_;
        return any;
    }
    bool Bytes(std::size_t count, std::string* out) {
        if (Left() < count)
            return false;
        out->clear();
        out->reserve(count);
        while (out->size() < count) {
            if (at_ == buffer_.size() && !Fill())
                return false;
            const std::size_t n = std::min(count - out->size(), buffer_.size() - at_);
            out->append(buffer_.data() + at_, n);
            at_ += n;
        }
        for (char c : *out)
            line_ += c == '\n' ? 1 : 0;
        return true;
    }
    bool Skip(std::size_t count) {
        if (Left() < count)
            return false;
        const std::size_t inBuffer = std::min(count, buffer_.size() - at_);
        at_ += inBuffer;
        const std::uint64_t rest = count - inBuffer;
        if (rest == 0)
            return true;
        read_ += rest;
        buffer_.clear();
        at_ = 0;
        return std::fseek(file_, static_cast<long>(read_), SEEK_SET) == 0;
    }
    int LineNumber() const { return line_; }

private:
    std::uint64_t Left() const { return size_ - read_ + (buffer_.size() - at_); }
    bool Fill() {
        buffer_.resize(1 << 16);
        const std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        buffer_.resize(n);
        at_ = 0;
        read_ += n;
        return n > 0;
    }

    std::FILE* file_;
    std::uint64_t size_ = 0; // of the whole file
    std::uint64_t read_ = 0; // bytes taken from the file into the buffer or passed over
    std::string buffer_;
    std::size_t at_ = 0;
    int line_ = 0;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits a line into words; quoted words have their escapes undone. False when a quote is open.
bool Words(const std::string& line, std::vector<std::string>* words) {
    words->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] != '"') {
            // Stops at the same blanks that the outer loop skips; the two sets must stay equal.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            words->push_back(word);
            continue;
        }
        ++i;
        bool closed = false;
        while (i < line.size()) {
            const char c = line[i++];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c != '\\') {
                word += c;
                continue;
            }
            // A backslash as the last character has nothing to escape, so the line counts as
            // malformed.
            if (i >= line.size())
                return false;
            const char e = line[i++];
            if (e == 'x') {
                // The length is checked first, so both digits exist before they are looked at.
                // "\x0A" becomes 0 * 16 + 10 = 10, a line feed.
                if (i + 2 > line.size() || HexDigit(line[i]) < 0 || HexDigit(line[i + 1]) < 0)
                    return false;
                word += static_cast<char>(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                i += 2;
            } else {
                word += e;
            }
        }
        if (!closed)
            return false;
        words->push_back(word);
    }
    return true;
}

// Parses in 64 bits and then checks the range, so 2147483648 is refused rather than wrapped. The
// end pointer must reach the end of the word: "12x", "+5" and an empty word all fail, and the
// target keeps its value.
bool ToInt(const std::string& s, Int32* value) {
    Int64 v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || v < INT32_MIN || v > INT32_MAX)
        return false;
    *value = static_cast<Int32>(v);
    return true;
}

// from_chars ignores the locale, so the decimal sign is a point on every machine. Unlike ToInt it
// parses straight into the target: "12x" returns false but has already stored 12.
bool ToDouble(const std::string& s, double* value) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), *value);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Returns false in every case, so that a reader can report and leave in one statement; a null
// error drops the message.
bool Fail(std::string* error, int line, const std::string& what) {
    if (error != nullptr)
        *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Upper bound of the values of one array, so that a damaged count cannot ask for everything.
constexpr Int64 MaxArrayValues = 1 << 20;

// Reads the keys after the name in the order they come; a key that is absent leaves its field at
// the default. Kind and type are not compared with the keys used, so that agreement rests on the
// writer.
bool ReadParam(const std::vector<std::string>& w, StoredParam* p) {
    if (w.size() < 2 || w[0] != "param")
        return false;
    p->name = w[1];
    std::size_t i = 2;
    auto next = [&](std::string* out) {
        if (i >= w.size())
            return false;
        *out = w[i++];
        return true;
    };
    std::string key, value;
    while (next(&key)) {
        if (key == "dims") {
            std::string r, c;
            // The product is taken in 64 bits, since two large Int32 values would overflow before
            // the comparison. 1024 by 1024 is just accepted, 1024 by 1025 is not.
            if (!next(&r) || !next(&c) || !ToInt(r, &p->rows) || !ToInt(c, &p->columns) || p->rows < 0 ||
                p->columns < 0 || Int64{p->rows} * p->columns > MaxArrayValues)
                return false;
            continue;
        }
        if (key == "values" || key == "texts") {
            // Needs "dims" earlier in the line: without it n is 0, no value is taken, and the
            // first number is then read as an unknown key and refused.
            const Int64 n = Int64{p->rows} * p->columns;
            // The values end the line; a short array keeps the values that are there.
            for (Int64 k = 0; k < n && i < w.size(); ++k) {
                // The loop condition has already made sure that a word is left, so the result
                // needs no check.
                next(&value);
                double d = 0.0;
                if (key == "texts")
                    p->texts.push_back(value);
                else if (ToDouble(value, &d))
                    p->numbers.push_back(d);
                else
                    return false;
            }
            continue;
        }
        if (!next(&value))
            return false;
        bool ok = true;
        if (key == "type")
            ok = ToInt(value, &p->type);
        else if (key == "kind")
            ok = ToInt(value, &p->kind);
        else if (key == "flags")
            ok = ToInt(value, &p->flags);
        else if (key == "value")
            ok = ToDouble(value, &p->number);
        else if (key == "description")
            p->description = value;
        else if (key == "text")
            p->text = value;
        else
            ok = false;
        if (!ok)
            return false;
    }
    return true;
}

template <class In>
bool ReadParamsFrom(In& in, const std::vector<std::string>& head, StoredParams* params, std::string* error) {
    Int32 count = 0;
    if (head.size() < 2 || head[0] != "parameters" || !ToInt(head[1], &count) || count < 0)
        return Fail(error, in.LineNumber(), "bad parameters line");
    for (std::size_t i = 2; i < head.size(); ++i) {
        const std::string& key = head[i];
        auto number = [&](std::size_t k, double* d) { return k < head.size() && ToDouble(head[k], d); };
        auto integer = [&](std::size_t k, Int32* v) { return k < head.size() && ToInt(head[k], v); };
        bool ok = true;
        if (key == "a")
            ok = number(++i, &params->a);
        else if (key == "b")
            ok = number(++i, &params->b);
        else if (key == "hidden") {
            ok = integer(i + 1, &params->hiddenA) && integer(i + 2, &params->hiddenB);
            i += 2;
        } else if (key == "details") {
            params->detailsSet = true;
            for (std::size_t k = 0; k < 3 && ok; ++k)
                ok = integer(++i, &params->details[k]);
        } else
            ok = false;
        if (!ok)
            return Fail(error, in.LineNumber(), "bad parameters line");
    }
    std::string line;
    std::vector<std::string> w;
    for (Int32 k = 0; k < count; ++k) {
        StoredParam p;
        if (!in.Line(&line) || !Words(line, &w) || !ReadParam(w, &p))
            return Fail(error, in.LineNumber(), "bad param line");
        params->list.push_back(std::move(p));
    }
    if (!in.Line(&line) || line != "end parameters")
        return Fail(error, in.LineNumber(), "\"end parameters\" expected");
    return true;
}

} // namespace

namespace {

// A part file; the bytes of a counted section are kept only when `keep` is null or asks for its
// type (the section stays listed, with no bytes).
template <class In>
bool ReadPartFrom(In& in, StoredPart* part, std::string* error, bool (*keep)(UInt32 type)) {
    std::string line;
    std::vector<std::string> w;
    if (!in.Line(&line) || line != Magic)
        return Fail(error, 1, "not a library part file");
    while (in.Line(&line)) {
        if (!Words(line, &w))
            return Fail(error, in.LineNumber(), "open quote");
        if (w.empty())
            continue;
        const std::string& key = w[0];
        if (key == "end" && w.size() == 2 && w[1] == "part")
            return true;
        if (key == "parameters") {
            if (part->Find(0x50415244u) != nullptr)
                return Fail(error, in.LineNumber(), "a second parameter section");
            if (!ReadParamsFrom(in, w, &part->params, error))
                return false;
            part->sections.push_back({0x50415244u, {}, true});
            continue;
        }
        if (key == "section") {
            StoredSection s;
            if (w.size() < 3 || !ParseSectionName(w[1], &s.type))
                return Fail(error, in.LineNumber(), "bad section line");
            if (w[2] == "bytes") {
                Int32 count = 0;
                std::string nl;
                const bool kept = keep == nullptr || keep(s.type);
                if (w.size() != 4 || !ToInt(w[3], &count) || count < 0 ||
                    !(kept ? in.Bytes(static_cast<std::size_t>(count), &s.bytes)
                           : in.Skip(static_cast<std::size_t>(count))) ||
                    !in.Bytes(1, &nl) || nl != "\n")
                    return Fail(error, in.LineNumber(), "section bytes missing");
            } else if (w[2] == "lines") {
                while (true) {
                    if (!in.Line(&line))
                        return Fail(error, in.LineNumber(), "\"end section\" expected");
                    if (line == "end section")
                        break;
                    if (line == "|")
                        s.bytes += Eol;
                    else if (line.compare(0, 2, "| ") == 0)
                        s.bytes += line.substr(2) + Eol;
                    else
                        return Fail(error, in.LineNumber(), "script line without \"| \"");
                }
                part->sections.push_back(std::move(s));
                continue;
            } else {
                return Fail(error, in.LineNumber(), "bad section line");
            }
            if (!in.Line(&line) || line != "end section")
                return Fail(error, in.LineNumber(), "\"end section\" expected");
            part->sections.push_back(std::move(s));
            continue;
        }
        if (w.size() < 2)
            return Fail(error, in.LineNumber(), "value missing");
        bool ok = true;
        if (key == "name")
            part->name = w[1];
        else if (key == "parent")
            part->parentId = w[1];
        else if (key == "type")
            ok = ToInt(w[1], &part->type);
        else if (key == "flags")
            ok = w.size() == 3 && ToInt(w[1], &part->firstFlag) && ToInt(w[2], &part->secondFlag);
        else if (key == "index")
            ok = ToInt(w[1], &part->index);
        else if (key == "overwrite-switch")
            ok = ToInt(w[1], &part->overwriteSwitch);
        else if (key == "finished")
            part->finished = w[1] == "1";
        else if (key == "open-at-finish")
            part->openAtFinish = w[1];
        else
            ok = false;
        if (!ok)
            return Fail(error, in.LineNumber(), "bad line \"" + key + "\"");
    }
    return Fail(error, in.LineNumber(), "\"end part\" expected");
}

} // namespace

// Gives the first match or null. The pointer goes into the vector, so adding a section can
// invalidate it.
const StoredSection* StoredPart::Find(UInt32 sectionType) const {
    for (const auto& s : sections)
        if (s.type == sectionType)
            return &s;
    return nullptr;
}

// Takes the lowest byte first: 0x50415244 gives 44 52 41 50, "DRAP". One byte outside A-Z and 0-9
// turns the whole name into hex, so the result has no blanks and stays one word in a section line.
std::string SectionName(UInt32 type) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<char>((type >> (8 * i)) & 0xFF);
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", type);
            return hex;
        }
        name += c;
    }
    return name;
}

// Reverses SectionName. The length tells the forms apart: ten characters starting with 0x are hex,
// four are bytes, lowest first.
bool ParseSectionName(const std::string& text, UInt32* type) {
    if (text.size() == 10 && text.compare(0, 2, "0x") == 0) {
        UInt32 v = 0;
        // Starts after the prefix, because from_chars with base 16 does not accept "0x".
        const auto r = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
        if (r.ec != std::errc() || r.ptr != text.data() + text.size())
            return false;
        *type = v;
        return true;
    }
    if (text.size() != 4)
        return false;
    UInt32 v = 0;
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended over
    // the bytes above it.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<UInt32>(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) << (8 * i);
    *type = v;
    return true;
}

// Escapes control characters so that a text with line breaks stays on one line of the file; Words
// undoes it.
std::string QuoteText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Compared as unsigned, UTF-8 bytes from 0x80 up pass unchanged; as a signed char they
        // would be negative and fall under 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string NumberText(double value) {
    char buffer[64];
    // The shortest form of a double fits well within 64 characters, so the error code is not
    // looked at. to_chars writes no terminating zero, hence the string from two pointers.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// Kind 2 marks an array and type 12 a text; together they choose which one of the four value
// fields is written, and the others are dropped. Kind 2 with type 2, one row, two columns and two
// zeros ends in "dims 1 2 values 0 0".
std::string WriteParams(const StoredParams& params) {
    std::string out = "parameters " + std::to_string(params.list.size()) + " a " + NumberText(params.a) +
                      " b " + NumberText(params.b) + " hidden " + std::to_string(params.hiddenA) + " " +
                      std::to_string(params.hiddenB);
    if (params.detailsSet)
        out += " details " + std::to_string(params.details[0]) + " " + std::to_string(params.details[1]) +
               " " + std::to_string(params.details[2]);
    out += "\n";
    for (const StoredParam& p : params.list) {
        out += "param " + QuoteText(p.name) + " type " + std::to_string(p.type) + " kind " +
               std::to_string(p.kind) + " flags " + std::to_string(p.flags) + " description " +
               QuoteText(p.description);
        if (p.kind == 2) {
            // The dimensions must come before the values, because ReadParam takes the number of
            // values from them.
            out += " dims " + std::to_string(p.rows) + " " + std::to_string(p.columns);
            if (p.type == 12) {
                out += " texts";
                for (const auto& t : p.texts)
                    out += " " + QuoteText(t);
            } else {
                out += " values";
                for (double d : p.numbers)
                    out += " " + NumberText(d);
            }
        } else if (p.type == 12) {
            out += " text " + QuoteText(p.text);
        } else {
            out += " value " + NumberText(p.number);
        }
        out += "\n";
    }
    return out + "end parameters\n";
}

// Text after "end parameters" is not looked at.
bool ReadParams(const std::string& text, StoredParams* params, std::string* error) {
    TextReader in(text);
    std::string line;
    std::vector<std::string> w;
    if (!in.Line(&line) || !Words(line, &w))
        return Fail(error, in.LineNumber(), "parameters line expected");
    return ReadParamsFrom(in, w, params, error);
}

namespace {

// The part's lines before its sections.
std::string PartHead(const StoredPart& part) {
    std::string out = std::string(Magic) + "\n";
    out += "name " + QuoteText(part.name) + "\n";
    out += "type " + std::to_string(part.type) + "\n";
    out += "flags " + std::to_string(part.firstFlag) + " " + std::to_string(part.secondFlag) + "\n";
    out += "parent " + QuoteText(part.parentId) + "\n";
    out += "index " + std::to_string(part.index) + "\n";
    out += "overwrite-switch " + std::to_string(part.overwriteSwitch) + "\n";
    out += std::string("finished ") + (part.finished ? "1" : "0") + "\n";
    out += "open-at-finish " + part.openAtFinish + "\n";
    return out;
}

std::string SectionHead(const StoredSection& s) {
    return "section " + SectionName(s.type) + " bytes " + std::to_string(s.Size()) + "\n";
}

const char* const SectionTail = "\nend section\n";
const char* const PartTail = "end part\n";

bool Put(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

#if defined(__linux__)
// As much of the range as the kernel copies from file to file without passing it through this
// process (file systems that cannot do so copy nothing here); the rest is left to the caller.
void CopyInKernel(std::FILE* from, std::uint64_t* at, std::uint64_t* size, std::FILE* out) {
    if (std::fflush(out) != 0)
        return;
    auto offset = static_cast<loff_t>(*at);
    while (*size > 0) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(*size, std::uint64_t{1} << 30));
        const ssize_t copied = ::copy_file_range(fileno(from), &offset, fileno(out), nullptr, want, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied <= 0)
            break;
        *at += static_cast<std::uint64_t>(copied);
        *size -= static_cast<std::uint64_t>(copied);
    }
    // The stream writes on where the copy ended.
    std::fseek(out, 0, SEEK_END);
}
#endif

// Bytes [at, at + size) of `from` appended to `out`.
bool CopyRange(std::FILE* from, std::uint64_t at, std::uint64_t size, std::FILE* out) {
    if (std::fflush(from) != 0)
        return false;
#if defined(__linux__)
    CopyInKernel(from, &at, &size, out);
#endif
    if (std::fseek(from, static_cast<long>(at), SEEK_SET) != 0)
        return false;
    std::vector<char> buffer(1 << 20);
    while (size > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer.size()));
        const std::size_t got = std::fread(buffer.data(), 1, want, from);
        if (got != want || std::fwrite(buffer.data(), 1, got, out) != got)
            return false;
        size -= got;
    }
    return std::fseek(from, 0, SEEK_END) == 0;
}

} // namespace

std::uint64_t StoredSection::Size() const {
    return spooled ? size : bytes.size();
}

std::string WritePartFile(const StoredPart& part) {
    std::string out = PartHead(part);
    for (const StoredSection& s : part.sections) {
        if (s.isParams) {
            out += WriteParams(part.params);
            continue;
        }
        out += SectionHead(s);
        out += s.bytes;
        out += SectionTail;
    }
    return out + PartTail;
}

bool WritePartFile(std::FILE* out, const StoredPart& part, std::FILE* spool) {
    bool ok = Put(out, PartHead(part));
    for (const StoredSection& s : part.sections) {
        if (!ok)
            break;
        if (s.isParams) {
            ok = Put(out, WriteParams(part.params));
            continue;
        }
        ok = Put(out, SectionHead(s)) &&
             (s.spooled ? spool != nullptr && CopyRange(spool, s.at, s.size, out) : Put(out, s.bytes)) &&
             Put(out, SectionTail);
    }
    return ok && Put(out, PartTail);
}

bool ReadPartFile(const std::string& text, StoredPart* part, std::string* error) {
    TextReader in(text);
    return ReadPartFrom(in, part, error, nullptr);
}

bool ReadPartFile(std::FILE* file, StoredPart* part, std::string* error, bool (*keep)(UInt32 type)) {
    FileReader in(file);
    return ReadPartFrom(in, part, error, keep);
}

} // namespace HostSim
