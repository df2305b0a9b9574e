// The script of the simulated user.
//
// One action per line; blank lines and lines starting with "#" are ignored. Words are separated
// by blanks; a word in double quotes may hold blanks (\" and \\ inside quotes). In every word,
// {home} stands for the --home folder and {addon} for the folder of the add-on.
//
// Dialogs are expected by name, in the order in which they open:
//   dialog ID[/ID...]       the next dialog to open is resource ID (any of the ids given);
//                           the lines after it, up to the next "dialog" or "chooser" line, are
//                           the user's actions in that dialog
//   dialog ID[/ID...] optional   the same for a dialog that may not open: when another dialog
//                           opens, or the script ends, its lines are passed over without an error
//   click ITEM              click a button or a clickable icon (message 4)
//   click ITEM ROW FIELD    click a list box on row ROW, tab field FIELD (message 4; the message
//                           data carries the row and the field, passed on as written)
//   click ITEM @NAME FIELD  the same on the first row whose first tab field shows NAME (a
//                           script error when no row does)
//   hover ITEM              rest the pointer on ITEM: its item help tip is logged and drawn
//   type ITEM VALUE         type VALUE into an integer edit (a number, kept within the edit's
//                           limits) or a text edit (cut to its length limit); message 6
//   choose ITEM INDEX       choose the attribute INDEX in an attribute pop-up; message 6
//   toggle ITEM             toggle a checkbox; message 6
//   ask ITEM                send message 10 about ITEM; the answer is logged
//   expect ITEM value N | text "T" | enabled | disabled | shown | hidden | image ID
//   expect ITEM rows N | selected R | row R field F icon ID | row R field F text "T"
//                           the same for a list box: its row count, its selected row (0: none),
//                           the icon or text of one tab field of one row
//                           check the item's state now; a mismatch is a script error
//   cancel                  close the dialog without a click (as the window's close box)
// System file dialogs opened from within a dialog are answered by the next line:
//   chooser folder PATH     the folder chooser returns the folder PATH
//   chooser folder-file PATH  the folder chooser returns the file PATH instead of a folder
//   chooser file PATH       the file chooser returns the file PATH
//   chooser folder cancel | chooser file cancel   the user cancels the chooser
//
// A dialog whose actions run out (the next line opens another dialog, or the script ends) is
// cancelled as by "cancel" and a script error is logged; nothing ever waits for input. A
// click on a disabled or hidden item, a dialog or chooser other than the one the script names,
// and a failed "expect" are script errors: each is logged ("dialog: script error: ...") and
// the run goes on with the next line.
#include "DialogScript.hpp"

#include "RS/Resources.hpp"

#include <fstream>
#include <sstream>

namespace HostSim {

namespace {

bool IsNumber(const std::string& w) {
    std::size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    if (i >= w.size())
        return false;
    for (; i < w.size(); ++i)
        if (w[i] < '0' || w[i] > '9')
            return false;
    return true;
}

bool IsDialogList(const std::string& w) {
    std::size_t start = 0;
    while (true) {
        const auto slash = w.find('/', start);
        if (!IsNumber(w.substr(start, slash - start)))
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// The shape of each verb's arguments; empty when they fit.
std::string CheckLine(const ScriptLine& l) {
    const auto& a = l.args;
    const auto n = a.size();
    if (l.verb == "dialog")
        return (n == 1 || (n == 2 && a[1] == "optional")) && IsDialogList(a[0])
                   ? ""
                   : "dialog takes one id (or ids joined by /), and \"optional\" after it";
    if (l.verb == "click")
        return (n == 1 || n == 3) && IsNumber(a[0]) &&
                       (n == 1 || ((IsNumber(a[1]) || (a[1].size() > 1 && a[1][0] == '@')) && IsNumber(a[2])))
                   ? ""
                   : "click takes one item number, or a list's item number, row (or @NAME) and field";
    if (l.verb == "toggle" || l.verb == "ask" || l.verb == "hover")
        return n == 1 && IsNumber(a[0]) ? "" : l.verb + " takes one item number";
    if (l.verb == "type")
        return n == 2 && IsNumber(a[0]) ? "" : "type takes an item number and a value";
    if (l.verb == "choose")
        return n == 2 && IsNumber(a[0]) && IsNumber(a[1]) ? "" : "choose takes an item number and an index";
    if (l.verb == "cancel")
        return n == 0 ? "" : "cancel takes nothing";
    if (l.verb == "expect") {
        if (n < 2 || !IsNumber(a[0]))
            return "expect takes an item number and a state";
        const std::string& w = a[1];
        if (w == "enabled" || w == "disabled" || w == "shown" || w == "hidden")
            return n == 2 ? "" : "expect " + w + " takes nothing more";
        if (w == "value" || w == "image")
            return n == 3 && IsNumber(a[2]) ? "" : "expect " + w + " takes a number";
        if (w == "text")
            return n == 3 ? "" : "expect text takes one text";
        if (w == "rows" || w == "selected")
            return n == 3 && IsNumber(a[2]) ? "" : "expect " + w + " takes a number";
        if (w == "row")
            return n == 7 && IsNumber(a[2]) && a[3] == "field" && IsNumber(a[4]) &&
                           ((a[5] == "icon" && IsNumber(a[6])) || a[5] == "text")
                       ? ""
                       : "expect row takes R field F icon ID, or R field F text \"T\"";
        return "unknown state '" + w + "'";
    }
    if (l.verb == "chooser") {
        if (n != 2 || (a[0] != "folder" && a[0] != "folder-file" && a[0] != "file"))
            return "chooser takes folder, folder-file or file, then a path or cancel";
        return "";
    }
    return "unknown action '" + l.verb + "'";
}

} // namespace

bool Script::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read script " + path;
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    if (!Parse(s.str(), error)) {
        *error = path + ":" + *error;
        return false;
    }
    return true;
}

bool Script::Parse(const std::string& text, std::string* error) {
    lines_.clear();
    next_ = 0;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const auto first = raw.find_first_not_of(" \t\r");
        if (first == std::string::npos || raw[first] == '#')
            continue;
        bool ok = true;
        auto words = RS::SplitWords(raw, &ok);
        if (words.empty())
            continue;
        ScriptLine line;
        line.number = number;
        line.text = raw;
        if (!raw.empty() && raw.back() == '\r')
            line.text.pop_back();
        line.verb = words[0];
        line.args.assign(words.begin() + 1, words.end());
        std::string problem = ok ? CheckLine(line) : "a quoted text is not closed";
        if (!problem.empty()) {
            *error = std::to_string(number) + ": " + problem + ": " + line.text;
            return false;
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

void Script::Expand(const std::string& home, const std::string& addonFolder) {
    auto replace = [](std::string& s, const std::string& what, const std::string& with) {
        for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
            s.replace(at, what.size(), with);
    };
    for (auto& l : lines_)
        for (auto& a : l.args) {
            replace(a, "{home}", home);
            replace(a, "{addon}", addonFolder);
        }
}

} // namespace HostSim
