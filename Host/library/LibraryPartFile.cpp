/*
 * Turns a library part, held as a StoredPart, into its text file and back, and does the same for a
 * parameter block alone. Writing builds one string in a fixed line order. Reading runs a
 * TextReader over the text, splits lines into words and lets the first word choose the field, so
 * that most lines may come in another order. A parameter block takes the same path inside a part
 * file as alone: WriteParams writes it and ReadParamsFrom reads it. A failed read returns false
 * with a numbered message and may leave the target partly filled, so callers must discard it.
 */
#include "LibraryPartFile.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace HostSim {

namespace {

const char* const Magic = "TIBROVA LIBRARY PART 1";
const char* const Eol = "\r\n";

// Lines and counted bytes of a text, never past its end.
class TextReader {
public:
    // Holds a reference, not a copy: the text must outlive the reader.
    explicit TextReader(const std::string& text) : text_(text) {}
    // Gives the text up to the next LF, without it. A CR before the LF stays in the line: Words
    // skips it as a blank, but the exact comparisons with Magic, "end section" and "end
    // parameters" do not match such a line.
    bool Line(std::string* line) {
        if (pos_ >= text_.size())
            return false;
        std::size_t end = text_.find('\n', pos_);
        if (end == std::string::npos)
            end = text_.size();
        *line = text_.substr(pos_, end - pos_);
        // A last line without LF leaves pos_ at the size, so the next call returns false instead
        // of giving an extra empty line.
        pos_ = end < text_.size() ? end + 1 : end;
        ++line_;
        return true;
    }
    bool Bytes(std::size_t count, std::string* out) {
        // pos_ never passes the size, so the subtraction cannot wrap, while pos_ + count could
        // with a huge count.
        if (text_.size() - pos_ < count)
            return false;
        *out = text_.substr(pos_, count);
        pos_ += count;
        // Line feeds inside counted bytes move the line counter too, so that messages after a
        // section still give the line of the file.
        for (char c : *out)
            line_ += c == '\n' ? 1 : 0;
        return true;
    }
    int LineNumber() const { return line_; }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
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

// Takes the first line already split, because ReadPartFile must read it to see which key it has.
// Parameters are appended to the list, so the caller passes params with an empty one.
bool ReadParamsFrom(TextReader& in, const std::vector<std::string>& head, StoredParams* params,
                    std::string* error) {
    Int32 count = 0;
    if (head.size() < 2 || head[0] != "parameters" || !ToInt(head[1], &count) || count < 0)
        return Fail(error, in.LineNumber(), "bad parameters line");
    for (std::size_t i = 2; i < head.size(); ++i) {
        const std::string& key = head[i];
        // Both helpers check the index against the line's length, so a key without its value ends
        // in a message instead of a read past the words.
        auto number = [&](std::size_t k, double* d) { return k < head.size() && ToDouble(head[k], d); };
        auto integer = [&](std::size_t k, Int32* v) { return k < head.size() && ToInt(head[k], v); };
        bool ok = true;
        if (key == "a")
            ok = number(++i, &params->a);
        else if (key == "b")
            ok = number(++i, &params->b);
        else if (key == "hidden") {
            // Looks ahead with i + 1 and i + 2 and then skips both; the loop's own step moves on
            // to the next key.
            ok = integer(i + 1, &params->hiddenA) && integer(i + 2, &params->hiddenB);
            i += 2;
        } else if (key == "details") {
            // The presence of the key is what sets detailsSet; WriteParams leaves the key out when
            // it is false, so the state survives a round trip.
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
    // The count decides how many lines are read and reserves nothing: one that is too high fails
    // at "end parameters", one that is too low fails at the check after the loop.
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

std::string WritePartFile(const StoredPart& part) {
    std::string out = std::string(Magic) + "\n";
    out += "name " + QuoteText(part.name) + "\n";
    out += "type " + std::to_string(part.type) + "\n";
    out += "flags " + std::to_string(part.firstFlag) + " " + std::to_string(part.secondFlag) + "\n";
    out += "parent " + QuoteText(part.parentId) + "\n";
    out += "index " + std::to_string(part.index) + "\n";
    out += "overwrite-switch " + std::to_string(part.overwriteSwitch) + "\n";
    out += std::string("finished ") + (part.finished ? "1" : "0") + "\n";
    // Written without quotes, which works while it holds "none" or a SectionName, both single
    // words.
    out += "open-at-finish " + part.openAtFinish + "\n";
    for (const StoredSection& s : part.sections) {
        // The section entry gives only the place of the block; its content comes from part.params,
        // and the entry's own bytes are not written.
        if (s.isParams) {
            out += WriteParams(part.params);
            continue;
        }
        // The bytes go out raw, since the count tells the reader where they end; they may hold
        // line feeds or even "end section". The LF after them is not counted.
        out += "section " + SectionName(s.type) + " bytes " + std::to_string(s.bytes.size()) + "\n";
        out += s.bytes;
        out += "\nend section\n";
    }
    return out + "end part\n";
}

// Fills the part as it goes, so it expects a fresh StoredPart. Apart from the first line and "end
// part", the order of the lines is free.
bool ReadPartFile(const std::string& text, StoredPart* part, std::string* error) {
    TextReader in(text);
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
            // The number is the type "DRAP". A part has room for one parameter list, so a second
            // block would be appended to the first.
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
                // The counted bytes must be followed by exactly one LF. A wrong count mostly shows
                // here or at the "end section" check below.
                if (w.size() != 4 || !ToInt(w[3], &count) || count < 0 ||
                    !in.Bytes(static_cast<std::size_t>(count), &s.bytes) || !in.Bytes(1, &nl) || nl != "\n")
                    return Fail(error, in.LineNumber(), "section bytes missing");
            } else if (w[2] == "lines") {
                while (true) {
                    if (!in.Line(&line))
                        return Fail(error, in.LineNumber(), "\"end section\" expected");
                    if (line == "end section")
                        break;
                    // "| EPS = 0.0001" adds "EPS = 0.0001" and CR LF, and a bare "|" adds an empty
                    // line. WritePartFile later writes such a section in the counted form.
                    if (line == "|")
                        s.bytes += Eol;
                    else if (line.compare(0, 2, "| ") == 0)
                        s.bytes += line.substr(2) + Eol;
                    else
                        return Fail(error, in.LineNumber(), "script line without \"| \"");
                }
                // This form has already consumed its "end section", so it must not reach the check
                // below.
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
    // Reached when the text runs out before "end part", which is how a file cut short is noticed.
    return Fail(error, in.LineNumber(), "\"end part\" expected");
}

} // namespace HostSim
