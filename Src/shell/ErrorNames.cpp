/*
 * Translates numeric error codes into names and descriptions, and reports an API error with a
 * printed line and a beep. The name and description lookups try the exact table first, then the
 * bands of 256 codes, and end with fixed unknown texts, so they return a usable string for every
 * code. ApiErrorName stops after the exact table and accepts only the rows flagged for it. The
 * tables are constant and the texts are string literals, so callers never free a result and may
 * keep the pointer.
 */
#include "shell/ErrorNames.hpp"

#include "GS/Memory.hpp"
#include "GSUtils/Beep.hpp"

namespace {

// One exactly known code with its texts. The lookups return the pointers as they stand, so both
// must be non-null in every row.
struct ErrorRow {
    // Unsigned because the constants lie above the largest Int32 and would not fit a signed field
    // without a cast. FindExact converts them when it compares.
    UInt32 code;
    const char* name;
    const char* description;
    bool inApiTable; // listed by ApiErrorName
};

// 74 codes of the host's API, then 7 of its file-system library.
constexpr ErrorRow kExact[] = {
    {0x81060001u, "APIERR_GENERAL", "General error code.", true},
    {0x81060002u, "APIERR_MEMFULL", "Insufficient memory.", true},
    {0x81060003u, "APIERR_CANCEL", "The operation has been canceled by the user, in case of a long process.",
     true},
    {0x81060065u, "APIERR_BADID", "The passed identifier is not a valid one.", true},
    {0x81060066u, "APIERR_BADINDEX", "The passed index is out of range.", true},
    {0x81060067u, "APIERR_BADNAME", "The passed name is not valid or cannot be found.", true},
    {0x81060068u, "APIERR_BADPARS", "The passed parameters are inconsistent.", true},
    {0x81060069u, "APIERR_BADPOLY", "The passed polygon cannot be interpreted.", true},
    {0x8106006Au, "APIERR_BADDATABASE", "The command cannot be executed on the current database.", true},
    {0x8106006Bu, "APIERR_BADWINDOW", "The command cannot be executed while the current window is active.",
     true},
    {0x8106006Cu, "APIERR_BADKEYCODE", "The key code cannot be found in the listing database.", true},
    {0x8106006Du, "APIERR_BADPLATFORMSIGN", "The passed platform sign is not valid.", true},
    {0x8106006Eu, "APIERR_BADPLANE", "The plane equation is incorrect.", true},
    {0x8106006Fu, "APIERR_BADUSERID", "The passed user identifier is not valid.", true},
    {0x81060070u, "APIERR_BADVALUE", "The passed value is out of the allowed range.", true},
    {0x81060071u, "APIERR_BADELEMENTTYPE", "The function cannot be applied to the passed element type.",
     true},
    {0x81060072u, "APIERR_IRREGULARPOLY",
     "The passed polygon or polyline is irregular. See API_RegularizedPoly.", true},
    {0x810600C9u, "APIERR_NO3D", "The referenced element has no three-dimensional representation.", true},
    {0x810600CAu, "APIERR_NOMORE", "No more database items can be returned.", true},
    {0x810600CBu, "APIERR_NOPLAN",
     "There is no open project. The operation cannot be executed without an open project.", true},
    {0x810600CCu, "APIERR_NOLIB",
     "No library was loaded. The operation cannot be executed without a loaded library. Can be returned by "
     "ACAPI_LibPart_Create.",
     true},
    {0x810600CDu, "APIERR_NOLIBSECT", "The requested library part section cannot be found.", true},
    {0x810600CEu, "APIERR_NOSEL", "The operation needs a selection and nothing is selected.", true},
    {0x810600CFu, "APIERR_NOTEDITABLE", "The referenced element is not editable.", true},
    {0x810600D0u, "APIERR_NOTSUBTYPEOF", "The library part is not a subtype of the given type.", true},
    {0x810600D1u, "APIERR_NOTEQUALMAIN", "The main group identifiers do not match.", true},
    {0x810600D2u, "APIERR_NOTEQUALREVISION", "The revisions of the main group do not match.", true},
    {0x810600D3u, "APIERR_NOTEAMWORKPROJECT", "The open project is not a shared project.", true},
    {0x810600DCu, "APIERR_NOUSERDATA", "The element has no user data attached.", true},
    {0x810600DDu, "APIERR_MOREUSER", "The user data cannot be changed because more users hold it.", true},
    {0x810600DEu, "APIERR_LINKEXIST", "The link already exists.", true},
    {0x810600DFu, "APIERR_LINKNOTEXIST", "The link does not exist.", true},
    {0x810600E0u, "APIERR_WINDEXIST", "The window to be opened already exists.", true},
    {0x810600E1u, "APIERR_WINDNOTEXIST", "The referenced window does not exist.", true},
    {0x810600E2u, "APIERR_UNDOEMPTY", "There is nothing to undo.", true},
    {0x810600E3u, "APIERR_REFERENCEEXIST", "The reference already exists.", true},
    {0x810600E4u, "APIERR_NAMEALREADYUSED", "The name is already in use.", true},
    {0x8106012Du, "APIERR_ATTREXIST", "The attribute already exists.", true},
    {0x8106012Eu, "APIERR_DELETED", "The referenced item has been deleted.", true},
    {0x8106012Fu, "APIERR_LOCKEDLAY", "The referenced layer is locked.", true},
    {0x81060130u, "APIERR_HIDDENLAY", "The referenced layer is hidden.", true},
    {0x81060131u, "APIERR_INVALFLOOR", "The passed story index is not valid.", true},
    {0x81060132u, "APIERR_NOTMINE", "The item is reserved by another member of the shared project.", true},
    {0x81060133u, "APIERR_NOACCESSRIGHT", "The user has no access right for the operation.", true},
    {0x81060134u, "APIERR_BADPROPERTY", "The property is not valid for the element.", false},
    {0x81060135u, "APIERR_BADCLASSIFICATION", "The classification is not valid for the element.", false},
    {0x81060191u, "APIERR_MODULNOTINSTALLED", "The referenced add-on is not installed.", true},
    {0x81060192u, "APIERR_MODULCMDMINE", "The target add-on is the caller add-on itself.", true},
    {0x81060193u, "APIERR_MODULCMDNOTSUPPORTED", "The command is not supported by the target add-on.", true},
    {0x81060194u, "APIERR_MODULCMDVERSNOTSUPPORTED", "The requested command version is not supported.", true},
    {0x81060195u, "APIERR_NOMODULEDATA", "No module data is stored under the given name.", true},
    {0x810601F5u, "APIERR_PAROVERLAP", "Paragraph ranges overlap.", true},
    {0x810601F6u, "APIERR_PARMISSING", "A paragraph range is missing.", true},
    {0x810601F7u, "APIERR_PAROVERFLOW", "A paragraph range runs past the end of the text.", true},
    {0x810601F8u, "APIERR_PARIMPLICIT", "A paragraph range is given implicitly where it must be explicit.",
     true},
    {0x810601FEu, "APIERR_RUNOVERLAP", "Text run ranges overlap.", true},
    {0x810601FFu, "APIERR_RUNMISSING", "A text run range is missing.", true},
    {0x81060200u, "APIERR_RUNOVERFLOW", "A text run range runs past the end of the text.", true},
    {0x81060201u, "APIERR_RUNIMPLICIT", "A text run range is given implicitly where it must be explicit.",
     true},
    {0x81060202u, "APIERR_RUNPROTECTED", "The text run is protected and cannot be changed.", true},
    {0x81060208u, "APIERR_EOLOVERLAP", "End-of-line positions overlap.", true},
    {0x81060212u, "APIERR_TABOVERLAP", "Tabulator positions overlap.", true},
    {0x81060385u, "APIERR_NOTINIT", "The command needs initialization by an other API call.", true},
    {0x81060386u, "APIERR_NESTING", "The API function is not reentrant and was called again while running.",
     true},
    {0x81060387u, "APIERR_NOTSUPPORTED",
     "The command is not supported by the server application. It is not environment dependent. The server "
     "application cannot execute the command generally.",
     true},
    {0x81060388u, "APIERR_REFUSEDCMD",
     "The command was refused by the server application in the current state.", true},
    {0x81060389u, "APIERR_REFUSEDPAR", "The passed parameters were refused by the server application.", true},
    {0x8106038Au, "APIERR_READONLY",
     "The specified location is read - only. Can be returned by ACAPI_LibPart_Create.", true},
    {0x8106038Bu, "APIERR_SERVICEFAILED", "The invoked service of the server application failed.", true},
    {0x8106038Cu, "APIERR_COMMANDFAILED",
     "The invoked undoable command threw an exception. Can be returned by ACAPI_CallUndoableCommand.", true},
    {0x8106038Du, "APIERR_NEEDSUNDOSCOPE",
     "The called command should be encapsulated in a ACAPI_CallUndoableCommand scope.", true},
    {0x810603E9u, "APIERR_MISSINGCODE", "The code of the library part is missing.", true},
    {0x810603EAu, "APIERR_MISSINGDEF", "The definition of the library part is missing.", true},
    {0x810603EBu, "APIERR_BADCLASSIFICATIONFORATTR", "APIERR_BADCLASSIFICATIONFORATTR", false},
    {0x81010100u, "FileNotFound", "File is not found, connection failed.", false},
    {0x81010101u, "NotAFile", "Not a file was specified, connection failed.", false},
    {0x81010102u, "AccessDenied", "Access to file or file data is denied.", false},
    {0x81010103u, "CreationError", "Creation of the file is failed.", false},
    {0x81010104u, "NoMoreOSFile", "File can not be opened because there is no free OS handle.", false},
    {0x81010105u, "IllegalPosition", "Illegal file position was specified.", false},
    {0x81010106u, "InvalidTime", "Invalid time is encountered.", false},
};

// A block of codes that share one name and description, used when a code has no row of its own.
// The texts tell the kind of error, not the single code.
struct BandRow {
    // Lowest code of the band; FindBand derives the last one as first + 0xFF. The starts are at
    // least 0x100 apart, so no two bands overlap and their order does not matter.
    UInt32 first;
    const char* name;
    const char* description;
};

// Bands of 256 codes of the file-system library, tried after the exact codes.
constexpr BandRow kBands[] = {
    {0x81010000u, "LocationErrors", "Unknown LocationErrors"},
    {0x81010100u, "FileErrors", "Unknown FileErrors"},
    {0x81010200u, "FolderErrors", "Unknown FolderErrors"},
    {0x81010300u, "FileSystemErrors", "Unknown FileSystemErrors"},
    {0x81010400u, "TreeEnumeratorErrors", "Unknown TreeEnumeratorErrors"},
    {0x81010500u, "RelativeLocationErrors", "Unknown RelativeLocationErrors"},
    {0x81010600u, "TypeErrors", "Unknown TypeErrors"},
    {0x81010700u, "URLErrors", "Unknown URLErrors"},
    {0x81010800u, "ZipErrors", "Unknown ZipErrors"},
    {0x81010900u, "CodeChannelErrors", "Unknown CodeChannelErrors"},
};

constexpr const char* kUnknownName = "UNKNOWN???";
constexpr const char* kUnknownDescription = "This error code is not in the collection";

// Adding or removing a row stops the build until this count is changed as well. It checks the
// number only: a code entered twice would pass.
static_assert(sizeof kExact / sizeof kExact[0] == 81, "81 exact codes");

// Scans from the top and returns the first match, or null when no row has the code. The table
// needs no sorting, but if a code were entered twice the later row would never be reached.
const ErrorRow* FindExact(Int32 code) {
    // The row's code is converted to signed to match the argument: 0x81060003 compares as
    // -2130313213.
    for (const auto& row : kExact)
        if (static_cast<Int32>(row.code) == code)
            return &row;
    return nullptr;
}

// Finds the band that contains the code, or null. It knows nothing of the exact rows, so callers
// must try FindExact first.
const BandRow* FindBand(Int32 code) {
    // The range test needs the unsigned value, as the band starts are written unsigned:
    // -2130640381 becomes 0x81010203, which falls in the band starting at 0x81010200.
    const auto u = static_cast<UInt32>(code);
    // Both ends belong to the band: 0x810101FF is still in FileErrors, and 0x81010200 is the first
    // of FolderErrors.
    for (const auto& band : kBands)
        if (u >= band.first && u <= band.first + 0xFFu)
            return &band;
    // Reached by codes outside 0x81010000 to 0x810109FF, such as 0, or -39, which is 0xFFFFFFD9 as
    // unsigned.
    return nullptr;
}

} // namespace

// The exact table must come first because its file codes also lie inside a band: 0x81010100 gives
// "FileNotFound", but with the order reversed it would give only "FileErrors".
const char* ErrorName(Int32 code) {
    if (const ErrorRow* row = FindExact(code))
        return row->name;
    // A code such as 0x81010107 has no exact row and gets the band's name, "FileErrors".
    if (const BandRow* band = FindBand(code))
        return band->name;
    return kUnknownName;
}

// Takes the same steps in the same order as ErrorName, so that both answers for a code come from
// the same row. A change to the order in one function has to be made in the other too.
const char* ErrorDescription(Int32 code) {
    if (const ErrorRow* row = FindExact(code))
        return row->description;
    // For 0x81010107 this gives "Unknown FileErrors", the partner of the name "FileErrors".
    if (const BandRow* band = FindBand(code))
        return band->description;
    return kUnknownDescription;
}

const char* ApiErrorName(Int32 code) {
    const ErrorRow* row = FindExact(code);
    // The null test stands before the flag, so a missing row is never dereferenced; a missing row
    // and an unflagged one give the same text.
    return row != nullptr && row->inApiTable ? row->name : "???";
}

void ReportApiError(const char* what, Int32 code) {
    // The caller's text is passed as an argument and not as the format, so a percent sign in it is
    // not taken for a conversion. It must be a terminated string.
    DBPrintf("%s: %s", what, ApiErrorName(code));
    GSSysBeep();
}
