// The one DXF writer of the tests, the benches and make-package: group pairs (the code right-aligned
// in three columns, then the value), and the pieces every drawing is built of — sections, header
// variables, the line type and layer tables, blocks, entity heads and the end of the file.
//
// An R12 drawing (AC1009) has no handles and no subclass markers, and its integers stand as they
// are. An R2000 drawing (AC1015) gives each entity a handle and the AcDbEntity marker, and writes
// its integers right-aligned in six columns, as AutoCAD does; the entity's own subclass markers are
// the caller's.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace writers {

class DxfPairs {
public:
    enum class Version { R12, R2000 };
    struct Layer {
        const char* name;
        int colour;
    };

    // The text is kept in `written()`, or, with a file, handed to it in pieces (and the rest by finish()).
    explicit DxfPairs(Version version, std::FILE* file = nullptr) : version_(version), file_(file) {}

    void pair(int code, std::string_view value);
    void pair(int code, int value);
    // A real with three decimals.
    void real(int code, double value);
    // A point: codes base, base + 10 and base + 20.
    void xyz(int base, double x, double y, double z);

    void begin_section(std::string_view name);
    void end_section();
    // The HEADER section's start with $ACADVER of the version; end it with end_section().
    void begin_header();
    void header_point(std::string_view variable, double x, double y, double z);
    // The TABLES section's tables: LTYPE with CONTINUOUS alone, and LAYER, each layer continuous.
    void begin_table(std::string_view name, int entries);
    void end_table();
    void linetype_table();
    void layer_table(std::span<const Layer> layers);
    // A block on layer "0" with its base point at the origin.
    void begin_block(std::string_view name);
    void end_block();
    // An entity's kind and layer (none when empty), with the handle and the AcDbEntity marker in R2000.
    void entity(std::string_view kind, std::string_view layer);
    void end_file();

    const std::string& written() const { return out_; }
    // Hands the rest to the file; false when the file failed.
    bool finish();

private:
    void code(int code);
    void spill();

    Version version_;
    std::FILE* file_;
    bool file_ok_ = true;
    unsigned next_handle_ = 0x100;
    std::string out_;
};

} // namespace writers
