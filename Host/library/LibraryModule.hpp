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
#pragma once

#include "HostModule.hpp"

#include <cstdio>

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

} // namespace HostSim
