// IO::Name and IO::Location: the host's names and locations of files and folders.
// A location holds an absolute native path (UTF-8 on this platform).
#pragma once

#include "GS/UniString.hpp"

#include <string>

namespace IO {

class PLATFORM_EXPORT Name {
public:
    Name() = default;
    Name(const GS::UniString& text) : text_(text) {}
    Name(const char* utf8) : text_(utf8) {}

    const GS::UniString& ToString() const { return text_; }
    bool IsEmpty() const { return text_.IsEmpty(); }
    // A legal single name: not empty, no separator, not "." or "..", no NUL.
    bool IsLegal() const;
    // The name without its extension (up to the last ".").
    GS::UniString GetBase() const;
    // The text after the last "."; empty when there is none.
    GS::UniString GetExtension() const;
    void DeleteExtension();
    friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_; }

private:
    GS::UniString text_;
};

class PLATFORM_EXPORT Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path) { Set(path); }

    // Makes the location from a path text; the empty text gives the empty location.
    void Set(const GS::UniString& path);
    bool IsEmpty() const { return path_.empty(); }
    GSErrCode DeleteLastLocalName();
    GSErrCode AppendToLocal(const Name& name);
    GSErrCode GetLastLocalName(Name* name) const;
    // The absolute native path.
    GS::UniString ToDisplayText() const;
    bool IsLegalInNativeFileSystem() const;
    // The native path as bytes (UTF-8), for the platform layer itself.
    const std::string& NativePath() const { return path_; }

    friend bool operator==(const Location& a, const Location& b) { return a.path_ == b.path_; }
    friend bool operator!=(const Location& a, const Location& b) { return !(a == b); }

private:
    std::string path_; // normalised: absolute, no trailing separator (but "/")
};

} // namespace IO
