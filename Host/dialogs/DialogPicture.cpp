/*
 * Turns the present state of an open dialog into SVG text and writes it to a file.
 * DialogPictureSvg draws the window frame, then passes each visible item to Item, and puts the
 * help tip last so that it lies on top. Item chooses the shapes by item kind and uses Icon for
 * resource icons and Wrap for static text. Everything is appended to one stream, so what is
 * written later covers what came before. The dialog is only read; the manager is needed for the
 * attribute lists behind pop-ups.
 */
#include "DialogPicture.hpp"

#include "DialogManager.hpp"

#include <fstream>
#include <sstream>

namespace HostSim {

namespace {

// Item positions count from the client area, so this is added to each y before drawing.
constexpr int kTitleHeight = 24;   // the window's title bar above the dialog's client area
constexpr double kCharWidth = 5.6; // average advance of the 11 px sans-serif text, for wrapping
constexpr int kLineHeight = 12;
constexpr int kListRowHeight = 22; // a list row holds a 20 x 20 icon

// Makes text fit for element content. Single quotes pass unchanged, so the result does not suit
// the single-quoted attributes written here.
std::string Esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
        case '&':
            o += "&amp;";
            break;
        case '<':
            o += "&lt;";
            break;
        case '>':
            o += "&gt;";
            break;
        case '"':
            o += "&quot;";
            break;
        default:
            o.push_back(c);
        }
    }
    return o;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once. Wrapping and tip width would come out wrong for accented text if bytes were counted.
std::size_t Utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Greedy word wrap into lines of at most `width` pixels.
std::vector<std::string> Wrap(const std::string& text, int width) {
    // A width of 100 gives 100 / 5.6, cut to 17 characters. The lower bound keeps a very narrow
    // item at one character per line.
    const auto perLine = static_cast<std::size_t>(std::max(1.0, width / kCharWidth));
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        // The 1 is the blank that would join the word. A word longer than the limit is not split
        // but gets a line of its own. Line breaks in the text count as blanks, and empty text
        // gives no lines.
        if (!line.empty() && Utf8Length(line) + 1 + Utf8Length(word) > perLine) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Draws the icon as a nested SVG whose viewBox scales it to w by h. Id 0 or an icon that cannot be
// loaded leaves a dashed red frame instead, so the picture is still completed.
void Icon(std::ostringstream& o, const OpenDialog& d, Int16 id, int x, int y, int w, int h) {
    IconDef icon;
    std::string error;
    if (id == 0 || !LoadIconDef(d.module, id, &icon, &error)) {
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' fill='none' stroke='#c00' stroke-dasharray='2,2'/>\n";
        return;
    }
    o << "<svg x='" << x << "' y='" << y << "' width='" << w << "' height='" << h << "' viewBox='0 0 "
      << icon.width << " " << icon.height << "'>\n";
    for (const auto& l : icon.svg)
        o << l << "\n";
    o << "</svg>\n";
}

void Item(std::ostringstream& o, const OpenDialog& d, const ItemState& s, DialogManager& manager) {
    const auto& r = s.def;
    const int x = r.x, y = r.y + kTitleHeight, w = r.width, h = r.height;
    // The group fades a disabled item as a whole. It is closed after the switch, so a case must
    // leave by break, not by return.
    o << "<g id='item-" << r.id << "'" << (s.enabled ? "" : " opacity='0.4'") << ">\n";
    // SVG places text by its baseline, which is why callers add about 4 to the middle of a box to
    // centre the 11 px text.
    auto text = [&](int tx, int ty, const std::string& t, const char* anchor = "start") {
        o << "<text x='" << tx << "' y='" << ty << "' text-anchor='" << anchor << "'>" << Esc(t)
          << "</text>\n";
    };
    switch (r.kind) {
    case ItemKind::Button:
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' rx='4' fill='#f4f4f4' stroke='#777'/>\n";
        text(x + w / 2, y + h / 2 + 4, s.text, "middle");
        break;
    case ItemKind::Text: {
        // As many lines as the item is high; the rest is cut, as the dialog shows it.
        auto lines = Wrap(s.text, w);
        // The last line may lack up to 2 px: a height of 22 gives 24 / 12 = 2 lines, while 21
        // gives 1. At least one line is kept however low the item is.
        const auto room = static_cast<std::size_t>(std::max(1, (h + 2) / kLineHeight));
        if (lines.size() > room)
            lines.resize(room);
        // Wrapping relies on an average character width, so a line can turn out wider than the
        // item; the clip cuts it. The item number keeps the clip's id unique within the picture.
        o << "<clipPath id='clip-" << r.id << "'><rect x='" << x << "' y='" << y << "' width='" << w
          << "' height='" << h << "'/></clipPath>\n<g clip-path='url(#clip-" << r.id << ")'>\n";
        int line = 0;
        for (const auto& l : lines)
            text(x, y + 10 + kLineHeight * line++, l);
        o << "</g>\n";
        break;
    }
    case ItemKind::Checkbox:
        // The box is at most 14 px a side, however large the item, which leaves room for the label
        // 18 px from the left.
        o << "<rect x='" << x << "' y='" << y << "' width='" << std::min(w, 14) << "' height='"
          << std::min(h, 14) << "' fill='white' stroke='#555'/>\n";
        if (s.value != 0)
            o << "<path d='M" << x + 3 << " " << y + 7
              << " l3 4 l6 -8' fill='none' stroke='#000' stroke-width='2'/>\n";
        if (!s.text.empty())
            text(x + 18, y + 11, s.text);
        break;
    case ItemKind::Separator:
        // A separator of height 0 still shows as a line one pixel high.
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << std::max(h, 1)
          << "' fill='#999'/>\n";
        break;
    case ItemKind::IntEdit:
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' fill='white' stroke='#555'/>\n";
        text(x + w - 3, y + h / 2 + 4, std::to_string(s.value), "end");
        break;
    case ItemKind::TextEdit: {
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' fill='white' stroke='#555'/>\n";
        o << "<clipPath id='clip-" << r.id << "'><rect x='" << x << "' y='" << y << "' width='" << w
          << "' height='" << h << "'/></clipPath>\n";
        o << "<text x='" << x + 3 << "' y='" << y + h / 2 + 4 << "' clip-path='url(#clip-" << r.id << ")'>"
          << Esc(s.text) << "</text>\n";
        break;
    }
    case ItemKind::Icon:
        Icon(o, d, s.image, x, y, w, h);
        break;
    case ItemKind::ListBox: {
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' fill='white' stroke='#555'/>\n";
        o << "<clipPath id='clip-" << r.id << "'><rect x='" << x + 1 << "' y='" << y + 1 << "' width='"
          << w - 2 << "' height='" << h - 2 << "'/></clipPath>\n<g clip-path='url(#clip-" << r.id << ")'>\n";
        for (std::size_t row = 0; row < s.rows.size(); ++row) {
            const ListRow& lr = s.rows[row];
            // Rows are stacked from the top without scrolling: the third row starts at y + 1 + 44.
            // Rows below the list's edge are still written, but the clip hides them.
            const int ry = y + 1 + static_cast<int>(row) * kListRowHeight;
            // The highlight comes before the fields so that it lies behind their icons and texts.
            if (lr.selected)
                o << "<rect x='" << x + 1 << "' y='" << ry << "' width='" << w - 2 << "' height='"
                  << kListRowHeight << "' fill='#cfe0f5'/>\n";
            // The tab fields decide what is drawn: a text or icon stored under a number that has
            // no field does not appear. Field bounds are offsets from the list's left edge, and
            // the width is kept at 1 or more.
            for (const auto& [f, field] : s.fields) {
                const int fx = x + field.begin, fw = std::max(1, field.end - field.begin);
                const auto icon = lr.icons.find(f);
                if (icon != lr.icons.end()) {
                    // Icons are square, at most 20 px and never wider than the field. With any
                    // justification other than 0 they are centred: a 40 px field puts a 20 px icon
                    // 10 px in.
                    const int size = std::min(fw, kListRowHeight - 2);
                    const int ix = field.justification == 0 ? fx : fx + (fw - size) / 2;
                    Icon(o, d, icon->second, ix, ry + (kListRowHeight - size) / 2, size, size);
                }
                const auto t = lr.texts.find(f);
                if (t != lr.texts.end()) {
                    // Each cell has its own clip so that long text does not run into the next
                    // field. Row and field join the item number in the id, as in clip-5-2-1, which
                    // keeps it apart from the list's own clip-5.
                    o << "<clipPath id='clip-" << r.id << "-" << row + 1 << "-" << f << "'><rect x='" << fx
                      << "' y='" << ry << "' width='" << fw << "' height='" << kListRowHeight
                      << "'/></clipPath>\n";
                    o << "<text x='" << fx + 3 << "' y='" << ry + kListRowHeight / 2 + 4
                      << "' clip-path='url(#clip-" << r.id << "-" << row + 1 << "-" << f << ")'>"
                      << Esc(t->second) << "</text>\n";
                }
            }
            o << "<path d='M" << x + 1 << " " << ry + kListRowHeight << "h" << w - 2
              << "' stroke='#e4e4e4'/>\n";
        }
        o << "</g>\n";
        break;
    }
    case ItemKind::UserControl: {
        // A negative kind means the control was not prepared as a pop-up, so only a dashed
        // placeholder is drawn.
        if (s.popupKind < 0) {
            o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
              << "' fill='#eee' stroke='#999' stroke-dasharray='3,2'/>\n";
            break;
        }
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' rx='2' fill='#fafafa' stroke='#555'/>\n";
        // The bare value stays as the label when no attribute has that index. An attribute with a
        // colour shows a swatch and its index; one without shows its name.
        std::string label = std::to_string(s.value), colour;
        for (const auto& a : manager.PopupList(s.popupKind))
            if (a.index == s.value)
                colour = a.colour, label = a.colour.empty() ? a.name : std::to_string(a.index);
        int tx = x + 3;
        if (!colour.empty()) {
            // The swatch leaves 4 px above and below but is at least 4 px high. The label then
            // moves 10 px right to clear it.
            o << "<rect x='" << x + 3 << "' y='" << y + 4 << "' width='8' height='" << std::max(h - 8, 4)
              << "' fill='" << colour << "' stroke='#333' stroke-width='0.5'/>\n";
            tx += 10;
        }
        // The label is cut 10 px before the right edge to keep the arrow free.
        o << "<clipPath id='clip-" << r.id << "'><rect x='" << x << "' y='" << y << "' width='" << w - 10
          << "' height='" << h << "'/></clipPath>\n";
        o << "<text x='" << tx << "' y='" << y + h / 2 + 4 << "' clip-path='url(#clip-" << r.id << ")'>"
          << Esc(label) << "</text>\n";
        o << "<path d='M" << x + w - 9 << " " << y + h / 2 - 2 << " l3 4 l3 -4z' fill='#333'/>\n";
        break;
    }
    }
    o << "</g>\n";
}

} // namespace

std::string DialogPictureSvg(const OpenDialog& d, DialogManager& manager) {
    std::ostringstream o;
    const int W = d.def.width, H = d.def.height + kTitleHeight;
    o << "<?xml version='1.0' encoding='UTF-8'?>\n"
      << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' viewBox='0 0 " << W
      << " " << H << "' font-family='Arial, Liberation Sans, sans-serif' font-size='11'>\n"
      << "<rect width='" << W << "' height='" << H << "' fill='#e8e8e8' stroke='#444'/>\n"
      << "<rect width='" << W << "' height='" << kTitleHeight << "' fill='#3c5a78'/>\n"
      << "<text x='8' y='16' fill='white' font-size='12' font-weight='bold'>" << Esc(d.def.title)
      << "</text>\n";
    // The map runs in item number order, so where items overlap, the higher number is drawn over
    // the lower.
    for (const auto& [id, s] : d.items)
        if (s.visible)
            Item(o, d, s, manager);
    // The help tip of the item under the pointer, just below it, kept inside the window.
    const auto tip = d.def.tips.find(d.tipItem);
    const auto tipped = d.items.find(d.tipItem);
    if (tip != d.def.tips.end() && tipped != d.items.end()) {
        const auto& r = tipped->second.def;
        // The width is estimated from the average character: 20 characters give 112 + 10 = 122 px.
        const int tw = static_cast<int>(static_cast<double>(Utf8Length(tip->second)) * kCharWidth) + 10;
        // Centres the tip under its item, then moves it inside the side edges. In a window 200
        // wide, a 122 px tip for an item at x 150, width 40, would start at 109 and is moved to
        // 76. The left limit is applied last, so a tip wider than the window still shows its
        // beginning.
        const int tx = std::max(2, std::min(r.x + r.width / 2 - tw / 2, W - tw - 2));
        const int ty = r.y + kTitleHeight + r.height + 4;
        o << "<g id='tip-" << r.id << "'><rect x='" << tx << "' y='" << ty << "' width='" << tw
          << "' height='17' fill='#ffffe1' stroke='#666'/>\n<text x='" << tx + 5 << "' y='" << ty + 12 << "'>"
          << Esc(tip->second) << "</text></g>\n";
    }
    o << "</svg>\n";
    return o.str();
}

bool WriteDialogPicture(const OpenDialog& d, DialogManager& manager, const std::string& path,
                        std::string* error) {
    // Replaces an existing file of that name, and binary mode keeps the line ends as written. The
    // stream does not create folders, so the picture folder must exist beforehand.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    out << DialogPictureSvg(d, manager);
    return static_cast<bool>(out);
}

} // namespace HostSim
