#include "SimpleDxf/Reader.hpp"

#include "SimpleDxf/Numbers.hpp"

#include <cstring>
#include <new>

namespace SimpleDxf {

std::string_view trim_space(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_space(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && is_space(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

char* trim_space(char* text) {
    const std::string_view trimmed = trim_space(std::string_view(text));
    char* begin = text + (trimmed.data() - text);
    begin[trimmed.size()] = '\0';
    return begin;
}

namespace {

// The exact code texts "0" to "999" as numbers; any other text (leading zero, sign, space
// inside, longer) is -1 and so matches no code a reader tests.
int code_number(std::string_view code) {
    if (code.empty() || code.size() > 3 || (code.size() > 1 && code[0] == '0'))
        return -1;
    int n = 0;
    for (char c : code) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::load(std::vector<unsigned char> data) {
    failure_text.clear();
    position = 0;
    // The position is a signed 32-bit index, so larger drawings are refused unread.
    if (data.size() >= 2147483648ULL)
        return false;
    try {
        bytes = std::move(data);
        if (!read_sections())
            return false;
        return resolve_references();
    } catch (...) {
        // Memory exhaustion (or anything else) while building the document: the load fails and
        // the document keeps what was read until then.
        return false;
    }
}

// Takes one line from the position: up to the first CR or LF or max_line characters, then steps
// over CR, then LF. The text is the part before the first NUL, trimmed.
bool Reader::read_line_text(std::string& out) {
    const unsigned char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t pos = static_cast<std::size_t>(position);
    const std::size_t start = pos;
    const std::size_t limit = size - pos > max_line ? pos + max_line : size;
    std::size_t text_end = limit;
    bool nul_seen = false;
    while (pos < limit) {
        const unsigned char c = data[pos];
        if (c <= '\r') {
            if (c == '\r' || c == '\n')
                break;
            if (c == 0 && !nul_seen) {
                nul_seen = true;
                text_end = pos;
            }
        }
        ++pos;
    }
    if (!nul_seen)
        text_end = pos;
    if (pos < size && data[pos] == '\r')
        ++pos;
    if (pos < size && data[pos] == '\n')
        ++pos;
    position = static_cast<std::int32_t>(pos);
    const std::string_view text =
        trim_space(std::string_view(reinterpret_cast<const char*>(data) + start, text_end - start));
    out.assign(text.data(), text.size());
    return true;
}

bool Reader::read_pair() {
    if (static_cast<std::size_t>(position) >= bytes.size()) {
        pair.code.clear();
        pair.value.clear();
        code_ = -1;
        return false;
    }
    read_line_text(pair.code);
    read_line_text(pair.value);
    code_ = code_number(pair.code);
    return true;
}

bool Reader::pass_over_until_value(std::string_view value) {
    while (pair.value != value) {
        if (!read_pair())
            return false;
    }
    return true;
}

bool Reader::read_sections() {
    pair.code.clear();
    pair.value.clear();
    code_ = -1;
    if (!read_pair())
        return false;
    for (;;) {
        if (is(0, "EOF"))
            return true;
        if (is(0, "SECTION")) {
            do {
                if (!read_pair())
                    return false;
            } while (code_ != 2);
            bool read = true;
            if (pair.value == "HEADER")
                read = read_header();
            else if (pair.value == "TABLES")
                read = read_tables();
            else if (pair.value == "BLOCKS")
                read = read_blocks();
            else if (pair.value == "ENTITIES")
                read = read_entities();
            else if (pair.value == "CLASSES" || pair.value == "OBJECTS" || pair.value == "THUMBNAILIMAGE")
                read = pass_over_until_value("ENDSEC");
            if (!read)
                return false;
            // For any other name this passes over the name pair only; the section's pairs are
            // then tested one by one by this loop.
        }
        if (!read_pair())
            return false;
    }
}

} // namespace SimpleDxf
