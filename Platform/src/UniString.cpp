/*
 * Implements a string held as UTF-16 units in units_, together with the conversions from and to
 * UTF-8. Byte input goes through Utf8ToUtf16 and byte output through Utf16ToUtf8; neither fails on
 * malformed text, they put U+FFFD in its place. Lengths, positions and substrings count UTF-16
 * units, so a character above U+FFFF takes two. The searches report a miss as MaxUSize.
 */
#include "GS/UniString.hpp"

#include <algorithm>

namespace GS {

namespace {

// Appends code point cp as UTF-16.
void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left after the subtraction are shared by two surrogates: U+1F600 leaves
        // 0xF600, which gives 0xD83D and 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

bool IsAsciiSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

// Invalid or cut sequences become U+FFFD, so any byte string converts.
std::u16string Utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0;
        // The high bits of the lead byte give the sequence length and its low bits start the code
        // point. E2 82 AC starts with 2, becomes 0x82 after the second byte and 0x20AC after the
        // third.
        if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
        } else {
            // A continuation byte with no lead, or a byte from 0xF8 up, cannot start a sequence.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Fewer bytes remain than the lead byte calls for. This check keeps the loop below from
        // reading past the end; one U+FFFD stands for the rest.
        if (i + static_cast<std::size_t>(len) > n) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // A code point written with more bytes than it needs is refused, such as C0 80 for zero.
        const bool overlong =
            (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
        if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after it are decoded afresh: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // A high surrogate followed by a low one joins into one code point, and the extra ++i
        // consumes the second unit. A surrogate without its partner becomes U+FFFD, as UTF-8
        // cannot carry it.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// The character code is ignored: the bytes are read as UTF-8 whatever the caller passes. Null
// gives an empty string.
UniString::UniString(const char* text, GSCharCode) {
    if (text != nullptr)
        units_ = Utf8ToUtf16(text);
}

// With an explicit count, the text needs no terminator and may contain zero bytes.
UniString::UniString(const char* text, USize byteCount, GSCharCode) {
    if (text != nullptr)
        units_ = Utf8ToUtf16(std::string_view(text, byteCount));
}

UniString::UniString(const char16_t* units) {
    if (units != nullptr)
        units_ = units;
}

UniString::UniString(const char16_t* units, USize count) {
    if (units != nullptr)
        units_.assign(units, count);
}

UniString UniString::FromUtf8(std::string_view bytes) {
    UniString s;
    s.units_ = Utf8ToUtf16(bytes);
    return s;
}

UniString UniString::FromUtf16(std::u16string units) {
    UniString s;
    s.units_ = std::move(units);
    return s;
}

CStr UniString::ToCStr() const {
    return CStr(Utf16ToUtf8(units_));
}
// The character code has no effect here either; the result is UTF-8.
CStr UniString::ToCStr(GSCharCode) const {
    return CStr(Utf16ToUtf8(units_));
}
std::string UniString::ToUtf8() const {
    return Utf16ToUtf8(units_);
}

// Covers ASCII and Latin-1 letters only; other units come back unchanged. 0xE9 becomes 0xC9, while
// 0xF7 is left out because it is the division sign. The capital of 0xFF lies outside Latin-1, at
// 0x178. One unit maps to one unit, so the length never changes.
static char16_t UpperUnit(char16_t c) {
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    return c;
}

bool UniString::IsEqual(const UniString& other, CaseSensitivity cs) const {
    if (cs == CaseSensitive)
        return units_ == other.units_;
    // Case folding keeps the length, so strings of different sizes cannot match, and the loop may
    // index both with i.
    if (units_.size() != other.units_.size())
        return false;
    for (std::size_t i = 0; i < units_.size(); ++i)
        if (UpperUnit(units_[i]) != UpperUnit(other.units_[i]))
            return false;
    return true;
}

// Strips only the six ASCII blanks, so a no-break space stays.
void UniString::Trim() {
    std::size_t b = 0, e = units_.size();
    while (b < e && IsAsciiSpace(units_[b]))
        ++b;
    while (e > b && IsAsciiSpace(units_[e - 1]))
        --e;
    units_ = units_.substr(b, e - b);
}

void UniString::Trim(char16_t ch) {
    std::size_t b = 0, e = units_.size();
    while (b < e && units_[b] == ch)
        ++b;
    while (e > b && units_[e - 1] == ch)
        --e;
    units_ = units_.substr(b, e - b);
}

void UniString::ToUpperCase() {
    for (auto& c : units_)
        c = UpperUnit(c);
}

UniString UniString::ToUpperCaseCopy() const {
    UniString s = *this;
    s.ToUpperCase();
    return s;
}

USize UniString::FindFirst(const UniString& what, USize from) const {
    // A start equal to the length is still allowed; there, only an empty search text is found.
    if (from > units_.size())
        return MaxUSize;
    const auto pos = units_.find(what.units_, from);
    return pos == std::u16string::npos ? MaxUSize : static_cast<USize>(pos);
}

USize UniString::FindFirst(char16_t ch, USize from) const {
    if (from > units_.size())
        return MaxUSize;
    const auto pos = units_.find(ch, from);
    return pos == std::u16string::npos ? MaxUSize : static_cast<USize>(pos);
}

USize UniString::FindLast(char16_t ch) const {
    const auto pos = units_.rfind(ch);
    return pos == std::u16string::npos ? MaxUSize : static_cast<USize>(pos);
}

UniString UniString::GetSubstring(USize start, USize length) const {
    // substr throws when the start lies beyond the end, so that case returns an empty string
    // instead. A length that is too large is cut at the end of the text.
    if (start >= units_.size())
        return UniString();
    UniString s;
    s.units_ = units_.substr(start, length);
    return s;
}

bool UniString::BeginsWith(const UniString& prefix) const {
    // The size test has to come first, since std::equal reads as many units from units_ as the
    // prefix has.
    return units_.size() >= prefix.units_.size() &&
           std::equal(prefix.units_.begin(), prefix.units_.end(), units_.begin());
}

bool UniString::EndsWith(const UniString& suffix) const {
    // Reverse iterators compare from the last unit backwards, so no offset is needed. An empty
    // suffix matches.
    return units_.size() >= suffix.units_.size() &&
           std::equal(suffix.units_.rbegin(), suffix.units_.rend(), units_.rbegin());
}

UniString& UniString::Append(const UniString& other) {
    units_ += other.units_;
    return *this;
}

} // namespace GS
