// IO::Name: a name of a file or folder, legal when it is one component of a path.
#include "IO/Location.hpp"

namespace IO {

bool Name::IsLegal() const {
    const auto& u = text_.Units();
    if (u.empty() || u == u"." || u == u"..")
        return false;
    for (char16_t c : u)
        if (c == u'/' || c == u'\\' || c == 0)
            return false;
    return true;
}

GS::UniString Name::GetBase() const {
    const USize dot = text_.FindLast(u'.');
    if (dot == GS::MaxUSize || dot == 0)
        return text_;
    return text_.GetSubstring(0, dot);
}

GS::UniString Name::GetExtension() const {
    const USize dot = text_.FindLast(u'.');
    if (dot == GS::MaxUSize || dot == 0)
        return GS::UniString();
    return text_.GetSubstring(dot + 1, text_.GetLength() - dot - 1);
}

void Name::DeleteExtension() {
    text_ = GetBase();
}

} // namespace IO
