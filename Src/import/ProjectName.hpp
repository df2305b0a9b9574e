// The name of a new project folder, taken from the name of the ZIP file it is unpacked from,
// and the checks before a project folder is made or deleted.
#pragma once

#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// The archive's name up to its last "." ("Oslo.zip" gives "Oslo"); a name without "." whole.
GS::UniString ProjectNameOfArchive(const GS::UniString& archiveName);

// Why a text cannot name a project folder; the first rule it breaks, in this order.
enum class ProjectNameFault {
    None,
    Empty,
    DotName,              // "." or "..": the folder itself or the one above it
    Separator,            // "/" or "\"
    ControlCharacter,     // below 0x20, or 0x7F
    WindowsCharacter,     // < > : " | ? * (checked in a Windows build only)
    TrailingPointOrBlank, // Windows drops them, so the folder would get another name
    DeviceName,           // CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9 (also ¹ ² ³)
    StagingName,          // the folder that an archive is unpacked into first
};

// Whether a text may name a project folder, and if not, why: not empty, not "." or "..", no
// separator, no control character, not ending in "." or a blank, no reserved device name of
// Windows (also with an extension; packages travel between systems), not the unpack staging
// folder, and in a Windows build none of the characters that Windows refuses in a name.
ProjectNameFault ProjectNameFaultOf(const GS::UniString& name);
inline bool IsUsableProjectName(const GS::UniString& name) {
    return ProjectNameFaultOf(name) == ProjectNameFault::None;
}

// Whether `importFolder`/`name` may be deleted as a project: the name is one plain name (not
// empty, not "." or "..", no separator), the location is a folder, not a link, and it holds a
// package (a "3D-modell" folder, not a link, at its top) or nothing at all. Any other folder of
// the import folder is the user's own and is kept.
bool IsDeletableProject(const IO::Location& importFolder, const GS::UniString& name);
