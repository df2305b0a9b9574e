// The name of a new project folder, taken from the name of the ZIP file it is unpacked from,
// and the checks before a project folder is made or deleted.
#pragma once

#include "GS/UniString.hpp"
#include "IO/Location.hpp"

// The archive's name up to its last "." ("Oslo.zip" gives "Oslo"); a name without "." whole.
GS::UniString ProjectNameOfArchive(const GS::UniString& archiveName);

// Whether a text may name a project folder: not empty, not "." or "..", no separator, no
// control character, not ending in "." or a blank, no reserved device name of Windows (also
// with an extension; packages travel between systems), not the unpack staging folder, and in a
// Windows build none of the characters that Windows refuses in a name.
bool IsUsableProjectName(const GS::UniString& name);

// Whether `importFolder`/`name` may be deleted as a project: the name is one plain name (not
// empty, not "." or "..", no separator) and the location is a folder, not a link.
bool IsDeletableProject(const IO::Location& importFolder, const GS::UniString& name);
