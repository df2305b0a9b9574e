// The font that the dialog pictures name and draw with: the widths of texts set in it, measured
// with FreeType from the font's own files, and the word wrap of static texts by those widths.
// One DialogFont serves any number of pictures; pictures and item layouts measure only here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace HostSim {

// The family the pictures name: the metrics of the host's dialog font, in a Debian font.
inline constexpr const char kPictureFontFamily[] = "Liberation Sans";
inline constexpr double kPictureFontSize = 11;  // px, item texts
inline constexpr double kPictureTitleSize = 12; // px, the bold title

class DialogFont {
public:
    enum class Weight { Regular, Bold };

    // Loads the regular and the bold face; null with a message when a font cannot be read.
    static std::unique_ptr<DialogFont> Open(std::string* error);
    ~DialogFont();
    DialogFont(const DialogFont&) = delete;
    DialogFont& operator=(const DialogFont&) = delete;

    // The advance width in pixels of a UTF-8 text set at `size` pixels: the unhinted advances
    // of its glyphs, as the picture's renderer places them.
    double Width(const std::string& utf8, double size = kPictureFontSize,
                 Weight weight = Weight::Regular) const;

private:
    struct Faces;
    explicit DialogFont(std::unique_ptr<Faces> faces);
    std::unique_ptr<Faces> faces_;
};

// A static text laid out in its item: the lines that fit, and whether more did not.
struct WrappedText {
    std::vector<std::string> lines;
    bool cut = false;
};

// Greedy word wrap into lines of at most `width` pixels (a word wider than a whole line is
// broken between characters), keeping as many lines as `maxLines`.
WrappedText WrapText(const DialogFont& font, const std::string& text, double width, std::size_t maxLines);

} // namespace HostSim
