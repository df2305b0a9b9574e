// Files of bracketed key=value entries: "[" key "=" value "]", nothing else means anything.
// Both functions work on caller-owned buffers and write their failure text into a
// caller-owned buffer of kMiniIniErrorSize bytes.
#pragma once

#include "GS/UniString.hpp"

constexpr UInt32 kMiniIniKeySize = 256;    // 255 bytes of key and a NUL
constexpr UInt32 kMiniIniValueSize = 1792; // 1791 bytes of value and a NUL
constexpr UInt32 kMiniIniErrorSize = 8192;

struct MiniIniEntry {
    char key[kMiniIniKeySize];
    char value[kMiniIniValueSize];
};

// Reads the whole file into buffer and its entries into the table; the slots after the last
// entry are cleared. A relative path names a file next to the add-on.
bool MiniIniConfigRead(GS::UniString path, bool absolute, MiniIniEntry table[], UInt32 maxEntries,
                       unsigned char buffer[], UInt32 capacity, char errorText[]);

// The parse step of the reader: stores the entries of data[0, length) into the table (which
// the caller has cleared) and answers how many it stored.
UInt32 MiniIniParse(const unsigned char* data, UInt32 length, MiniIniEntry table[], UInt32 maxEntries);

// Writes the table's entries (CR LF after each). The new file is written beside the old one
// and replaces it only when whole, keeping its access rights; through a link, the file it names
// is written. A file the user may not write is refused; where nothing can be made beside it,
// the file is written in place.
bool MiniIniConfigWrite(GS::UniString path, bool absolute, const MiniIniEntry table[], UInt32 count,
                        unsigned char buffer[], UInt32 capacity, char errorText[]);
