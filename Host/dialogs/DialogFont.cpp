/*
 * Measures texts with FreeType and wraps them by those measurements. Open loads both faces into
 * one Faces object and hands it to the new DialogFont, which owns it from then on. Width decodes
 * the text into code points, sums advances and kerning in font units and scales once at the end.
 * WrapText measures whole candidate lines rather than adding up word widths, so the blanks and the
 * kerning around them count too.
 */
#include "DialogFont.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <sstream>

namespace HostSim {

namespace {

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::vector<char32_t> CodePoints(const std::string& utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 1;
        // The mask keeps the payload bits of the lead byte. For 0xC3 0xA9 the length is 2 and 0x7F
        // >> 2 is 0x1F, which leaves 3; the next byte adds 0x29, giving 3 * 64 + 41 = 0xE9.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        int k = 1;
        for (; k < length && i + k < utf8.size() && (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
             ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        if (k < length) { // cut short: the lead byte alone
            cp = lead;
            k = 1;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(k);
    }
    return out;
}

// The length in bytes of the UTF-8 sequence that starts with this byte.
std::size_t SequenceLength(unsigned char lead) {
    // Judged by the lead byte alone; a stray continuation byte counts as one, so a caller still
    // moves forward.
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

} // namespace

// Owns the FreeType handles. The faces go before the library they belong to, because
// FT_Done_FreeType would destroy them itself and leave the pointers dangling. The null checks
// serve an Open that stopped halfway.
struct DialogFont::Faces {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    ~Faces() {
        if (regular != nullptr)
            FT_Done_Face(regular);
        if (bold != nullptr)
            FT_Done_Face(bold);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

DialogFont::DialogFont(std::unique_ptr<Faces> faces) : faces_(std::move(faces)) {}
DialogFont::~DialogFont() = default;

std::unique_ptr<DialogFont> DialogFont::Open(std::string* error) {
    auto faces = std::make_unique<Faces>();
    if (FT_Init_FreeType(&faces->library) != 0) {
        *error = "FreeType cannot start";
        return nullptr;
    }
    for (auto [path, face] : {std::pair{TIBROVA_PICTURE_FONT_REGULAR, &faces->regular},
                              std::pair{TIBROVA_PICTURE_FONT_BOLD, &faces->bold}}) {
        // On the early return, the Faces destructor releases whatever was loaded so far.
        if (FT_New_Face(faces->library, path, 0, face) != 0) {
            *error = std::string("cannot read the picture font ") + path;
            return nullptr;
        }
    }
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<DialogFont>(new DialogFont(std::move(faces)));
}

double DialogFont::Width(const std::string& utf8, double size, Weight weight) const {
    FT_Face face = weight == Weight::Bold ? faces_->bold : faces_->regular;
    const bool kerning = FT_HAS_KERNING(face);
    double units = 0; // font units
    FT_UInt previous = 0;
    for (char32_t cp : CodePoints(utf8)) {
        // A character that the font lacks gives glyph 0: its advance still counts, but no kerning
        // is looked up between it and the glyph after it.
        const FT_UInt glyph = FT_Get_Char_Index(face, cp);
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
            units += static_cast<double>(advance);
        if (kerning && previous != 0) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_UNSCALED, &k) == 0)
                units += static_cast<double>(k.x);
        }
        previous = glyph;
    }
    // At size 11 and 2048 units per em, 1000 units come to about 5.37 pixels.
    return units * size / face->units_per_EM;
}

// Reading by words turns any run of blanks or line breaks into a single blank, so line breaks in
// the text are not kept.
WrappedText WrapText(const DialogFont& font, const std::string& text, double width, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    auto fits = [&](const std::string& s) { return font.Width(s) <= width; };
    while (words >> word) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line.clear();
        // A word wider than a whole line goes on in pieces that each fill one.
        std::size_t from = 0;
        // Each piece takes at least one character even if that alone is too wide, so the loop
        // moves on. The width must not be negative, since an empty rest has to fit.
        while (!fits(word.substr(from))) {
            std::size_t end = from + SequenceLength(static_cast<unsigned char>(word[from]));
            while (end < word.size()) {
                const std::size_t next = end + SequenceLength(static_cast<unsigned char>(word[end]));
                if (!fits(word.substr(from, next - from)))
                    break;
                end = next;
            }
            lines.push_back(word.substr(from, end - from));
            from = end;
        }
        // The rest starts the next line, so following words can still join it.
        line = word.substr(from);
    }
    if (!line.empty())
        lines.push_back(line);
    WrappedText out;
    // The whole text is wrapped before it is cut: three lines with a maxLines of 2 keep the first
    // two and set cut.
    out.cut = lines.size() > maxLines;
    if (out.cut)
        lines.resize(maxLines);
    out.lines = std::move(lines);
    return out;
}

} // namespace HostSim
