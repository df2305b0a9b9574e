#include "import/ProjectName.hpp"

#include "IO/Folder.hpp"
#include "import/UnpackArchive.hpp"

#include <string>
#include <string_view>

namespace {

bool IsPlainName(const std::u16string& u) {
    if (u.empty() || u == u"." || u == u"..")
        return false;
    for (char16_t c : u)
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    return true;
}

bool IsReservedDeviceName(const std::u16string& u) {
    // The part before the first "." counts: "CON.txt" is the device as well.
    std::u16string stem = u.substr(0, u.find(u'.'));
    while (!stem.empty() && stem.back() == u' ')
        stem.pop_back();
    std::u16string upper = GS::UniString::FromUtf16(stem).ToUpperCaseCopy().Units();
    for (const char16_t* device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (upper == device)
            return true;
    if (upper.size() == 4 && (upper.rfind(u"COM", 0) == 0 || upper.rfind(u"LPT", 0) == 0)) {
        const char16_t d = upper[3];
        // The superscript digits count as well.
        return (d >= u'1' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3';
    }
    return false;
}

} // namespace

GS::UniString ProjectNameOfArchive(const GS::UniString& archiveName) {
    const USize dot = archiveName.FindLast(u'.');
    return dot == GS::MaxUSize ? archiveName : archiveName.GetSubstring(0, dot);
}

bool IsUsableProjectName(const GS::UniString& name) {
    const std::u16string& u = name.Units();
    if (!IsPlainName(u))
        return false;
    for (char16_t c : u) {
        if (c < 0x20 || c == 0x7F)
            return false;
#if defined(_WIN32)
        if (std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos)
            return false;
#endif
    }
    if (u.back() == u'.' || u.back() == u' ')
        return false;
    if (IsReservedDeviceName(u))
        return false;
    return name != GS::UniString(kUnpackStagingName, GS::CC_UTF8);
}

bool IsDeletableProject(const IO::Location& importFolder, const GS::UniString& name) {
    if (!IsPlainName(name.Units()))
        return false;
    IO::Location location = importFolder;
    if (location.AppendToLocal(IO::Name(name)) != NoError)
        return false;
    return !IO::fileSystem.IsLink(location) && IO::fileSystem.IsFolder(location);
}
