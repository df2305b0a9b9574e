#include "shell/TerrainImportIni.hpp"

#include "IO/Folder.hpp"

#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// The order here is the category index used by the ini_ arrays, so index 2 means roads in each of
// them.
const char* const kSuffixes[kImportCategoryCount] = {"terrain",   "houses", "roads",     "fences",
                                                     "customobj", "water",  "vegetation"};
// The order here is the group number, which the member arrays in apply_entry() and fill_entries()
// must follow. Seven groups of seven suffixes take positions 0 to 48, and the four single keys
// follow at 49 to 52.
const char* const kGroups[] = {"include_", "pen_", "fill_", "fillpen_", "bckgrnd_", "surface_", "layer_"};
constexpr int kGroupCount = 7;

// The 53 keys in file order, built once from the groups and the suffixes.
struct KeyTable {
    char keys[kTerrainIniKeyCount][32];
    KeyTable() {
        int k = 0;
        for (int g = 0; g < kGroupCount; ++g)
            for (int c = 0; c < kImportCategoryCount; ++c)
                std::snprintf(keys[k++], sizeof keys[0], "%s%s", kGroups[g], kSuffixes[c]);
        for (const char* tail :
             {"include_customs_2d", "customs_2d_pen", "customs_2d_layer", "user_import_folder"})
            std::snprintf(keys[k++], sizeof keys[0], "%s", tail);
    }
};

// The table is built at the first call and shared by all objects from then on.
const KeyTable& Keys() {
    static const KeyTable table;
    return table;
}

// Reads a number as "%d" would (leading white space, optional sign, digits; the rest is
// ignored); false when there is no number or it lies outside [lo, hi].
bool ReadNumber(const char* text, Int64 lo, Int64 hi, Int64* value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    // The pointer steps over either sign, but the flag is set for a minus alone.
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    Int64 v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        // The limit leaves room for the lowest value, whose digits exceed hi by one. For Int16,
        // "-32768" reaches 32768, passes here and is in range once negated, while "32768" passes
        // here and fails the range check below.
        if (v > hi + 1 || v > -lo + 1) // stop before the sum can wrap; the range check follows
            return false;
    }
    v = negative ? -v : v;
    if (v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

// A bad or out-of-range text leaves the member alone, so after a reset "70000" for a pen keeps the
// default 1.
void ReadInt16(const char* text, Int16* member) {
    Int64 v = 0;
    if (ReadNumber(text, std::numeric_limits<Int16>::min(), std::numeric_limits<Int16>::max(), &v))
        *member = static_cast<Int16>(v);
}

void CopyText(char* to, std::size_t size, const char* from) {
    CopyPrefixed(to, size, "", from);
}

// Answers -1 for a character that is no hex digit, the NUL included, which hex_decode relies on to
// stop at the end of the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// Joins the two parts and cuts the result silently, keeping one byte for the NUL: with size 8,
// "save: " and "failed" give "save: f". Neither part may lie in out, as it would be overwritten
// while being read.
void CopyPrefixed(char* out, std::size_t size, const char* prefix, const char* text) {
    if (size == 0)
        return;
    std::size_t n = 0;
    for (const char* part : {prefix, text})
        for (const char* p = part; *p != '\0' && n + 1 < size; ++p)
            out[n++] = *p;
    out[n] = '\0';
}

terrain_import_ini::terrain_import_ini() {
    reset();
}
terrain_import_ini::~terrain_import_ini() = default;

// An index outside the table gives an empty text and not a null pointer.
const char* terrain_import_ini::Key(int index) {
    return index >= 0 && index < kTerrainIniKeyCount ? Keys().keys[index] : "";
}

// Loading starts from these values, so a key missing from a file gets its default and not what an
// earlier file had set. It also clears user_copy_unreadable, which matters for the order in
// init().
void terrain_import_ini::reset() {
    for (auto& e : entries) {
        e.key[0] = '\0';
        e.value[0] = '\0';
    }
    for (int c = 0; c < kImportCategoryCount; ++c) {
        ini_import[c] = false;
        ini_pen[c] = 1;
        ini_fill[c] = 1;
        ini_fillpen[c] = 1;
        ini_bckgrnd[c] = 0;
        ini_surface[c] = 0;
        ini_layer[c] = 1;
    }
    include_customs_2d = false;
    customs_2d_pen = 1;
    customs_2d_layer = 1;
    user_import_folder.Clear();
    user_copy_unreadable = false;
    for (auto& v : include_values)
        v = 0;
    folder_text[0] = '\0';
    file_error_text[0] = '\0';
    error_text[0] = '\0';
}

// Keys are compared exactly, including case, and unknown ones are ignored. When a key occurs
// twice, the later usable value wins.
void terrain_import_ini::apply_entry(const char* key, const char* value) {
    int k = 0;
    while (k < kTerrainIniKeyCount && std::strcmp(key, Keys().keys[k]) != 0)
        ++k;
    if (k == kTerrainIniKeyCount)
        return;
    // Position 9, for example, gives group 1 and category 2, which is "pen_roads" and lands in
    // ini_pen[2].
    const int group = k / kImportCategoryCount;
    const int c = k % kImportCategoryCount;
    // The null pointer fills the place of group 0, whose flags are not Int16, so that the group
    // number can serve as the index; the branch below takes group 0 before the array is used.
    Int16* const members[] = {nullptr, ini_pen, ini_fill, ini_fillpen, ini_bckgrnd, ini_surface, ini_layer};
    if (group == 0 || k == 49) {
        // An include key: a number of 32 bits, nonzero = included; anything else leaves the flag.
        const int slot = group == 0 ? c : kImportCategoryCount;
        Int64 v = 0;
        if (!ReadNumber(value, std::numeric_limits<Int32>::min(), std::numeric_limits<Int32>::max(), &v))
            return;
        // The number is kept as read beside the flag: "2" stores 2 and switches the category on.
        // fill_entries() later brings it back to 0 or 1.
        include_values[slot] = static_cast<Int32>(v);
        if (group == 0)
            ini_import[c] = v != 0;
        else
            include_customs_2d = v != 0;
    } else if (group < kGroupCount) {
        ReadInt16(value, &members[group][c]);
    } else if (k == 50) {
        ReadInt16(value, &customs_2d_pen);
    } else if (k == 51) {
        ReadInt16(value, &customs_2d_layer);
    } else {
        // An unusable hex value leaves the folder empty, so that the default folder is taken.
        if (!hex_decode(value, folder_text, sizeof folder_text))
            folder_text[0] = '\0';
        user_import_folder = GS::UniString::FromUtf8(folder_text);
    }
}

// When the file cannot be read, no entry is applied and the object is left with the values of
// reset().
bool terrain_import_ini::init_loader(GS::UniString path, bool absolute) {
    reset();
    if (!MiniIniConfigRead(path, absolute, entries, kTerrainIniEntryCount, file_buffer, kIniFileBufferSize,
                           file_error_text)) {
        CopyPrefixed(error_text, sizeof error_text, "terrain_import_ini::init_loader() / ", file_error_text);
        return false;
    }
    // An empty key ends the loop, which works because the reader clears the unused slots and
    // stores no entry without a key.
    for (UInt32 i = 0; i < kTerrainIniEntryCount && entries[i].key[0] != '\0'; ++i)
        apply_entry(entries[i].key, entries[i].value);
    return true;
}

// Loads the file next to the add-on first and then the user's copy, if there is one. The second
// load resets the members again, so the copy replaces the first file's values as a whole and is
// not merged with them. The answer is 0 just when the first file fails; later trouble still gives
// 1.
Int32 terrain_import_ini::init() {
    IO::Location docs;
    const bool haveDocs =
        IO::fileSystem.GetSpecialLocation(IO::FileSystem::CommonDocuments, &docs) == NoError;
    if (haveDocs && IO::fileSystem.IsFolder(docs)) {
        IO::Location app = docs;
        if (app.AppendToLocal(IO::Name(def_terrain_import_foldername_app)) == NoError &&
            !IO::fileSystem.IsFolder(app))
            IO::Folder(docs).CreateFolder(IO::Name(def_terrain_import_foldername_app),
                                          IO::AcceptEmptyAccessRights);
    }
    if (!init_loader(GS::UniString(def_terrain_import_filename_ini), false))
        return 0;
    IO::Location user = docs;
    // The load is the last link of the chain, so the block runs when the copy exists but fails to
    // load.
    if (haveDocs && user.AppendToLocal(IO::Name(def_terrain_import_foldername_app)) == NoError &&
        user.AppendToLocal(IO::Name(def_terrain_import_filename_ini)) == NoError &&
        IO::File(user, IO::File::Fail).GetStatus() == NoError && !init_loader(user.ToDisplayText(), true)) {
        // The defaults stand in for a copy that could not be read; that copy is kept from
        // being overwritten unless it holds nothing to lose.
        UInt64 length = 0;
        // This must follow init_loader(), whose reset() would clear the flag. A length that cannot
        // be found out counts as content worth keeping.
        user_copy_unreadable =
            IO::File(user, IO::File::Fail).GetDataLength(&length) != NoError || length != 0;
    }
    IO::Location documents;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::UserDocuments, &documents) != NoError)
        return 1;
    IO::Location def = documents;
    if (def.AppendToLocal(IO::Name(def_terrain_import_foldername_app)) != NoError)
        return 1;
    // The folder is empty here when no file gave a usable one.
    if (user_import_folder.IsEmpty())
        user_import_folder = def.ToDisplayText();
    // Just the default folder is created when missing; a different folder named in the settings is
    // left as it is.
    if (IO::fileSystem.IsFolder(documents) && !IO::fileSystem.IsFolder(def) &&
        user_import_folder == def.ToDisplayText())
        IO::Folder(documents).CreateFolder(IO::Name(def_terrain_import_foldername_app),
                                           IO::AcceptEmptyAccessRights);
    return 1;
}

// Entry k gets key k, so the table needs at least as many slots as there are keys. folder_text
// must already hold the folder, which save() sees to.
void terrain_import_ini::fill_entries() {
    for (int c = 0; c < kImportCategoryCount; ++c)
        include_values[c] = ini_import[c] ? 1 : 0;
    include_values[kImportCategoryCount] = include_customs_2d ? 1 : 0;
    // There is no placeholder for group 0 here, unlike in apply_entry(), hence the index group -
    // 1: position 48 is group 6, category 6, and reads ini_layer[6].
    const Int16* const members[] = {ini_pen, ini_fill, ini_fillpen, ini_bckgrnd, ini_surface, ini_layer};
    for (int k = 0; k < kTerrainIniKeyCount; ++k) {
        MiniIniEntry& e = entries[k];
        CopyText(e.key, sizeof e.key, Keys().keys[k]);
        const int group = k / kImportCategoryCount;
        const int c = k % kImportCategoryCount;
        if (group == 0)
            std::snprintf(e.value, sizeof e.value, "%d", include_values[c]);
        else if (group < kGroupCount)
            std::snprintf(e.value, sizeof e.value, "%hd", members[group - 1][c]);
        else if (k == 49)
            std::snprintf(e.value, sizeof e.value, "%d", include_values[kImportCategoryCount]);
        else if (k == 50)
            std::snprintf(e.value, sizeof e.value, "%hd", customs_2d_pen);
        else if (k == 51)
            std::snprintf(e.value, sizeof e.value, "%hd", customs_2d_layer);
        else
            hex_encode(folder_text, e.value, sizeof e.value);
    }
}

// Answers 1 when the file was written and 0 with error_text set otherwise. The folder is trimmed
// in the member itself, so the caller sees the shortened text afterwards.
Int32 terrain_import_ini::save() {
    if (user_copy_unreadable) {
        // file_error_text still holds the reader's failure: nothing was read or written since.
        CopyPrefixed(error_text, sizeof error_text,
                     "terrain_import_ini::save() / the user's settings file exists but could not be read, so "
                     "it is not replaced: terrain_import_ini::init_loader() / ",
                     file_error_text);
        return 0;
    }
    error_text[0] = '\0';
    // Slots beyond the known keys must have an empty key, or the writer would output what an
    // earlier load left in them.
    for (auto& e : entries)
        e.key[0] = '\0';
    user_import_folder.Trim();
    const std::string folder = user_import_folder.ToUtf8();
    if (folder.size() > kMaxFolderBytes) {
        std::snprintf(
            error_text, sizeof error_text,
            "terrain_import_ini::save() / the import folder is too long (%u bytes of UTF-8, at most %u).",
            static_cast<unsigned>(folder.size()), static_cast<unsigned>(kMaxFolderBytes));
        return 0;
    }
    CopyText(folder_text, sizeof folder_text, folder.c_str());
    fill_entries();
    IO::Location target;
    if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::CommonDocuments, &target) != NoError ||
        !IO::fileSystem.IsFolder(target)) {
        CopyText(error_text, sizeof error_text,
                 "terrain_import_ini::save() / IO::FileSystem::CommonDocuments path does not exist ???");
        return 0;
    }
    // The parent is remembered because target is extended next, while CreateFolder works from the
    // parent.
    const IO::Location docs = target;
    if (target.AppendToLocal(IO::Name(def_terrain_import_foldername_app)) != NoError) {
        CopyText(error_text, sizeof error_text,
                 "terrain_import_ini::save() / IO::FileSystem::CommonDocuments + "
                 "def_terrain_import_foldername_app "
                 "AppendToLocal() failed.");
        return 0;
    }
    if (!IO::fileSystem.IsFolder(target))
        IO::Folder(docs).CreateFolder(IO::Name(def_terrain_import_foldername_app),
                                      IO::AcceptEmptyAccessRights);
    // The result of creating the folder is not looked at; whether the folder exists now is what
    // decides.
    if (!IO::fileSystem.IsFolder(target)) {
        CopyText(error_text, sizeof error_text,
                 "terrain_import_ini::save() / IO::FileSystem::CommonDocuments + "
                 "def_terrain_import_foldername_app "
                 "path does not exist and cannot be created.");
        return 0;
    }
    if (target.AppendToLocal(IO::Name(def_terrain_import_filename_ini)) != NoError) {
        CopyText(error_text, sizeof error_text,
                 "terrain_import_ini::save() / IO::FileSystem::CommonDocuments + "
                 "def_terrain_import_foldername_app + "
                 "def_terrain_import_filename_ini AppendToLocal() failed.");
        return 0;
    }
    if (!MiniIniConfigWrite(target.ToDisplayText(), true, entries, kTerrainIniEntryCount, file_buffer,
                            kIniFileBufferSize, file_error_text)) {
        CopyPrefixed(error_text, sizeof error_text, "terrain_import_ini::save() / ", file_error_text);
        return 0;
    }
    return 1;
}

// With all set, flags and values are both taken over. Without it, this object's flags stay and
// choose what is copied: if just water is on here, just the water values change. The import folder
// and the entry table are not touched in either case.
void terrain_import_ini::merge(const terrain_import_ini& source, bool all) {
    for (int c = 0; c < kImportCategoryCount; ++c) {
        if (!all && !ini_import[c])
            continue;
        if (all)
            ini_import[c] = source.ini_import[c];
        ini_pen[c] = source.ini_pen[c];
        ini_fill[c] = source.ini_fill[c];
        ini_fillpen[c] = source.ini_fillpen[c];
        ini_bckgrnd[c] = source.ini_bckgrnd[c];
        ini_surface[c] = source.ini_surface[c];
        ini_layer[c] = source.ini_layer[c];
    }
    if (all)
        include_customs_2d = source.include_customs_2d;
    if (all || include_customs_2d) {
        customs_2d_pen = source.customs_2d_pen;
        customs_2d_layer = source.customs_2d_layer;
    }
}

// Writes two capital digits per byte, so "A]" becomes "415D" and needs 5 bytes with the NUL. If
// the space runs out, the output is emptied so that no half-encoded text is left.
bool terrain_import_ini::hex_encode(const char* bytes, char* output, std::size_t outputSize) {
    static const char digits[] = "0123456789ABCDEF";
    if (outputSize == 0)
        return false;
    std::size_t o = 0;
    for (const char* p = bytes; *p != '\0'; ++p) {
        if (o + 2 >= outputSize) { // two digits and the final NUL must fit
            output[0] = '\0';
            return false;
        }
        // A plain char can be negative, and shifting it would then give an index outside digits.
        const auto b = static_cast<unsigned char>(*p);
        output[o++] = digits[b >> 4];
        output[o++] = digits[b & 0x0F];
    }
    output[o] = '\0';
    return true;
}

// Accepts both cases of digits and rejects the text as a whole on the first bad pair, leaving
// output empty. An odd count such as "415" fails because the last pair has the NUL as its second
// digit.
bool terrain_import_ini::hex_decode(const char* text, char* output, std::size_t outputSize) {
    if (outputSize == 0)
        return false;
    std::size_t o = 0;
    const char* p = text;
    // The second digit of a pair is read only after the first was found to be a digit, so a
    // NUL in either place ends the loop without reading past the text.
    while (*p != '\0') {
        const int high = HexDigit(p[0]);
        const int low = high < 0 ? -1 : HexDigit(p[1]);
        // The pair "00" is refused because the byte it stands for would end the decoded text
        // early.
        if (high < 0 || low < 0 || (high == 0 && low == 0) || o + 1 >= outputSize) {
            output[0] = '\0';
            return false;
        }
        // "5D" gives 5 * 16 + 13 = 93, the code of ']'.
        output[o++] = static_cast<char>(high * 16 + low);
        p += 2;
    }
    output[o] = '\0';
    return true;
}
