/*
 * Plays a script of user actions against an add-on's dialogs. ModalDialog loads a dialog, sends
 * the callback its init message, then takes script lines one at a time, lets Act change item state
 * or send a message, and logs what changed. While it runs, the callback comes back in through the
 * item, list and pop-up methods, which look the dialog up by id among the open ones and log a line
 * when nothing matches. Nested dialogs and file choosers read from the same script position, so
 * lines are used up in the order the dialogs open. Script errors are counted and the run goes on;
 * faults of the add-on go to fault_.
 */
#include "DialogManager.hpp"

#include "API/Codes.hpp"
#include "DialogPicture.hpp"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace HostSim {

namespace {

// Escapes quotes, backslashes and newlines, so a logged text stays on one line and its end can be
// told: a"b is written as "a\"b".
std::string Quoted(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            q.push_back('\\');
        if (c == '\n')
            q += "\\n";
        else
            q.push_back(c);
    }
    return q + "\"";
}

// True only when the whole word is a decimal number. from_chars takes a minus but no plus, so one
// leading plus is stepped over: "+5" gives 5. Without digits, or when the number does not fit,
// *value keeps what it had, which is why callers that ignore the result start from 0.
bool ToInt(const std::string& w, Int64* value) {
    const char* b = w.data();
    const char* e = b + w.size();
    if (b != e && *b == '+')
        ++b;
    auto [p, ec] = std::from_chars(b, e, *value);
    return ec == std::errc() && p == e && b != e;
}

// Looks for an id in a list such as "100/200". For 200 the first part "100" fails, start moves to
// 4, and the second part matches. Parts that are not numbers are passed over.
bool IdListHas(const std::string& list, Int16 id) {
    std::size_t start = 0;
    while (true) {
        const auto slash = list.find('/', start);
        Int64 v = 0;
        // For the last part slash is npos, so the count is huge and substr stops at the end of the
        // text.
        if (ToInt(list.substr(start, slash - start), &v) && v == id)
            return true;
        if (slash == std::string::npos)
            return false;
        start = slash + 1;
    }
}

// Cuts UTF-8 text to at most `limit` UTF-16 units, at a character boundary.
std::string CutToUnits(const std::string& utf8, int limit) {
    int units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length of the sequence. Four-byte characters are surrogate pairs
        // in UTF-16 and cost two units: with a limit of 3, two of them need 4 units, so only the
        // first is kept.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        const int u = len == 4 ? 2 : 1;
        if (units + u > limit)
            break;
        units += u;
        i += len;
    }
    // A text that ends inside a sequence can carry i past its end, hence the min.
    return utf8.substr(0, std::min(i, utf8.size()));
}

// Both maps are ordered by field number, so walking them side by side pairs equal fields. The size
// check must come first, since the loop tests only the end of the first map.
bool SameFields(const std::map<Int16, PlatformControl::ListTabField>& a,
                const std::map<Int16, PlatformControl::ListTabField>& b) {
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || i->second.begin != j->second.begin || i->second.end != j->second.end ||
            i->second.justification != j->second.justification ||
            i->second.truncation != j->second.truncation || i->second.separator != j->second.separator ||
            i->second.status != j->second.status)
            return false;
    return true;
}

// Indexed by the request type in FileDialog, which checks the range 0 to 3 first. The folder
// chooser has to stay at 2, the type that FileDialog compares with.
const char* kFileDialogNames[] = {"file chooser", "multi-file chooser", "folder chooser", "save dialog"};

} // namespace

// Null when the dialog has no such item; callers turn that into a log line or a script error.
ItemState* OpenDialog::Find(Int16 item) {
    auto it = items.find(item);
    return it == items.end() ? nullptr : &it->second;
}

DialogManager::DialogManager(Script script, AttributeTables attributes, LogFn log, FaultFn fault)
    : script_(std::move(script)), attributes_(attributes), log_(std::move(log)), fault_(std::move(fault)) {}

// Unhooks the driver only if it is still this manager, so a manager that dies after another took
// over leaves the new one in place.
DialogManager::~DialogManager() {
    if (PlatformControl::GetDialogDriver() == this)
        PlatformControl::SetDialogDriver(nullptr);
}

// Counts the error and lets the run continue; FinishScript logs the total. The message goes to
// stderr as well as to the log.
void DialogManager::ScriptError(const std::string& text) {
    ++scriptErrors_;
    log_("script error: " + text);
    std::fprintf(stderr, "hostsim: script error: %s\n", text.c_str());
}

// Passes over optional dialog blocks that stand next in the script and do not name `resId` (0:
// every optional block, at the end of the script).
void DialogManager::SkipOptionalDialogs(Int16 resId) {
    // Stops at the first line that is not an optional dialog header, or at an optional one that
    // names resId, and leaves that line for the caller.
    for (const ScriptLine* line = script_.Peek();
         line != nullptr && line->verb == "dialog" && line->args.size() == 2 && line->args[1] == "optional" &&
         (resId == 0 || !IdListHas(line->args[0], resId));
         line = script_.Peek()) {
        log_("optional dialog " + line->args[0] + " of line " + std::to_string(line->number) +
             " did not open");
        // Drops the header, then the actions up to the next dialog or chooser line. A chooser line
        // that follows ends the outer loop too, as it is no dialog header.
        script_.Next();
        while (script_.Peek() != nullptr && script_.Peek()->verb != "dialog" &&
               script_.Peek()->verb != "chooser")
            script_.Next();
    }
}

// Optional blocks go first, so that a dialog which was allowed not to open does not count as
// unused lines. Whatever remains gives one error in total, not one a line.
void DialogManager::FinishScript() {
    SkipOptionalDialogs(0);
    if (script_.Remaining() > 0)
        ScriptError(std::to_string(script_.Remaining()) + " line(s) not used, from line " +
                    std::to_string(script_.Peek()->number) + ": " + script_.Peek()->text);
    while (script_.Peek() != nullptr)
        script_.Next();
    log_("script errors " + std::to_string(scriptErrors_));
}

// Searches from the dialog opened last to the first. ModalDialog also uses this to refuse an id
// that is open already.
OpenDialog* DialogManager::Open(Int16 dialId) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
        if ((*it)->def.id == dialId)
            return it->get();
    return nullptr;
}

// The lookup behind the calls an add-on makes on items; `call` is the name the log shows. A wrong
// id is logged but not counted as a script error, since the add-on made the call and not the
// script. Callers must handle null.
ItemState* DialogManager::Item(Int16 dialId, Int16 item, const char* call) {
    OpenDialog* d = Open(dialId);
    if (d == nullptr) {
        log_(std::string(call) + ": dialog " + std::to_string(dialId) + " is not open");
        return nullptr;
    }
    ItemState* s = d->Find(item);
    if (s == nullptr)
        log_(std::string(call) + ": dialog " + std::to_string(dialId) + " has no item " +
             std::to_string(item));
    return s;
}

// One line for an item's whole state, shared by LogState and LogChanges so that full and partial
// logs read alike.
std::string DialogManager::Describe(const ItemState& s) {
    std::string t = "item " + std::to_string(s.def.id) + " ";
    switch (s.def.kind) {
    case ItemKind::Button:
    case ItemKind::Text:
        t += ItemKindName(s.def.kind) + std::string(" ") + Quoted(s.text);
        break;
    case ItemKind::Checkbox:
        t += "checkbox " + Quoted(s.text) + " value " + std::to_string(s.value);
        break;
    case ItemKind::Separator:
        t += "separator";
        break;
    case ItemKind::IntEdit:
        t += "intedit value " + std::to_string(s.value) + " limits " + std::to_string(s.def.min) + ".." +
             std::to_string(s.def.max);
        break;
    case ItemKind::TextEdit:
        t += "textedit text " + Quoted(s.text) + " limit " + std::to_string(s.def.maxLength);
        break;
    case ItemKind::Icon:
        t += std::string(s.def.clickable ? "clickable " : "") + "icon image " + std::to_string(s.image);
        break;
    case ItemKind::ListBox: {
        t += "listbox fields " + std::to_string(s.fieldCount) + " rows " + std::to_string(s.rows.size()) +
             " selected";
        std::string selected;
        // Rows are numbered from 1 as in the script: with the first and third of three rows
        // selected this gives " 1,3".
        for (std::size_t r = 0; r < s.rows.size(); ++r)
            if (s.rows[r].selected)
                selected += (selected.empty() ? " " : ",") + std::to_string(r + 1);
        t += selected.empty() ? " none" : selected;
        break;
    }
    case ItemKind::UserControl:
        // A negative kind means PreparePopup has not run for this control, so there is no list to
        // name its value from and the raw resource data is shown.
        if (s.popupKind < 0) {
            t += "usercontrol " + s.def.data + " not prepared";
        } else {
            std::string name;
            // The value is stored as an index and its name looked up here each time. An index that
            // is not in the list, or one whose entry has an empty name, reads as "(not listed)".
            for (const auto& a : attributes_.PopupList(s.popupKind))
                if (a.index == s.value)
                    name = a.name;
            t += std::string("popup of ") + AttributeTables::PopupKindName(s.popupKind) + " value " +
                 std::to_string(s.value) + (name.empty() ? " (not listed)" : " " + Quoted(name));
        }
        break;
    }
    t += s.enabled ? " enabled" : " disabled";
    t += s.visible ? "" : " hidden";
    return t;
}

// A list's tab fields and every row: the text (quoted) or the icon id of each field, "-" where it
// has neither.
void DialogManager::LogList(const OpenDialog& d, const ItemState& s, bool withFields) {
    const std::string head = std::to_string(d.def.id) + " item " + std::to_string(s.def.id) + " ";
    for (const auto& [f, data] : s.fields) {
        // Callers pass false when only the rows changed, which keeps the unchanged tab fields out
        // of the log.
        if (!withFields)
            break;
        log_(head + "field " + std::to_string(f) + " from " + std::to_string(data.begin) + " to " +
             std::to_string(data.end) + " justification " + std::to_string(data.justification) +
             " truncation " + std::to_string(data.truncation) + (data.separator ? " separator" : "") +
             (data.status ? " status on" : " status off"));
    }
    for (std::size_t r = 0; r < s.rows.size(); ++r) {
        const ListRow& row = s.rows[r];
        std::string t = head + "row " + std::to_string(r + 1) + ":";
        // Columns run to the highest of the field count, the last text and the last icon. With a
        // field count of 2 and a text left in field 4, fields 1 to 4 are printed, so values beyond
        // a lowered count still show.
        const Int16 last =
            std::max<Int16>(s.fieldCount, row.texts.empty() ? Int16(0) : row.texts.rbegin()->first);
        for (Int16 f = 1;
             f <= std::max<Int16>(last, row.icons.empty() ? Int16(0) : row.icons.rbegin()->first); ++f) {
            const auto text = row.texts.find(f);
            const auto icon = row.icons.find(f);
            t += " ";
            if (text != row.texts.end())
                t += Quoted(text->second);
            // A field that holds both is written as text plus icon, such as "Door"+12.
            if (icon != row.icons.end())
                t += (text != row.texts.end() ? "+" : "") + std::to_string(icon->second);
            if (text == row.texts.end() && icon == row.icons.end())
                t += "-";
        }
        log_(t + (row.selected ? " selected" : ""));
    }
}

// The full state, logged once after init and once before the dialog closes; the steps between log
// only differences.
void DialogManager::LogState(const OpenDialog& d) {
    for (const auto& [id, s] : d.items) {
        log_(std::to_string(d.def.id) + " " + Describe(s));
        if (s.def.kind == ItemKind::ListBox)
            LogList(d, s, true);
    }
}

// `before` is the copy ModalDialog took ahead of the action, so changes the callback made in
// answer to it show up here as well as the action's own.
void DialogManager::LogChanges(const OpenDialog& d, const std::map<Int16, ItemState>& before) {
    for (const auto& [id, s] : d.items) {
        auto it = before.find(id);
        if (it == before.end())
            continue;
        const ItemState& b = it->second;
        const bool fieldsChanged = b.fieldCount != s.fieldCount || !SameFields(b.fields, s.fields);
        // A changed list logs all its rows again, but its tab fields only if they changed
        // themselves. A new list property needs a place in this comparison, or its changes go
        // unlogged.
        const bool listChanged = fieldsChanged || b.rows != s.rows;
        if (b.value != s.value || b.text != s.text || b.enabled != s.enabled || b.visible != s.visible ||
            b.image != s.image || b.popupKind != s.popupKind || listChanged)
            log_(std::to_string(d.def.id) + " " + Describe(s));
        if (listChanged)
            LogList(d, s, fieldsChanged);
    }
}

// Does nothing without a picture directory. A failure to draw is only logged and does not disturb
// the run.
void DialogManager::Picture(const OpenDialog& d, const std::string& step) {
    if (pictures_.empty())
        return;
    // Counts attempts, failed ones included, so file names sort in the order of the steps. The
    // third picture, of dialog 200 after step click-5, is named 003-200-click-5.svg.
    ++pictureCount_;
    char name[96];
    std::snprintf(name, sizeof name, "%03d-%d-%s.svg", pictureCount_, d.def.id, step.c_str());
    const std::string path = (std::filesystem::path(pictures_) / name).string();
    std::string error;
    if (font_ == nullptr)
        font_ = DialogFont::Open(&error); // once, for the first picture
    // If the font did not open, font_ stays null, so the next picture tries again and logs its own
    // message.
    if (font_ == nullptr || !WriteDialogPicture(d, *this, *font_, path, &error))
        log_("picture not written: " + error);
    else
        log_("picture " + path);
}

// Runs the dialog to its end before returning: the id of the item that closed it, 0 when it was
// cancelled, or -1 when it was not opened. In that last case the callback is not called and no
// script line is used.
Int16 DialogManager::ModalDialog(GSResModule module, Int16 resId, DGDialCallBack callback,
                                 DGUserData userData) {
    auto d = std::make_unique<OpenDialog>();
    std::string error;
    // A missing callback or an unreadable resource is a fault of the add-on, reported through
    // fault_; a second opening of the same id below is only logged.
    if (callback == nullptr || !LoadDialogDef(module, resId, &d->def, &error)) {
        log_("add-on fault: dialog " + std::to_string(resId) +
             " cannot be opened: " + (callback == nullptr ? std::string("no callback") : error));
        fault_();
        return -1;
    }
    // Dialogs are found by id alone, so a second one with the same id would hide the first from
    // every lookup.
    if (Open(resId) != nullptr) {
        log_("dialog " + std::to_string(resId) + " is open already; not opened again");
        return -1;
    }
    d->module = module;
    d->callback = callback;
    d->userData = userData;
    // The state starts from the resource. Only buttons, static texts and checkboxes take their
    // text from it.
    for (const auto& def : d->def.items) {
        ItemState s;
        s.def = def;
        if (def.kind == ItemKind::Button || def.kind == ItemKind::Text || def.kind == ItemKind::Checkbox)
            s.text = def.text;
        s.image = def.icon;
        // emplace keeps the first item when two share an id.
        d->items.emplace(def.id, s);
    }
    // The script names the dialog it expects; another one opening is cancelled at once.
    bool scripted = false;
    // Optional blocks for other dialogs are dropped now, so that the checks below look at the line
    // that could be meant for this one.
    SkipOptionalDialogs(resId);
    const ScriptLine* line = script_.Peek();
    // On a mismatch the line stays in the script for the dialog it does name. `scripted` stays
    // false, so the action loop is skipped and the callback gets only the init and close messages.
    if (line == nullptr) {
        ScriptError("dialog " + std::to_string(resId) + " opened, but the script has ended");
    } else if (line->verb != "dialog") {
        ScriptError("dialog " + std::to_string(resId) + " opened, but line " + std::to_string(line->number) +
                    " is: " + line->text);
    } else if (!IdListHas(line->args[0], resId)) {
        ScriptError("line " + std::to_string(line->number) + " expects dialog " + line->args[0] +
                    ", but dialog " + std::to_string(resId) + " opened");
    } else {
        // The header is used up before the callback first runs, because the init message may open
        // a nested dialog or chooser that reads the next line.
        scripted = true;
        script_.Next();
    }
    // The dialog must be on the stack before init is sent, or the calls the callback makes on its
    // items would not find it. Each entry is held by pointer, so the reference below stays good
    // when a nested dialog is pushed.
    open_.push_back(std::move(d));
    OpenDialog& dialog = *open_.back();
    // Timing::IsMark takes dialog lines that begin with "open " or "close " as the marks of a
    // step, so those first words must stay, here and in the line logged at closing.
    log_("open " + std::to_string(resId) + " " + Quoted(dialog.def.title) + " " +
         std::to_string(dialog.def.width) + "x" + std::to_string(dialog.def.height));
    Int16 closedBy = 0;
    bool failed = false;
    // Every message to the callback goes through here, so that no exception escapes into the
    // script loop. After one, `failed` ends the loop and holds back the close message.
    auto send = [&](Int16 message, Int16 item, DGMessageData data) -> Int16 {
        try {
            return dialog.callback(message, resId, item, dialog.userData, data);
        } catch (...) {
            log_("add-on fault: exception out of the callback of dialog " + std::to_string(resId));
            fault_();
            failed = true;
            return 1;
        }
    };
    // Comes before the first log and picture, so both show the dialog as the add-on set it up and
    // not as the resource has it.
    send(DG_MSG_INIT, 0, 0);
    LogState(dialog);
    Picture(dialog, "open");
    // Each pass uses one script line: log it, run it, log what changed, draw the result. The loop
    // ends on a closing action, an exception or a script without further actions.
    while (scripted && !failed) {
        line = script_.Peek();
        // A dialog or chooser line here belongs to something that opens later, so it is left in
        // the script and this dialog ends as cancelled.
        if (line == nullptr || line->verb == "dialog" || line->verb == "chooser") {
            ScriptError("the script has no more actions for dialog " + std::to_string(resId) +
                        "; it is cancelled");
            break;
        }
        script_.Next();
        log_(std::to_string(resId) + " line " + std::to_string(line->number) + ": " + line->text);
        // A full copy of the items, since an action's callback may change any of them and not just
        // the item acted on.
        const auto before = dialog.items;
        // Copied because the action can open a nested dialog or chooser, which moves the script on
        // while this line is still in use.
        const ScriptLine current = *line;
        bool goOn = true;
        // A tip lasts for one step: it is cleared here and only Hover sets it again.
        dialog.tipItem = 0;
        if (FindVerb(current.verb) != nullptr)
            goOn = Act(dialog, current, &closedBy, send);
        LogChanges(dialog, before);
        // Names the picture after the action: "toggle 4" gives toggle-4, a list click "click 7 2
        // 1" gives click-7-2-1, and "type 3 hello" gives just type-3, without the typed text.
        std::string step = current.verb;
        if (!current.args.empty() && current.verb != "expect")
            step += "-" + current.args[0];
        if (current.verb == "click" && current.args.size() == 3)
            step += "-" + current.args[1] + "-" + current.args[2];
        if (current.verb != "expect" && current.verb != "ask")
            Picture(dialog, step);
        // Tested only after the changes are logged and the picture is drawn, so the step that
        // closes the dialog is recorded like the others.
        if (!goOn)
            break;
    }
    log_("close " + std::to_string(resId) +
         (closedBy != 0 ? " by item " + std::to_string(closedBy) : " cancelled"));
    // Logged ahead of the close message, so the log holds the values as the last step left them,
    // before the callback does its closing work.
    LogState(dialog);
    if (!failed)
        send(DG_MSG_CLOSE, 0, 0);
    // Popped only after the close message, during which the callback may still read its items.
    // This destroys the dialog, so `dialog` must not be used from here on.
    open_.pop_back();
    return closedBy;
}

namespace {

// What `expect ITEM WHAT ...` compares: whether the item holds what the line says, and what it
// holds (for the failure's text). A WHAT of no row holds whatever the item holds.
struct Expectation {
    const char* what;
    bool (*holds)(const ItemState& s, const ScriptLine& line, std::string* have);
};

bool ExpectEnabled(const ItemState& s, const ScriptLine& line, std::string* have) {
    *have = s.enabled ? "enabled" : "disabled";
    // Serves both words: for "disabled" the comparison on the right is false, so the result is
    // true exactly when the item is disabled.
    return s.enabled == (line.args[1] == "enabled");
}

// Works like ExpectEnabled, with "hidden" as the word that makes the right side false.
bool ExpectShown(const ItemState& s, const ScriptLine& line, std::string* have) {
    *have = s.visible ? "shown" : "hidden";
    return s.visible == (line.args[1] == "shown");
}

bool ExpectValue(const ItemState& s, const ScriptLine& line, std::string* have) {
    Int64 want = 0;
    ToInt(line.args[2], &want);
    *have = "value " + std::to_string(s.value);
    return s.value == want;
}

bool ExpectImage(const ItemState& s, const ScriptLine& line, std::string* have) {
    Int64 want = 0;
    ToInt(line.args[2], &want);
    *have = "image " + std::to_string(s.image);
    return s.image == want;
}

// Compares with the stored text, which for a text edit has been cut to its limit: after typing
// "abcd" into an edit limited to 3 units, the line must expect "abc".
bool ExpectText(const ItemState& s, const ScriptLine& line, std::string* have) {
    *have = "text " + Quoted(s.text);
    return s.text == line.args[2];
}

bool ExpectRows(const ItemState& s, const ScriptLine& line, std::string* have) {
    Int64 want = 0;
    ToInt(line.args[2], &want);
    *have = std::to_string(s.rows.size()) + " rows";
    return static_cast<Int64>(s.rows.size()) == want;
}

// Gives the last selected row, counted from 1, or 0 when none is. With rows 2 and 5 selected only
// 5 matches, and "selected 0" checks that nothing is selected.
bool ExpectSelected(const ItemState& s, const ScriptLine& line, std::string* have) {
    Int64 selected = 0;
    for (std::size_t r = 0; r < s.rows.size(); ++r)
        if (s.rows[r].selected)
            selected = static_cast<Int64>(r + 1);
    Int64 want = 0;
    ToInt(line.args[2], &want);
    *have = "row " + std::to_string(selected) + " selected";
    return selected == want;
}

// expect ITEM row R field F text T | icon I
bool ExpectRow(const ItemState& s, const ScriptLine& line, std::string* have) {
    // The item is args[0], so R is args[2], F is args[4], the word text or icon is args[5] and the
    // wanted value args[6].
    Int64 r = 0, f = 0, want = 0;
    ToInt(line.args[2], &r), ToInt(line.args[4], &f);
    // R counts from 1. Outside the list the row is null, and the failure then reports how many
    // rows there are.
    const ListRow* row =
        r >= 1 && r <= static_cast<Int64>(s.rows.size()) ? &s.rows[static_cast<std::size_t>(r - 1)] : nullptr;
    const auto field = static_cast<Int16>(f);
    if (row == nullptr) {
        *have = std::to_string(s.rows.size()) + " rows";
        return false;
    }
    if (line.args[5] == "icon") {
        const auto it = row->icons.find(field);
        ToInt(line.args[6], &want);
        *have = it == row->icons.end() ? "no icon there" : "icon " + std::to_string(it->second);
        // A field without an icon never matches, whatever number is wanted.
        return it != row->icons.end() && it->second == want;
    }
    const auto it = row->texts.find(field);
    *have = it == row->texts.end() ? "no text there" : "text " + Quoted(it->second);
    return it != row->texts.end() && it->second == line.args[6];
}

// Searched by the word after the item. A new word needs a row here and a function that fills
// `have`, since that text goes into the error.
constexpr Expectation kExpectations[] = {
    {"enabled", &ExpectEnabled}, {"disabled", &ExpectEnabled}, {"shown", &ExpectShown},
    {"hidden", &ExpectShown},    {"value", &ExpectValue},      {"image", &ExpectImage},
    {"text", &ExpectText},       {"rows", &ExpectRows},        {"selected", &ExpectSelected},
    {"row", &ExpectRow},
};

} // namespace

// The verbs of a dialog's script lines: whether the line names an item (its first word), whether
// the user must be able to reach that item (shown and enabled), and what the verb does.
const DialogManager::Verb* DialogManager::FindVerb(const std::string& name) {
    // The verbs that only look or ask are not marked reachable, so a script can check or hover
    // over a hidden or disabled item but cannot click or type into it.
    static const Verb verbs[] = {
        {"cancel", false, false, &DialogManager::Cancel}, {"expect", true, false, &DialogManager::Expect},
        {"hover", true, false, &DialogManager::Hover},    {"ask", true, false, &DialogManager::Ask},
        {"click", true, true, &DialogManager::Click},     {"toggle", true, true, &DialogManager::Toggle},
        {"type", true, true, &DialogManager::Type},       {"choose", true, true, &DialogManager::Choose},
    };
    for (const Verb& v : verbs)
        if (name == v.name)
            return &v;
    return nullptr;
}

// Common entry of all verbs: finds the item, refuses what a user could not reach, then calls the
// verb's method. False means the dialog is to close; a refused line is a script error and returns
// true, so the dialog goes on.
bool DialogManager::Act(OpenDialog& d, const ScriptLine& line, Int16* closedBy, const SendFn& send) {
    const Verb* verb = FindVerb(line.verb);
    if (verb == nullptr)
        return true;
    // The item pointer and number start empty and are filled only for verbs that name an item, so
    // a method whose table row says false there must not use them.
    Action a{d, line, nullptr, 0, "line " + std::to_string(line.number) + ": ", closedBy, send};
    if (verb->onItem) {
        Int64 itemNumber = 0;
        ToInt(line.args[0], &itemNumber);
        // The range is checked before narrowing to Int16; otherwise 65541 would wrap to 5 and act
        // on the wrong item.
        a.s = itemNumber > 0 && itemNumber <= 32767 ? d.Find(static_cast<Int16>(itemNumber)) : nullptr;
        if (a.s == nullptr) {
            ScriptError(a.where + "dialog " + std::to_string(d.def.id) + " has no item " + line.args[0]);
            return true;
        }
        a.item = a.s->def.id;
        // The user can reach only items that are shown and enabled.
        if (verb->reachable && (!a.s->visible || !a.s->enabled)) {
            ScriptError(a.where + line.verb + " on " + (a.s->visible ? "disabled" : "hidden") + " item " +
                        std::to_string(a.item) + " of dialog " + std::to_string(d.def.id) + " refused");
            return true;
        }
    }
    return (this->*verb->act)(a);
}

// Leaves closedBy at its starting 0, which ModalDialog logs as cancelled and returns.
bool DialogManager::Cancel(Action&) {
    return false;
}

// Only reads the item's state and sends the add-on nothing. A failed check is counted, but the
// dialog goes on to its next line.
bool DialogManager::Expect(Action& a) {
    bool ok = true;
    std::string have;
    for (const Expectation& e : kExpectations)
        if (a.line.args[1] == e.what) {
            ok = e.holds(*a.s, a.line, &have);
            break;
        }
    if (!ok) {
        std::string wanted;
        for (std::size_t i = 1; i < a.line.args.size(); ++i)
            wanted += " " + a.line.args[i];
        ScriptError(a.where + "expected item " + std::to_string(a.item) + wanted + ", but it has " + have);
    }
    return true;
}

// Handled by the host alone: the tip comes from the dialog's help block and no message is sent. An
// item without a tip is logged and is no script error.
bool DialogManager::Hover(Action& a) {
    const Int16 id = a.d.def.id;
    const auto tip = a.d.def.tips.find(a.item);
    if (tip == a.d.def.tips.end()) {
        log_(std::to_string(id) + " item " + std::to_string(a.item) + " has no tip");
    } else {
        a.d.tipItem = a.item;
        log_(std::to_string(id) + " tip of item " + std::to_string(a.item) + " " + Quoted(tip->second));
    }
    return true;
}

// Puts the add-on's answer to a query message in the log. The answer is not judged here and cannot
// close the dialog.
bool DialogManager::Ask(Action& a) {
    const Int16 answer = a.send(DG_MSG_QUERY, a.item, 0);
    log_(std::to_string(a.d.def.id) + " question about item " + std::to_string(a.item) + " -> " +
         std::to_string(answer));
    return true;
}

bool DialogManager::Click(Action& a) {
    const ItemState& s = *a.s;
    // A line with both a row and a field goes to ClickList even when the item is no list, so that
    // the mismatch is reported there.
    if (s.def.kind == ItemKind::ListBox || a.line.args.size() == 3)
        return ClickList(a);
    const bool clickable =
        s.def.kind == ItemKind::Button || (s.def.kind == ItemKind::Icon && s.def.clickable);
    if (!clickable) {
        ScriptError(a.where + "item " + std::to_string(a.item) + " (" + ItemKindName(s.def.kind) +
                    ") cannot be clicked");
        return true;
    }
    // Only the answer 1 closes the dialog; any other keeps it open. closedBy has to be set before
    // returning false, or the close would count as a cancel.
    if (a.send(DG_MSG_CLICK, a.item, 0) == 1) {
        *a.closedBy = a.item;
        return false;
    }
    return true;
}

// click LIST ROW FIELD, the row by its number or by "@" and the text of its first field.
bool DialogManager::ClickList(Action& a) {
    const ItemState& s = *a.s;
    const Int16 item = a.item;
    if (s.def.kind != ItemKind::ListBox || a.line.args.size() != 3) {
        ScriptError(a.where + (s.def.kind == ItemKind::ListBox
                                   ? "a click on list " + std::to_string(item) + " takes its row and field"
                                   : "item " + std::to_string(item) + " is not a list box"));
        return true;
    }
    Int64 row = 0, field = 0;
    // "@Door" picks the first row whose field 1 is exactly "Door". Later rows with the same text
    // can be clicked only by number.
    if (a.line.args[1][0] == '@') {
        const std::string name = a.line.args[1].substr(1);
        for (std::size_t r = 0; r < s.rows.size() && row == 0; ++r) {
            const auto text = s.rows[r].texts.find(1);
            if (text != s.rows[r].texts.end() && text->second == name)
                row = static_cast<Int64>(r + 1);
        }
        if (row == 0) {
            ScriptError(a.where + "list " + std::to_string(item) + " has no row \"" + name + "\"");
            return true;
        }
    } else {
        ToInt(a.line.args[1], &row);
    }
    ToInt(a.line.args[2], &field);
    DGListMsgData data;
    // Clamped and not just cast: 70000 becomes 32767, where plain narrowing would turn it into row
    // 4464.
    data.row = static_cast<Int16>(std::clamp<Int64>(row, -32768, 32767));
    data.field = static_cast<Int16>(std::clamp<Int64>(field, -32768, 32767));
    // The callback gets the address of a local through the message data, so it is valid only until
    // the callback returns.
    if (a.send(DG_MSG_CLICK, item, reinterpret_cast<DGMessageData>(&data)) == 1) {
        *a.closedBy = item;
        return false;
    }
    return true;
}

// The value changes before the message goes out, so a callback that reads the item sees the new
// state. The answer to a change message is ignored and cannot close the dialog.
bool DialogManager::Toggle(Action& a) {
    if (a.s->def.kind != ItemKind::Checkbox) {
        ScriptError(a.where + "item " + std::to_string(a.item) + " is not a checkbox");
        return true;
    }
    a.s->value = a.s->value != 0 ? 0 : 1;
    a.send(DG_MSG_CHANGE, a.item, 0);
    return true;
}

// Replaces the whole content of an edit, it does not append. The change message is sent even when
// the content comes out the same.
bool DialogManager::Type(Action& a) {
    ItemState& s = *a.s;
    if (s.def.kind == ItemKind::IntEdit) {
        Int64 v = 0;
        if (!ToInt(a.line.args[1], &v)) {
            ScriptError(a.where + "'" + a.line.args[1] + "' is not a number for integer edit " +
                        std::to_string(a.item));
            return true;
        }
        // The edit keeps what the user types within its limits.
        v = std::clamp<Int64>(v, s.def.min, s.def.max);
        // The clamp to the item's Int32 limits comes first, so the cast loses nothing: 500 typed
        // into an edit with limits 1..100 is stored as 100.
        s.value = static_cast<Int32>(v);
    } else if (s.def.kind == ItemKind::TextEdit) {
        // The same cut as in SetItemText, so typed and set texts obey one limit.
        s.text = CutToUnits(a.line.args[1], s.def.maxLength);
    } else {
        ScriptError(a.where + "item " + std::to_string(a.item) + " is not an edit");
        return true;
    }
    a.send(DG_MSG_CHANGE, a.item, 0);
    return true;
}

// Accepts only an index that the control's list holds, as a user can pick only what the pop-up
// shows. PreparePopup must have given the item its kind before.
bool DialogManager::Choose(Action& a) {
    ItemState& s = *a.s;
    if (s.popupKind < 0) {
        ScriptError(a.where + "item " + std::to_string(a.item) + " is not an attribute pop-up");
        return true;
    }
    Int64 v = 0;
    ToInt(a.line.args[1], &v);
    bool listed = false;
    for (const auto& entry : attributes_.PopupList(s.popupKind))
        listed = listed || entry.index == v;
    if (!listed) {
        ScriptError(a.where + "pop-up " + std::to_string(a.item) + " lists no " +
                    AttributeTables::PopupKindName(s.popupKind) + " index " + a.line.args[1]);
        return true;
    }
    s.value = static_cast<Int32>(v);
    a.send(DG_MSG_CHANGE, a.item, 0);
    return true;
}

// Stores the value as given: the limits of an integer edit apply to what the script types, not to
// what the add-on sets. No change message is sent, so a callback can set items without being
// called again for it.
void DialogManager::SetItemValue(Int16 dialId, Int16 item, Int32 value) {
    if (ItemState* s = Item(dialId, item, "DGSetItemValLong"))
        s->value = value;
}

// A missing dialog or item gives 0, which only the log line tells from a stored 0.
Int32 DialogManager::GetItemValue(Int16 dialId, Int16 item) {
    ItemState* s = Item(dialId, item, "DGGetItemValLong");
    return s == nullptr ? 0 : s->value;
}

// Text edits cut the text to their length limit; all other kinds keep it whole.
void DialogManager::SetItemText(Int16 dialId, Int16 item, const std::string& utf8) {
    if (ItemState* s = Item(dialId, item, "DGSetItemText"))
        s->text = s->def.kind == ItemKind::TextEdit ? CutToUnits(utf8, s->def.maxLength) : utf8;
}

std::string DialogManager::GetItemText(Int16 dialId, Int16 item) {
    ItemState* s = Item(dialId, item, "DGGetItemText");
    return s == nullptr ? std::string() : s->text;
}

// The name follows the flag, so the log shows which of the two calls the add-on made.
void DialogManager::SetItemEnabled(Int16 dialId, Int16 item, bool enabled) {
    if (ItemState* s = Item(dialId, item, enabled ? "DGEnableItem" : "DGDisableItem"))
        s->enabled = enabled;
}

void DialogManager::SetItemVisible(Int16 dialId, Int16 item, bool visible) {
    if (ItemState* s = Item(dialId, item, visible ? "DGShowItem" : "DGHideItem"))
        s->visible = visible;
}

void DialogManager::SetItemImage(Int16 dialId, Int16 item, GSResModule module, Int16 imageId) {
    ItemState* s = Item(dialId, item, "DGSetItemImage");
    if (s == nullptr)
        return;
    IconDef icon;
    std::string error;
    // The icon is loaded only to prove that it exists; the item keeps just its id. When loading
    // fails the old image stays.
    if (!LoadIconDef(module, imageId, &icon, &error)) {
        log_("DGSetItemImage: " + error);
        return;
    }
    s->image = imageId;
}

// Item, narrowed to list boxes: any other kind is logged and gives null.
ItemState* DialogManager::List(Int16 dialId, Int16 item, const char* call) {
    ItemState* s = Item(dialId, item, call);
    if (s != nullptr && s->def.kind != ItemKind::ListBox) {
        log_(std::string(call) + ": item " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " is not a list box");
        return nullptr;
    }
    return s;
}

// Finds a row by its number from 1 and checks the tab field too; field 0 stands for the row as a
// whole, as ListSelectItem passes it. The pointer is for immediate use, since a later insert can
// move the rows.
ListRow* DialogManager::Row(Int16 dialId, Int16 item, Int16 row, Int16 field, const char* call) {
    ItemState* s = List(dialId, item, call);
    if (s == nullptr)
        return nullptr;
    if (row < 1 || row > static_cast<Int16>(s->rows.size())) {
        log_(std::string(call) + ": list " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " has no row " + std::to_string(row));
        return nullptr;
    }
    if (field != 0 && (field < 1 || field > s->fieldCount)) {
        log_(std::string(call) + ": list " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " has no tab field " + std::to_string(field));
        return nullptr;
    }
    return &s->rows[static_cast<std::size_t>(row - 1)];
}

// Lowering the count drops the layout of the fields above it: going from 3 to 2 erases field 3.
// Texts and icons already in the rows stay.
void DialogManager::ListSetTabFieldCount(Int16 dialId, Int16 item, Int16 count) {
    ItemState* s = List(dialId, item, "DGListSetTabFieldCount");
    if (s == nullptr)
        return;
    if (count < 0) {
        log_("DGListSetTabFieldCount: count " + std::to_string(count));
        return;
    }
    s->fieldCount = count;
    for (auto it = s->fields.begin(); it != s->fields.end();)
        it = it->first > count ? s->fields.erase(it) : std::next(it);
}

void DialogManager::ListSetTabFieldData(Int16 dialId, Int16 item, Int16 field,
                                        const PlatformControl::ListTabField& data) {
    ItemState* s = List(dialId, item, "DGListSetTabFieldData");
    if (s == nullptr)
        return;
    // The field must lie within the count, so the add-on has to set the count first. A field of
    // zero width, where begin equals end, is accepted.
    if (field < 1 || field > s->fieldCount || data.begin > data.end) {
        log_("DGListSetTabFieldData: list " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " has no tab field " + std::to_string(field) + " from " + std::to_string(data.begin) + " to " +
             std::to_string(data.end));
        return;
    }
    s->fields[field] = data;
}

// Positions count from 1 and name the place the new row takes. With 3 rows, 2 puts it before the
// present second row, 4 appends like DG_LIST_BOTTOM, and 5 is refused. In an empty list position 1
// appends. The new row has no texts or icons yet.
bool DialogManager::ListInsertItem(Int16 dialId, Int16 item, Int16 position) {
    ItemState* s = List(dialId, item, "DGListInsertItem");
    if (s == nullptr)
        return false;
    if (position == DG_LIST_BOTTOM || position == static_cast<Int16>(s->rows.size() + 1)) {
        s->rows.emplace_back();
        return true;
    }
    if (position < 1 || position > static_cast<Int16>(s->rows.size())) {
        log_("DGListInsertItem: list " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " has no position " + std::to_string(position));
        return false;
    }
    s->rows.insert(s->rows.begin() + (position - 1), ListRow{});
    return true;
}

// The row must have been inserted before; setting a field again replaces its text.
void DialogManager::ListSetTabItemText(Int16 dialId, Int16 item, Int16 row, Int16 field,
                                       const std::string& utf8) {
    if (ListRow* r = Row(dialId, item, row, field, "DGListSetTabItemText"))
        r->texts[field] = utf8;
}

void DialogManager::ListSetTabItemIcon(Int16 dialId, Int16 item, Int16 row, Int16 field, GSResModule module,
                                       Int16 iconId) {
    ListRow* r = Row(dialId, item, row, field, "DGListSetTabItemIcon");
    if (r == nullptr)
        return;
    IconDef icon;
    std::string error;
    // Loaded only as a check, as in SetItemImage; a failure leaves the field's former icon.
    if (!LoadIconDef(module, iconId, &icon, &error)) {
        log_("DGListSetTabItemIcon: " + error);
        return;
    }
    r->icons[field] = iconId;
}

// Changes this row alone and leaves the others selected as they were, so a list can have several
// selected rows.
void DialogManager::ListSelectItem(Int16 dialId, Int16 item, Int16 row, bool selected) {
    if (ListRow* r = Row(dialId, item, row, 0, selected ? "DGListSelectItem" : "DGListDeselectItem"))
        r->selected = selected;
}

// Turns a user control into a pop-up that Choose can work on. A missing dialog or item gives
// APIERR_BADID; a wrong item kind or an unknown attribute kind gives APIERR_BADPARS, and the
// control stays as it was.
GSErrCode DialogManager::PreparePopup(Int32 kind, Int16 dialId, Int16 item) {
    ItemState* s = Item(dialId, item, "SUCC");
    if (s == nullptr)
        return API::APIERR_BADID;
    if (s->def.kind != ItemKind::UserControl) {
        log_("SUCC: item " + std::to_string(item) + " of dialog " + std::to_string(dialId) +
             " is not a user control");
        return API::APIERR_BADPARS;
    }
    if (!AttributeTables::KnownPopupKind(kind)) {
        log_("SUCC: unknown attribute kind " + std::to_string(kind));
        return API::APIERR_BADPARS;
    }
    // Only the kind is set. The item's value is left alone, so it may be an index that the new
    // list does not hold until it is set or chosen.
    s->popupKind = kind;
    log_(std::to_string(dialId) + " item " + std::to_string(item) + " prepared as a pop-up of " +
         AttributeTables::PopupKindName(kind) + " (" + std::to_string(attributes_.PopupList(kind).size()) +
         " entries)");
    return NoError;
}

// Answers a system file dialog from the next script line, which must be a chooser line. Every
// early return hands back the answer unfilled, which stands for a cancelled dialog.
PlatformControl::FileDialogAnswer
DialogManager::FileDialog(const PlatformControl::FileDialogRequest& request) {
    PlatformControl::FileDialogAnswer answer;
    const char* name =
        request.type >= 0 && request.type < 4 ? kFileDialogNames[request.type] : "system dialog";
    std::string filters;
    for (const auto& f : request.filters)
        filters += " filter " + Quoted(f.text) + " type " + Quoted(f.extension) + " of " + Quoted(f.manager) +
                   " option " + std::to_string(f.extensionOption);
    log_("file dialog type " + std::to_string(request.type) + " (" + name + ")" + filters);
    const ScriptLine* line = script_.Peek();
    const bool folderDialog = request.type == 2;
    if (line == nullptr || line->verb != "chooser") {
        ScriptError(std::string(name) + " opened, but " +
                    (line == nullptr ? std::string("the script has ended")
                                     : "line " + std::to_string(line->number) + " is: " + line->text) +
                    "; it is cancelled");
        return answer;
    }
    // Any word but "file" asks for a folder. "file" therefore answers the single, multiple and
    // save dialogs alike, with one path.
    const bool wantsFolder = line->args[0] != "file";
    if (wantsFolder != folderDialog) {
        ScriptError("line " + std::to_string(line->number) + " answers a " +
                    (wantsFolder ? "folder chooser" : "file chooser") + ", but a " + name +
                    " opened; it is cancelled");
        return answer;
    }
    // The line is used up only once its kind fits; after a mismatch it stays for a later dialog.
    // `line` is still read below, so advancing the script must not move or free its lines.
    script_.Next();
    const std::string& path = line->args[1];
    // The bare word is reserved for cancelling; a file of that name can be given as ./cancel.
    if (path == "cancel") {
        log_("file dialog cancelled");
        return answer;
    }
    // Relative paths start at the process's working directory and dot parts are removed by text
    // alone, without a look at the disk: in /work, a/../b.txt becomes /work/b.txt. The file need
    // not exist, as for a save dialog.
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    answer.chosen = true;
    if (line->args[0] == "folder")
        answer.folder = absolute;
    else
        answer.files.push_back(absolute);
    // Timing::IsMark looks for dialog lines that begin with "file dialog chose", so new wording
    // here would lose that timing mark.
    log_("file dialog chose " + std::string(line->args[0] == "folder" ? "folder " : "file ") +
         Quoted(absolute));
    return answer;
}

} // namespace HostSim
