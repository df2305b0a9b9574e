/*
 * Builds each candidate path on a fresh copy of the package folder and stores it only after the
 * file is found on disk, so a failed lookup leaves that field of the package untouched.
 */
#include "import/PackageFiles.hpp"

#include "IO/Folder.hpp"
#include "import/ImportDialogs.hpp"
#include "import/ImportFolderScan.hpp"

namespace {

GS::UniString Text(const char* utf8) {
    return GS::UniString(utf8, GS::CC_UTF8);
}

bool Exists(const IO::Location& location) {
    const IO::File file(location, IO::File::Fail);
    return file.GetStatus() == NoError;
}

} // namespace

void FindPackageFiles(const IO::Location& firstItem, ImportPackageLocations& package) {
    IO::Location packageFolder = firstItem;
    // For "3D-modell/X/a.ifc" the first call leaves "3D-modell/X" and the second "3D-modell"; the
    // order of evaluation stops after a failed first call.
    if (packageFolder.DeleteLastLocalName() != NoError || packageFolder.DeleteLastLocalName() != NoError)
        return;
    IO::Location area = packageFolder;
    if (area.AppendToLocal(IO::Name(Text(kAreaFileName))) == NoError && Exists(area))
        package.area_location = area;
    IO::Location origin = packageFolder;
    if (origin.AppendToLocal(IO::Name(Text(kLocalOriginFileName))) == NoError && Exists(origin))
        package.local_origin_location = origin;
    IO::Location orthophotos = packageFolder;
    if (orthophotos.AppendToLocal(IO::Name(Text(kOrthophotoFolderName))) != NoError)
        return;
    const IO::Folder folder(orthophotos, IO::Folder::Fail);
    IO::Location picked;
    // Enumeration can succeed without a match, so the picked location must also be non-empty.
    if (folder.Enumerate(&OrtofotoFileFilter, &picked) == NoError && !picked.IsEmpty() && Exists(picked))
        package.orthophoto_location = picked;
}
