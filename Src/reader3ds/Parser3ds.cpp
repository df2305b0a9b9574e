#include "reader3ds/Parser3ds.hpp"

#include "reader3ds/ChunkNames.hpp"
#include "reader3ds/ChunkParser3ds.hpp"

#include <exception>

namespace reader3ds_detail {

bool ChunkParser::read_chunk_header(ChunkHeader3ds& h, UInt64 offset) {
    h = ChunkHeader3ds{};
    UInt16 id = 0;
    UInt32 size = 0;
    if (!u16_at(offset, id) || !u32_at(offset + 2, size) || size < kHeaderSize)
        return false;
    h.id = id;
    h.size = size;
    h.start = static_cast<UInt32>(offset); // the reads above succeeded, so it is a 32-bit offset
    h.data = h.start + kHeaderSize;
    h.end = offset + size;
    h.next = h.end;
    h.valid = 1;
    if (trace_.on()) {
        trace_.text("Chunk ID: ").hex(id).text(" (").text(chunk_name_text(id)).text(")").end();
        trace_.text("Chunk size: ").dec(size).text("(").hex(size).text(")").end();
    }
    return true;
}

bool ChunkParser::read_next_chunk(ChunkHeader3ds& h, UInt64 offset, UInt64 limit) {
    if (offset + kHeaderSize > limit) {
        h = ChunkHeader3ds{};
        return false;
    }
    return read_chunk_header(h, offset);
}

bool ChunkParser::read_main_chunk(const ChunkHeader3ds& h) {
    return walk(h, h.data,
                [&](const ChunkHeader3ds& sub) { return sub.id != kEditor || read_editor_chunk(sub); });
}

bool ChunkParser::read_editor_chunk(const ChunkHeader3ds& h) {
    return walk(h, h.data, [&](const ChunkHeader3ds& sub) {
        if (sub.id == kNamedObject)
            return read_named_object(sub);
        if (sub.id == kMaterial)
            return read_material(sub);
        return true;
    });
}

} // namespace reader3ds_detail

using reader3ds_detail::ChunkParser;
using reader3ds_detail::kEditor;
using reader3ds_detail::kMain;

namespace {

// The two trace lines of a caught exception.
void trace_exception(TraceSink3ds* trace, const char* what) {
    TraceWriter3ds writer(trace);
    try {
        writer.text("Exception!").end();
        writer.text(what).end();
    } catch (...) {
        // No memory left even for the trace: the false result still tells the caller.
    }
}

} // namespace

bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes, TraceSink3ds* trace) {
    // Offsets are 32-bit: a vector that they cannot cover entirely is not read.
    if (bytes.size() > (UInt64(1) << 32))
        return false;
    try {
        // The reader is made inside the handler too: running out of memory here is traced as well.
        const std::unique_ptr<ByteReader> reader = make_byte_reader(bytes);
        ChunkParser parser(*reader, model, trace);
        ChunkHeader3ds header;
        if (!parser.read_chunk_header(header, 0))
            return true;
        if (header.id == kEditor)
            return parser.read_editor_chunk(header);
        if (header.id == kMain)
            return parser.read_main_chunk(header);
        return true;
    } catch (const std::exception& e) {
        trace_exception(trace, e.what());
        return false;
    } catch (...) {
        // Nothing but the standard library's exceptions is thrown here; anything else ends the parse too.
        trace_exception(trace, "unknown exception");
        return false;
    }
}

bool parse_3ds(Model3ds& model, const std::vector<UInt8>& bytes) {
    StreamTraceSink3ds standard_output(stdout);
    return parse_3ds(model, bytes, &standard_output);
}
