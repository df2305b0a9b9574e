/*
 * Keeps a location as path text and edits it by string operations. Set brings the text to one
 * normal form without following links, and the other methods rely on that form to find the last
 * name by its slash. The editing methods return their error codes before changing the path.
 */
#include "IO/Location.hpp"
#include "IO/Codes.hpp"
#include "PlatformControl/Control.hpp"

#include <filesystem>

namespace fs = std::filesystem;

namespace IO {

void Location::Set(const GS::UniString& path) {
    std::string text = path.ToUtf8();
    if (text.empty()) {
        path_.clear();
        return;
    }
    std::error_code ec;
    fs::path p(text);
    if (!p.is_absolute()) {
        fs::path abs = fs::absolute(p, ec);
        if (!ec)
            p = abs;
    }
    std::string normal = p.lexically_normal().string();
    // Normalising keeps a trailing slash, which would leave the last name empty: "/a/b/../c/"
    // becomes "/a/c/", then "/a/c". The size test spares the root.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    path_ = normal;
}

GSErrCode Location::DeleteLastLocalName() {
    if (auto f = PlatformControl::CheckFault("Location::DeleteLastLocalName", path_))
        return f->code;
    if (path_.empty())
        return LocationIsEmpty;
    const auto slash = path_.rfind('/');
    if (path_ == "/" || slash == std::string::npos)
        return NoLocalName;
    // "/a/b" becomes "/a", but "/a" becomes "/", because an empty path_ means the empty location.
    path_ = slash == 0 ? std::string("/") : path_.substr(0, slash);
    return NoError;
}

GSErrCode Location::AppendToLocal(const Name& name) {
    if (auto f = PlatformControl::CheckFault("Location::AppendToLocal", path_))
        return f->code;
    if (path_.empty())
        return LocationIsEmpty;
    // A legal name has no separator and is not "..", so the joined path stays normal.
    if (!name.IsLegal())
        return IllegalName;
    if (path_.back() != '/')
        path_ += '/';
    path_ += name.ToString().ToUtf8();
    return NoError;
}

GSErrCode Location::GetLastLocalName(Name* name) const {
    if (path_.empty())
        return LocationIsEmpty;
    const auto slash = path_.rfind('/');
    if (path_ == "/" || slash == std::string::npos)
        return NoLocalName;
    *name = Name(GS::UniString::FromUtf8(path_.substr(slash + 1)));
    return NoError;
}

GS::UniString Location::ToDisplayText() const {
    return GS::UniString::FromUtf8(path_);
}

bool Location::IsLegalInNativeFileSystem() const {
    return !path_.empty() && path_.find('\0') == std::string::npos && path_[0] == '/';
}

} // namespace IO
