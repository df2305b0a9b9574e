// GS::UniString: the host's Unicode string. Holds UTF-16 code units.
// The host's default 8-bit character code is UTF-8 on this platform.
#pragma once

#include "GS/Types.hpp"

#include <string>
#include <string_view>

namespace GS {

enum GSCharCode { CC_Default = 0, CC_UTF8 = 1, CC_Legacy = 2 };
enum CaseSensitivity { CaseSensitive = 0, CaseInsensitive = 1 };

constexpr USize MaxUSize = 0xFFFFFFFFu;

// 8-bit text produced by UniString::ToCStr; lives as long as the object.
class PLATFORM_EXPORT CStr {
public:
    explicit CStr(std::string text) : text_(std::move(text)) {}
    const char* Get() const { return text_.c_str(); }
    operator const char*() const { return text_.c_str(); }
    USize GetLength() const { return static_cast<USize>(text_.size()); }

private:
    std::string text_;
};

class PLATFORM_EXPORT UniString {
public:
    UniString() = default;
    UniString(const char* text, GSCharCode code = CC_Default);
    UniString(const char* text, USize byteCount, GSCharCode code);
    UniString(const char16_t* units);
    UniString(const char16_t* units, USize count);
    static UniString FromUtf8(std::string_view bytes);
    static UniString FromUtf16(std::u16string units);

    USize GetLength() const { return static_cast<USize>(units_.size()); }
    bool IsEmpty() const { return units_.empty(); }
    void Clear() { units_.clear(); }

    // The whole string in the host's default 8-bit code (UTF-8).
    CStr ToCStr() const;
    CStr ToCStr(GSCharCode code) const;
    std::string ToUtf8() const;
    const char16_t* ToUStr() const { return units_.c_str(); }
    const std::u16string& Units() const { return units_; }

    bool IsEqual(const UniString& other, CaseSensitivity cs = CaseSensitive) const;
    void Trim();            // ASCII white space at both ends
    void Trim(char16_t ch); // the given character at both ends
    void ToUpperCase();     // ASCII and Latin-1 letters
    UniString ToUpperCaseCopy() const;
    // Position of the first occurrence at or after from; MaxUSize when there is none.
    USize FindFirst(const UniString& what, USize from = 0) const;
    USize FindFirst(char16_t ch, USize from = 0) const;
    USize FindLast(char16_t ch) const;
    UniString GetSubstring(USize start, USize length) const;
    bool BeginsWith(const UniString& prefix) const;
    bool EndsWith(const UniString& suffix) const;

    UniString& Append(const UniString& other);
    UniString& operator+=(const UniString& other) { return Append(other); }
    UniString& operator+=(const char* utf8) { return Append(UniString(utf8)); }
    char16_t operator[](USize index) const { return units_[index]; }

    friend UniString operator+(UniString a, const UniString& b) { return a.Append(b); }
    friend bool operator==(const UniString& a, const UniString& b) { return a.units_ == b.units_; }
    friend bool operator!=(const UniString& a, const UniString& b) { return a.units_ != b.units_; }
    // Ordinal order of the UTF-16 code units.
    friend bool operator<(const UniString& a, const UniString& b) { return a.units_ < b.units_; }

private:
    std::u16string units_;
};

// Conversions used by the string and by the platform layer.
PLATFORM_EXPORT std::u16string Utf8ToUtf16(std::string_view bytes);
PLATFORM_EXPORT std::string Utf16ToUtf8(std::u16string_view units);

} // namespace GS
