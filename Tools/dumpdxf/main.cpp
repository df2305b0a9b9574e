// dumpdxf: loads one DXF drawing whole, as the add-on does, and prints the document.
//   dumpdxf FILE            the document as JSON
//   dumpdxf --summary FILE  one line of counts and a coordinate checksum
// Exit status 0 when the load succeeded, 1 when it failed (with the line of the file where it
// failed on standard error), 2 on a usage or file error. Entities carry the line they start at.

#include "Dump.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace {

bool read_whole_file(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<std::size_t>(size));
    if (size > 0)
        in.read(reinterpret_cast<char*>(out.data()), size);
    return static_cast<bool>(in) || in.eof();
}

} // namespace

int main(int argc, char** argv) {
    bool summary = false;
    const char* path = nullptr;
    if (argc == 2) {
        path = argv[1];
    } else if (argc == 3 && std::strcmp(argv[1], "--summary") == 0) {
        summary = true;
        path = argv[2];
    } else {
        std::fprintf(stderr, "usage: dumpdxf [--summary] FILE\n");
        return 2;
    }
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, bytes)) {
        std::fprintf(stderr, "dumpdxf: cannot read %s\n", path);
        return 2;
    }
    SimpleDxf::Reader reader;
    const bool loaded = reader.load(std::move(bytes));
    if (summary) {
        std::printf("%s\n", dumpdxf::summary_line(reader).c_str());
    } else {
        // Drawing texts are the file's bytes in its own code page; invalid UTF-8 is replaced.
        std::cout << dumpdxf::document_json(reader, loaded)
                         .dump(1, ' ', false, nlohmann::json::error_handler_t::replace)
                  << '\n';
    }
    if (!loaded) {
        const char* text = reader.failure_text.empty() ? "not read" : reader.failure_text.c_str();
        std::fprintf(stderr, "dumpdxf: %s: line %d: %s\n", path, static_cast<int>(reader.failure_line), text);
    }
    return loaded ? 0 : 1;
}
