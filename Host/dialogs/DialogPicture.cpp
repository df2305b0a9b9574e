/*
 * Turns the state of an open dialog into an SVG picture, as a string or written to a path. Each
 * visible item is first laid out with the font, then drawn by the function its kind has in a
 * table, and finally marked in red when its text does not fit. All drawing appends to one stream,
 * so the order of calls is the stacking order: window, items, then the help tip on top. Item
 * positions are relative to the client area and are moved down by the title bar's height once,
 * before the drawing functions see them.
 */
#include "DialogPicture.hpp"

#include "DialogManager.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace HostSim {

namespace {

constexpr int kTitleHeight = 24;    // the window's title bar above the dialog's client area
constexpr int kLineHeight = 12;     // of the 11 px text
constexpr int kTitleX = 8;          // where the title begins in its bar
constexpr int kButtonPadding = 4;   // room a button keeps free at each side of its label
constexpr int kCheckboxLabelX = 18; // a checkbox's label begins after its box
constexpr int kListRowHeight = 22;  // a list row holds a 20 x 20 icon

// Makes text fit for SVG element content. It works in one pass over the input, so the '&' of an
// entity it has just added is not escaped again: "a<b" becomes "a&lt;b".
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

// An id of 0 or an icon that fails to load is drawn as a dashed red frame, so one bad icon leaves
// the rest of the picture intact. A loaded icon keeps its own coordinates inside a nested svg,
// whose viewBox scales it to w by h. Its lines are already markup and are therefore not escaped.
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

// A clip path of the item's rectangle, for texts that may be longer than it.
void Clip(std::ostringstream& o, Int16 id, int x, int y, int w, int h) {
    o << "<clipPath id='clip-" << id << "'><rect x='" << x << "' y='" << y << "' width='" << w << "' height='"
      << h << "'/></clipPath>\n";
}

// One item being drawn: the picture so far, the item, and its rectangle in the picture.
struct ItemPicture {
    // The members are references to objects of the caller, including the local layout in Item, so
    // this record must not outlive the drawing of its item.
    std::ostringstream& o;
    const OpenDialog& d;
    const ItemState& s;
    DialogManager& manager;
    const ItemText& set;
    int x, y, w, h;
    Int16 id() const { return s.def.id; }
    // In SVG ty is the baseline of the text, not its top, which is why callers add 4 to the middle
    // of a box to centre a line.
    void Text(int tx, int ty, const std::string& t, const char* anchor = "start") const {
        o << "<text x='" << tx << "' y='" << ty << "' text-anchor='" << anchor << "'>" << Esc(t)
          << "</text>\n";
    }
    // Draws into the clip of the item's rectangle.
    void BeginClip() const {
        Clip(o, id(), x, y, w, h);
        o << "<g clip-path='url(#clip-" << id() << ")'>\n";
    }
};

void DrawButton(const ItemPicture& p) {
    p.o << "<rect x='" << p.x << "' y='" << p.y << "' width='" << p.w << "' height='" << p.h
        << "' rx='4' fill='#f4f4f4' stroke='#777'/>\n";
    p.BeginClip();
    p.Text(p.x + p.w / 2, p.y + p.h / 2 + 4, p.s.text, "middle");
    p.o << "</g>\n";
}

// As many lines as the item is high; the rest is cut, as the dialog shows it.
void DrawText(const ItemPicture& p) {
    p.BeginClip();
    int line = 0;
    // Baselines lie at 10, 22, 34 and so on below the item's top. The lines were already wrapped
    // and limited to the item's height by LayOutItemText; the clip only trims what still sticks
    // out.
    for (const auto& l : p.set.lines)
        p.Text(p.x, p.y + 10 + kLineHeight * line++, l);
    p.o << "</g>\n";
}

void DrawCheckbox(const ItemPicture& p) {
    const int x = p.x, y = p.y;
    p.o << "<rect x='" << x << "' y='" << y << "' width='" << std::min(p.w, 14) << "' height='"
        << std::min(p.h, 14) << "' fill='white' stroke='#555'/>\n";
    // The tick is a path with fixed offsets for the full 14 px box; any value other than 0 counts
    // as checked.
    if (p.s.value != 0)
        p.o << "<path d='M" << x + 3 << " " << y + 7
            << " l3 4 l6 -8' fill='none' stroke='#000' stroke-width='2'/>\n";
    if (!p.s.text.empty()) {
        p.BeginClip();
        p.Text(x + kCheckboxLabelX, y + 11, p.s.text);
        p.o << "</g>\n";
    }
}

void DrawSeparator(const ItemPicture& p) {
    p.o << "<rect x='" << p.x << "' y='" << p.y << "' width='" << p.w << "' height='" << std::max(p.h, 1)
        << "' fill='#999'/>\n";
}

void DrawIntEdit(const ItemPicture& p) {
    p.o << "<rect x='" << p.x << "' y='" << p.y << "' width='" << p.w << "' height='" << p.h
        << "' fill='white' stroke='#555'/>\n";
    // The number is taken from value, not from the item's text, and is right-aligned to end 3 px
    // before the frame.
    p.Text(p.x + p.w - 3, p.y + p.h / 2 + 4, std::to_string(p.s.value), "end");
}

void DrawTextEdit(const ItemPicture& p) {
    const int x = p.x, y = p.y, w = p.w, h = p.h;
    p.o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
        << "' fill='white' stroke='#555'/>\n";
    p.o << "<clipPath id='clip-" << p.id() << "'><rect x='" << x << "' y='" << y << "' width='" << w
        << "' height='" << h << "'/></clipPath>\n";
    p.o << "<text x='" << x + 3 << "' y='" << y + h / 2 + 4 << "' clip-path='url(#clip-" << p.id() << ")'>"
        << Esc(p.s.text) << "</text>\n";
}

void DrawIcon(const ItemPicture& p) {
    Icon(p.o, p.d, p.s.image, p.x, p.y, p.w, p.h);
}

// One row of a list box at height `ry`: its selection, and each tab field's icon and text.
void DrawListRow(const ItemPicture& p, std::size_t row, int ry) {
    std::ostringstream& o = p.o;
    const ListRow& lr = p.s.rows[row];
    if (lr.selected)
        o << "<rect x='" << p.x + 1 << "' y='" << ry << "' width='" << p.w - 2 << "' height='"
          << kListRowHeight << "' fill='#cfe0f5'/>\n";
    for (const auto& [f, field] : p.s.fields) {
        const int fx = p.x + field.begin, fw = std::max(1, field.end - field.begin);
        const auto icon = lr.icons.find(f);
        if (icon != lr.icons.end()) {
            // The icon is a square of at most 20 px, or smaller in a narrow field. In a field 30
            // wide it is 20 px, and unless the justification is 0 it starts (30 - 20) / 2 = 5 px
            // in.
            const int size = std::min(fw, kListRowHeight - 2);
            const int ix = field.justification == 0 ? fx : fx + (fw - size) / 2;
            Icon(o, p.d, icon->second, ix, ry + (kListRowHeight - size) / 2, size, size);
        }
        const auto t = lr.texts.find(f);
        if (t != lr.texts.end()) {
            // Row and field are part of the clip's id because every text cell needs its own clip,
            // and the box's clip already uses the plain item id.
            o << "<clipPath id='clip-" << p.id() << "-" << row + 1 << "-" << f << "'><rect x='" << fx
              << "' y='" << ry << "' width='" << fw << "' height='" << kListRowHeight << "'/></clipPath>\n";
            o << "<text x='" << fx + 3 << "' y='" << ry + kListRowHeight / 2 + 4 << "' clip-path='url(#clip-"
              << p.id() << "-" << row + 1 << "-" << f << ")'>" << Esc(t->second) << "</text>\n";
        }
    }
    o << "<path d='M" << p.x + 1 << " " << ry + kListRowHeight << "h" << p.w - 2 << "' stroke='#e4e4e4'/>\n";
}

void DrawListBox(const ItemPicture& p) {
    std::ostringstream& o = p.o;
    const ItemState& s = p.s;
    const int x = p.x, y = p.y, w = p.w, h = p.h;
    o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
      << "' fill='white' stroke='#555'/>\n";
    // The clip is 1 px smaller than the box on each side, so rows and scroll bar cannot paint over
    // the frame.
    o << "<clipPath id='clip-" << p.id() << "'><rect x='" << x + 1 << "' y='" << y + 1 << "' width='" << w - 2
      << "' height='" << h - 2 << "'/></clipPath>\n<g clip-path='url(#clip-" << p.id() << ")'>\n";
    // A list of more rows than it shows is drawn scrolled so that its (last) selected row is
    // the lowest one seen, with a scroll bar; otherwise from its first row.
    const std::size_t visible = static_cast<std::size_t>(std::max(1, (h - 2) / kListRowHeight));
    std::size_t first = 0;
    // With h = 112 five rows are visible. If the eighth is selected (index 7), first = 8 - 5 = 3,
    // so rows 4 to 8 show. The comparison must come before the subtraction: the values are
    // unsigned, and 1 - 5 would wrap to a huge index.
    for (std::size_t row = 0; row < s.rows.size(); ++row)
        if (s.rows[row].selected)
            first = row + 1 > visible ? row + 1 - visible : 0;
    for (std::size_t row = first; row < s.rows.size(); ++row) {
        const int ry = y + 1 + static_cast<int>(row - first) * kListRowHeight;
        if (ry >= y + h)
            break;
        DrawListRow(p, row, ry);
    }
    if (static_cast<int>(s.rows.size()) * kListRowHeight > h - 2) {
        const int track = h - 2;
        const auto rows = static_cast<double>(s.rows.size());
        // The thumb's share of the track is the visible share of the rows. For h = 112, ten rows
        // and first = 3, the track is 110, the thumb 110 * 5 / 10 = 55 and its top 110 * 3 / 10 =
        // 33. The thumb is at least 12 px high, so top is limited to keep it from running past the
        // track's end.
        const int thumb = std::max(12, static_cast<int>(track * static_cast<double>(visible) / rows));
        const int top = std::min(track - thumb, static_cast<int>(track * static_cast<double>(first) / rows));
        o << "<rect id='scroll-" << p.id() << "' x='" << x + w - 13 << "' y='" << y + 1
          << "' width='12' height='" << track << "' fill='#f0f0f0' stroke='#ccc'/>\n";
        o << "<rect x='" << x + w - 11 << "' y='" << y + 1 + top << "' width='8' height='" << thumb
          << "' rx='3' fill='#a8a8a8'/>\n";
    }
    o << "</g>\n";
}

// A user control: an attribute pop-up once 'SUCC' prepared it (its value's colour and name),
// else an empty frame.
void DrawUserControl(const ItemPicture& p) {
    std::ostringstream& o = p.o;
    const ItemState& s = p.s;
    const int x = p.x, y = p.y, w = p.w, h = p.h;
    if (s.popupKind < 0) {
        o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
          << "' fill='#eee' stroke='#999' stroke-dasharray='3,2'/>\n";
        return;
    }
    o << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h
      << "' rx='2' fill='#fafafa' stroke='#555'/>\n";
    // The label starts as the bare number, which remains when no entry of the kind has that index.
    // For value 3, an entry with a colour gives a swatch and the label "3"; an entry without one
    // gives its name.
    std::string label = std::to_string(s.value), colour;
    for (const auto& a : p.manager.PopupList(s.popupKind))
        if (a.index == s.value)
            colour = a.colour, label = a.colour.empty() ? a.name : std::to_string(a.index);
    int tx = x + 3;
    if (!colour.empty()) {
        o << "<rect x='" << x + 3 << "' y='" << y + 4 << "' width='8' height='" << std::max(h - 8, 4)
          << "' fill='" << colour << "' stroke='#333' stroke-width='0.5'/>\n";
        tx += 10;
    }
    // The text's clip stops 10 px before the right edge, which keeps a long name off the arrow.
    o << "<clipPath id='clip-" << p.id() << "'><rect x='" << x << "' y='" << y << "' width='" << w - 10
      << "' height='" << h << "'/></clipPath>\n";
    o << "<text x='" << tx << "' y='" << y + h / 2 + 4 << "' clip-path='url(#clip-" << p.id() << ")'>"
      << Esc(label) << "</text>\n";
    o << "<path d='M" << x + w - 9 << " " << y + h / 2 - 2 << " l3 4 l3 -4z' fill='#333'/>\n";
}

// How each kind of item is drawn.
struct ItemDrawing {
    ItemKind kind;
    void (*draw)(const ItemPicture& p);
};

// A new item kind needs a row here; without one Item writes only its empty group, plus the red
// mark if its text does not fit.
constexpr ItemDrawing kItemDrawings[] = {
    {ItemKind::Button, &DrawButton},
    {ItemKind::Text, &DrawText},
    {ItemKind::Checkbox, &DrawCheckbox},
    {ItemKind::Separator, &DrawSeparator},
    {ItemKind::IntEdit, &DrawIntEdit},
    {ItemKind::TextEdit, &DrawTextEdit},
    {ItemKind::Icon, &DrawIcon},
    {ItemKind::ListBox, &DrawListBox},
    {ItemKind::UserControl, &DrawUserControl},
};

void Item(std::ostringstream& o, const OpenDialog& d, const ItemState& s, DialogManager& manager,
          const DialogFont& font) {
    const auto& r = s.def;
    // The same layout supplies the lines to draw and the verdict on fit, so the picture and the
    // red mark cannot disagree.
    const ItemText set = LayOutItemText(r, s.text, font);
    const ItemPicture p{o, d, s, manager, set, r.x, r.y + kTitleHeight, r.width, r.height};
    o << "<g id='item-" << r.id << "'" << (s.enabled ? "" : " opacity='0.4'") << ">\n";
    for (const ItemDrawing& k : kItemDrawings)
        if (k.kind == r.kind)
            k.draw(p);
    // Drawn after the item and 1 px outside it, so the mark neither hides beneath the item nor
    // covers its frame.
    if (!set.fits)
        o << "<rect class='text-cut' x='" << p.x - 1 << "' y='" << p.y - 1 << "' width='" << p.w + 2
          << "' height='" << p.h + 2 << "' fill='none' stroke='#d00' stroke-dasharray='3,2'/>\n";
    o << "</g>\n";
}

} // namespace

ItemText LayOutItemText(const DialogItemDef& item, const std::string& text, const DialogFont& font) {
    ItemText out;
    switch (item.kind) {
    case ItemKind::Text: {
        // The last line needs less than a full 12 px, hence the 2 added: a height of 22 gives 24 /
        // 12 = 2 lines. Even a very low item gets room for one.
        const auto room = static_cast<std::size_t>(std::max(1, (item.height + 2) / kLineHeight));
        WrappedText wrapped = WrapText(font, text, item.width, room);
        out.lines = std::move(wrapped.lines);
        out.fits = !wrapped.cut;
        break;
    }
    case ItemKind::Button:
        out.lines = {text};
        // Padding counts on both sides: a button 80 wide has 72 px for its label.
        out.fits = font.Width(text) <= item.width - 2 * kButtonPadding;
        break;
    case ItemKind::Checkbox:
        out.lines = {text};
        // An empty label must be tested apart: a bare checkbox 14 wide leaves 14 - 18 = -4 px,
        // which even a text of width 0 would exceed.
        out.fits = text.empty() || font.Width(text) <= item.width - kCheckboxLabelX;
        break;
    default:
        out.lines = {text};
        break;
    }
    return out;
}

// Measures with the size and bold weight that DialogPictureSvg gives the title, and keeps its left
// margin on the right as well: a dialog 300 wide has 284 px. Change both functions together.
bool TitleFits(const DialogDef& dialog, const DialogFont& font) {
    return font.Width(dialog.title, kPictureTitleSize, DialogFont::Weight::Bold) <=
           dialog.width - 2 * kTitleX;
}

std::string DialogPictureSvg(const OpenDialog& d, DialogManager& manager, const DialogFont& font) {
    std::ostringstream o;
    const int W = d.def.width, H = d.def.height + kTitleHeight;
    o << "<?xml version='1.0' encoding='UTF-8'?>\n"
      << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' viewBox='0 0 " << W
      << " " << H << "' font-family='" << kPictureFontFamily << "' font-size='" << kPictureFontSize << "'>\n"
      << "<rect width='" << W << "' height='" << H << "' fill='#e8e8e8' stroke='#444'/>\n"
      << "<rect width='" << W << "' height='" << kTitleHeight << "' fill='#3c5a78'/>\n"
      << "<text x='" << kTitleX << "' y='16' fill='white' font-size='" << kPictureTitleSize
      << "' font-weight='bold'>" << Esc(d.def.title) << "</text>\n";
    // Items are drawn in ascending id, the order of the map, so where two overlap the higher id
    // lies on top.
    for (const auto& [id, s] : d.items)
        if (s.visible)
            Item(o, d, s, manager, font);
    // The help tip of the item under the pointer, just below it, kept inside the window.
    const auto tip = d.def.tips.find(d.tipItem);
    const auto tipped = d.items.find(d.tipItem);
    // Both lookups must succeed: the item needs a tip text in the definition and a state that
    // gives the position. Without a hovered item no tip is drawn.
    if (tip != d.def.tips.end() && tipped != d.items.end()) {
        const auto& r = tipped->second.def;
        const int tw = static_cast<int>(std::ceil(font.Width(tip->second))) + 10;
        // Centred under the item, then pushed inside. With W = 300, tw = 100 and an item at x =
        // 280, 20 wide, the centred start is 240 and is cut to 198. The outer max wins for a tip
        // wider than the window, so its beginning stays readable.
        const int tx = std::max(2, std::min(r.x + r.width / 2 - tw / 2, W - tw - 2));
        const int ty = r.y + kTitleHeight + r.height + 4;
        o << "<g id='tip-" << r.id << "'><rect x='" << tx << "' y='" << ty << "' width='" << tw
          << "' height='17' fill='#ffffe1' stroke='#666'/>\n<text x='" << tx + 5 << "' y='" << ty + 12 << "'>"
          << Esc(tip->second) << "</text></g>\n";
    }
    o << "</svg>\n";
    return o.str();
}

bool WriteDialogPicture(const OpenDialog& d, DialogManager& manager, const DialogFont& font,
                        const std::string& path, std::string* error) {
    // Binary mode keeps the newlines as written on every platform, and an existing picture at this
    // path is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    out << DialogPictureSvg(d, manager, font);
    return static_cast<bool>(out);
}

} // namespace HostSim
