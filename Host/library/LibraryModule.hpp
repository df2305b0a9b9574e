// The host's library module: the project's library list, library parts with their sections and
// parameters, search, registration and file copies.
//
// Switches (--set key=value), besides --fail-call with the slot names below:
//   library.list-fail=CODE       the library-list call answers CODE
//   library.reported-index=N     the index reported beside the list (may lie outside it)
//   library.create-refuse=CODE   library-part creation answers CODE (e.g. 0x810600CC, 0x8106038A)
//   library.readonly=1           creation answers APIERR_READONLY
//   library.add-fail=CODE        adding a library answers CODE
// A handle allocation can fail with the platform fault "BMAllocateHandle@K".
//
// Other modules read the parts that elements place through this face: the part of a library
// index (PartOfIndex), its stored file (LoadPart, LibraryPartFile.hpp) and the decoder of its 3D
// script (Script3dReader.hpp). The rest of the folder is the module's own.
#pragma once

#include "LibraryPartFile.hpp"
#include "Script3dReader.hpp"
#include "core/Host.hpp"

#include <cstdio>
#include <optional>
#include <string>

namespace HostSim {

class Host;

ModuleDef LibraryModule();
// Handles the 'OWLP' switch: p1 nonzero turns it on.
GSErrCode LibraryOverwriteSwitch(void* p1);
// Forgets the part being made and the switch (a new session).
void ResetLibraryModule();
// Gives a new project its library list and makes the folder of its own library.
void PrepareLibraries(Host& host);
// Prints the library list and the parts.
void ShowLibraries(Host& host, std::FILE* out);

namespace Library {

// A part that the project knows by its library index: its name, its file, and whether it is a
// registered picture rather than a part made of sections.
struct PartOfIndexInfo {
    std::string name;
    std::string file;
    bool picture = false;
};
// The part of library index `index`; none when the project knows no part of that index.
std::optional<PartOfIndexInfo> PartOfIndex(Host& host, int index);
// Reads a stored part file; false with the reason when it cannot be read or is malformed. With
// `keep`, only the sections of the types it asks for get their bytes; the others are passed over
// unread (ReadPartFile).
bool LoadPart(const std::string& file, StoredPart* part, std::string* error,
              bool (*keep)(UInt32 type) = nullptr);

} // namespace Library

} // namespace HostSim
