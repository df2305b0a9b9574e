/*
 * Takes a project's name from its archive's name, judges from the text alone whether a name can be
 * a folder, and decides with a look at the disk whether an existing folder may be deleted. The
 * name check returns at the first rule broken, so the order of its tests decides which reason the
 * user reads. The deletion check goes to the file system only after the name has proved to be a
 * single plain one.
 */
#include "import/ProjectName.hpp"

#include "IO/Folder.hpp"
#include "import/UnpackArchive.hpp"

#include <string>
#include <string_view>

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

bool IsPlainName(const std::u16string& u) {
    if (u.empty() || u == u"." || u == u"..")
        return false;
    for (char16_t c : u)
        if (IsSeparator(c) || c == 0)
            return false;
    return true;
}

bool IsReservedDeviceName(const std::u16string& u) {
    // The part before the first "." counts: "CON.txt" is the device as well.
    std::u16string stem = u.substr(0, u.find(u'.'));
    // Blanks before the point do not count either: "con .txt" gives the stem "con ", then "con",
    // and matches CON in upper case.
    while (!stem.empty() && stem.back() == u' ')
        stem.pop_back();
    std::u16string upper = GS::UniString::FromUtf16(stem).ToUpperCaseCopy().Units();
    for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (upper == device)
            return true;
    // "COM1.log" has the stem "COM1" and is refused; "COM0" fails the digit test and "COM10" the
    // length test, so both stay usable.
    if (upper.size() == 4 && (upper.rfind(u"COM", 0) == 0 || upper.rfind(u"LPT", 0) == 0)) {
        const char16_t d = upper[3];
        // The superscript digits count as well.
        return (d >= u'1' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3';
    }
    return false;
}

} // namespace

GS::UniString ProjectNameOfArchive(const GS::UniString& archiveName) {
    // "Oslo.v2.zip" gives "Oslo.v2"; ".zip" gives an empty name, which ProjectNameFaultOf then
    // answers with Empty.
    const USize dot = archiveName.FindLast(u'.');
    return dot == GS::MaxUSize ? archiveName : archiveName.GetSubstring(0, dot);
}

ProjectNameFault ProjectNameFaultOf(const GS::UniString& name) {
    const std::u16string& u = name.Units();
    if (u.empty())
        return ProjectNameFault::Empty;
    if (u == u"." || u == u"..")
        return ProjectNameFault::DotName;
    for (char16_t c : u)
        if (IsSeparator(c))
            return ProjectNameFault::Separator;
    for (char16_t c : u) {
        if (c < 0x20 || c == 0x7F)
            return ProjectNameFault::ControlCharacter;
#if defined(_WIN32)
        if (std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
            return ProjectNameFault::WindowsCharacter;
#endif
    }
    if (u.back() == u'.' || u.back() == u' ')
        return ProjectNameFault::TrailingPointOrBlank;
    if (IsReservedDeviceName(u))
        return ProjectNameFault::DeviceName;
    if (name == GS::UniString(kUnpackStagingName, GS::CC_UTF8))
        return ProjectNameFault::StagingName;
    return ProjectNameFault::None;
}

bool IsDeletableProject(const IO::Location& importFolder, const GS::UniString& name) {
    // A separator or ".." could lead the location out of the import folder, so the name is tested
    // before it is appended.
    if (!IsPlainName(name.Units()))
        return false;
    IO::Location location = importFolder;
    if (location.AppendToLocal(IO::Name(name)) != NoError)
        return false;
    if (IO::fileSystem.IsLink(location) || !IO::fileSystem.IsFolder(location))
        return false;
    IO::Location package = location;
    if (package.AppendToLocal(IO::Name(GS::UniString("3D-modell"))) == NoError &&
        !IO::fileSystem.IsLink(package) && IO::fileSystem.IsFolder(package))
        return true;
    // Not a package: only an empty folder may go.
    bool holdsAnything = false;
    const IO::Folder folder(location);
    const auto anyEntry = [](const IO::Folder&, const IO::Name&, bool, void* found) {
        *static_cast<bool*>(found) = true;
        // One entry settles the question, so there is no need to go on.
        return false;
    };
    // A folder that cannot be listed is not known to be empty and is kept.
    return folder.Enumerate(anyEntry, &holdsAnything) == NoError && !holdsAnything;
}
