#pragma once
// Printing a loaded DXF document for inspection and comparison with other readers.

#include "SimpleDxf/Reader.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace dumpdxf {

// The whole document as JSON: load result, failure text, header, tables, blocks, entities.
nlohmann::json document_json(const SimpleDxf::Reader& reader, bool loaded);

// One line: counts of model-space entities per kind, blocks, layers and the coordinate checksum.
std::string summary_line(const SimpleDxf::Reader& reader);

} // namespace dumpdxf
