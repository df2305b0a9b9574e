// Names of 3DS chunk ids for the parser's trace. The table is filled during static initialisation
// when the library is loaded, only read afterwards and freed at unload.
#pragma once

#include "reader3ds/Model3ds.hpp"

#include <string>
#include <vector>

struct ChunkNameRow3ds {
    UInt16 id;
    const char* name;
};

// Rows in ascending order of id, no id twice.
extern std::vector<ChunkNameRow3ds> chunk_name_table;

// Fills the table from the constant list (again from scratch if called twice).
void init_chunk_name_table();

// The name of the header's id, or "***UNKNOWN***" when no row has it.
std::string chunk_name(const ChunkHeader3ds& header);

// The same name without a copy; it lives as long as the table (or forever for the unknown text).
const char* chunk_name_text(UInt16 id);
