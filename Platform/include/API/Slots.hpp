// The host's function table: slot numbers shared by both host versions and the signature
// of every operation. Version 27's extra slots come after version 26's last one.
// Calls pass the host token first, except menu registration, section open and write,
// the memo release and the attribute-definitions release.
#pragma once

#include "GS/Array.hpp"
#include "GS/UniString.hpp"
#include "IO/Location.hpp"

namespace API {

using HostToken = std::uintptr_t;
using FuncPtr = void (*)();

// SetImportedFuncAddrsFn hands over a table pointer without a length, so the count that
// HostApi::Bind needs must come from the host version. The highest slot named below is 110, which
// lies inside both sizes.
constexpr UInt32 TableSize26 = 625;
constexpr UInt32 TableSize27 = 648;

// Each value is a position in the host's table, so renumbering one selects a different function.
// HostApi::Entry casts the entry to whatever signature the caller names, and the compiler cannot
// notice a slot paired with the wrong Fn type.
enum class Slot : UInt32 {
    OwnLocation = 3,
    OwnResModule = 4,
    // One entry serves many requests: the code decides what the three untyped pointers must point
    // to.
    Environment = 5, // four-character codes: 'APPL', 'GGEO', 'SGEO', 'OWLP'
    // Goes through CallNoToken; a token passed first would shift every argument by one place.
    RegisterMenu = 10,
    InstallMenuHandler = 11,
    // Returns void and is variadic, so WriteReport fetches the entry itself and silently does
    // nothing when it is empty.
    Report = 20,
    // Takes a plain function pointer, so any state of the body has to travel through the context
    // pointer.
    UndoableCommand = 30,
    ElementGetDefaults = 40,
    ElementCreate = 41,
    MemoRelease = 42,
    PolygonSplit = 43,
    // Takes the token, unlike MemoRelease.
    PolygonRelease = 44,
    LibPartGetParams = 45,
    LibraryListGet = 60,
    LibraryListSet = 61,
    LibraryAdd = 62,
    CopyFiles = 63,
    LibPartCreate = 70,
    SectionOpen = 71,
    SectionWrite = 72,
    // Takes the token although SectionOpen and SectionWrite do not. None of the later two calls
    // names a section, so the order open, write, close is what ties them together.
    SectionClose = 73,
    ParamContentBuild = 74,
    ParamSetDetails = 75,
    SectionAdd = 76,
    LibPartSave = 77,
    LibPartSearch = 78,
    LibPartRegister = 79,
    AttrGetByName = 90,
    AttrCreate = 91,
    AttrDefsRelease = 92,
    PenGet = 93,
    StoryList = 100,
    PopupSetup = 110, // 'SUCC'
};

// The array reference accepts exactly four characters and the terminating zero; a literal of
// another length does not compile.
constexpr UInt32 FourCC(const char (&c)[5]) {
    // The first character lands in the highest byte: "GGEO" gives 0x4747454F. Going through UInt8
    // first keeps a negative char from spreading sign bits over the other bytes. The section types
    // in LibraryRecords.hpp use the opposite order, so FourCC("CSD3") is 0x43534433, not
    // SectionScript3D.
    return (UInt32(UInt8(c[0])) << 24) | (UInt32(UInt8(c[1])) << 16) | (UInt32(UInt8(c[2])) << 8) |
           UInt32(UInt8(c[3]));
}

// Records named here are defined in the record headers of their area.
struct EnvironmentRecord;
// Forward declarations are enough because the signatures below use these types only behind
// pointers. The record headers include this one, so including them here would be circular.
struct MenuParams;
struct ElementRecord;
struct ElementMemo;
struct PolygonRecord;
// A pointer to GS::Array of this incomplete type is fine in a signature, but code that creates
// such an array needs LibraryRecords.hpp.
struct LibraryInfo;
struct LibPartRecord;
struct SectionHeader;
struct ParamDetails;
struct AttributeRecord;
struct AttributeDefs;
struct PenRecord;
struct StoryInfo;

// Entry functions that the add-on hands to the host.
using EnvironmentCheckFn = Int32 (*)(EnvironmentRecord* env);
using MenusInstallFn = GSErrCode (*)();
using InitialiseFn = GSErrCode (*)(HostToken token);
using ReleaseFn = GSErrCode (*)();
using MenuHandlerFn = GSErrCode (*)(const MenuParams* params);
using UndoableBodyFn = GSErrCode (*)(void* context);

// Operations of the table.
using OwnLocationFn = GSErrCode (*)(HostToken, IO::Location* location);
using OwnResModuleFn = GSErrCode (*)(HostToken, GSResModule* module);
using EnvironmentFn = GSErrCode (*)(HostToken, UInt32 code, void* p1, void* p2, void* p3);
using RegisterMenuFn = GSErrCode (*)(Int32 itemListId, Int32 promptListId, Int32 position, Int32 flags);
using InstallMenuHandlerFn = GSErrCode (*)(HostToken, Int32 itemListId, MenuHandlerFn handler);
using ReportFn = void (*)(HostToken, const GS::UniString* format, Int32 flag, ...);
using UndoableCommandFn = GSErrCode (*)(HostToken, const GS::UniString* title, UndoableBodyFn body,
                                        void* context);
using ElementGetDefaultsFn = GSErrCode (*)(HostToken, ElementRecord* element, ElementMemo* memo);
using ElementCreateFn = GSErrCode (*)(HostToken, ElementRecord* element, ElementMemo* memo);
using MemoReleaseFn = GSErrCode (*)(ElementMemo* memo);
using PolygonSplitFn = GSErrCode (*)(HostToken, const PolygonRecord* polygon, Int32* pieceCount,
                                     PolygonRecord*** pieces);
using PolygonReleaseFn = GSErrCode (*)(HostToken, PolygonRecord* polygon);
using LibPartGetParamsFn = GSErrCode (*)(HostToken, Int32 libIndex, double* a, double* b, Int32* count,
                                         GSHandle* params);
using LibraryListGetFn = GSErrCode (*)(HostToken, GS::Array<LibraryInfo>* list, Int32* reportedIndex);
using LibraryListSetFn = GSErrCode (*)(HostToken, const GS::Array<LibraryInfo>* list);
using LibraryAddFn = GSErrCode (*)(HostToken, const IO::Location* folder);
using CopyFilesFn = GSErrCode (*)(HostToken, const IO::Location* target, const GS::Array<IO::Location>* files,
                                  bool overwrite);
using LibPartCreateFn = GSErrCode (*)(HostToken, LibPartRecord* part);
using SectionOpenFn = GSErrCode (*)(const SectionHeader* section);
using SectionWriteFn = GSErrCode (*)(Int32 length, const char* text);
using SectionCloseFn = GSErrCode (*)(HostToken);
using ParamContentBuildFn = GSErrCode (*)(HostToken, const LibPartRecord* part, GSHandle params, double a,
                                          double b, Int32 hiddenA, Int32 hiddenB, GSHandle* content);
using ParamSetDetailsFn = GSErrCode (*)(HostToken, GSHandle content, const ParamDetails* details);
using SectionAddFn = GSErrCode (*)(HostToken, const SectionHeader* section, GSHandle content);
using LibPartSaveFn = GSErrCode (*)(HostToken, LibPartRecord* part);
using LibPartSearchFn = GSErrCode (*)(HostToken, LibPartRecord* part);
using LibPartRegisterFn = GSErrCode (*)(HostToken, LibPartRecord* part);
using AttrGetByNameFn = GSErrCode (*)(HostToken, AttributeRecord* attribute);
using AttrCreateFn = GSErrCode (*)(HostToken, AttributeRecord* attribute, AttributeDefs* defs);
using AttrDefsReleaseFn = GSErrCode (*)(AttributeDefs* defs);
using PenGetFn = GSErrCode (*)(HostToken, PenRecord* pen);
using StoryListFn = GSErrCode (*)(HostToken, StoryInfo* stories);
using PopupSetupFn = GSErrCode (*)(HostToken, UInt32 code, void* setup);

} // namespace API
