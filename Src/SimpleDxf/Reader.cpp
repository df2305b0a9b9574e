#include "SimpleDxf/Reader.hpp"

#include "SimpleDxf/PairScan.hpp"
#include "shell/Numbers.hpp"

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

Reader::Reader() = default;
Reader::~Reader() = default;

bool Reader::load(std::vector<unsigned char> data) {
    failure_text.clear();
    failure_line = 0;
    position = 0;
    lines_ = 0;
    // The position is a signed 32-bit index, so larger drawings are refused unread.
    if (data.size() >= 2147483648ULL)
        return false;
    try {
        // A load starts from an empty document, so nothing can point into an earlier one.
        entities.clear();
        blocks.clear();
        tables = Tables{};
        header = Header{};
        pair = GroupPair{};
        bytes = std::move(data);
        mesh_slots_ = 0;
        if (!read_sections()) {
            failure_line = pair.line;
            return false;
        }
        return resolve_references();
    } catch (...) {
        // Memory exhaustion (or anything else) while building the document: the load fails and
        // the document keeps what was read until then.
        failure_line = pair.line;
        return false;
    }
}

bool Reader::read_pair() {
    return next_pair();
}

bool Reader::pass_over_until_value(std::string_view value) {
    while (pair.value != value) {
        if (!next_pair())
            return false;
    }
    return true;
}

bool Reader::read_sections() {
    pair = GroupPair{};
    code_ = -1;
    if (!next_pair())
        return false;
    for (;;) {
        if (is(0, "EOF"))
            return true;
        if (is(0, "SECTION")) {
            do {
                if (!next_pair())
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
        if (!next_pair())
            return false;
    }
}

} // namespace SimpleDxf
