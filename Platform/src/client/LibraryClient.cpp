/*
 * Wraps the host's library functions: the library list, file copying, library parts and their
 * sections and parameters. The wrappers pass their arguments to a table slot and return the host's
 * error code. ReleaseLibPartParams is different, as it frees a parameter handle itself with the
 * memory manager.
 */
#include "API/LibraryClient.hpp"

#include "GS/Memory.hpp"

#include <cstdint>

namespace HostApi {

GSErrCode GetLibraryList(GS::Array<API::LibraryInfo>* list, Int32* reportedIndex) {
    return Call<API::LibraryListGetFn>(API::Slot::LibraryListGet, list, reportedIndex);
}

// The host receives the address of the caller's list, not a copy made here.
GSErrCode SetLibraryList(const GS::Array<API::LibraryInfo>& list) {
    return Call<API::LibraryListSetFn>(API::Slot::LibraryListSet, &list);
}

GSErrCode AddLibrary(const IO::Location& folder) {
    return Call<API::LibraryAddFn>(API::Slot::LibraryAdd, &folder);
}

GSErrCode CopyFilesInto(const IO::Location& target, const GS::Array<IO::Location>& files, bool overwrite) {
    return Call<API::CopyFilesFn>(API::Slot::CopyFiles, &target, &files, overwrite);
}

GSErrCode SetLibPartOverwrite(bool on) {
    // The switch's value travels as the first argument itself.
    return Environment(API::FourCC("OWLP"), reinterpret_cast<void*>(static_cast<std::intptr_t>(on ? 1 : 0)));
}

GSErrCode CreateLibPart(API::LibPartRecord* part) {
    return Call<API::LibPartCreateFn>(API::Slot::LibPartCreate, part);
}

GSErrCode OpenSection(const API::SectionHeader& section) {
    return CallNoToken<API::SectionOpenFn>(API::Slot::SectionOpen, &section);
}

GSErrCode WriteSection(Int32 length, const char* text) {
    return CallNoToken<API::SectionWriteFn>(API::Slot::SectionWrite, length, text);
}

GSErrCode CloseSection() {
    return Call<API::SectionCloseFn>(API::Slot::SectionClose);
}

// The handle stored in *content is of the type that SetParamDetails and AddSection take. The two
// Int32 zeros are fixed arguments of the slot.
GSErrCode BuildParamContent(const API::LibPartRecord& part, GSHandle params, double a, double b,
                            GSHandle* content) {
    return Call<API::ParamContentBuildFn>(API::Slot::ParamContentBuild, &part, params, a, b, Int32{0},
                                          Int32{0}, content);
}

GSErrCode SetParamDetails(GSHandle content, const API::ParamDetails& details) {
    return Call<API::ParamSetDetailsFn>(API::Slot::ParamSetDetails, content, &details);
}

GSErrCode AddSection(const API::SectionHeader& section, GSHandle content) {
    return Call<API::SectionAddFn>(API::Slot::SectionAdd, &section, content);
}

GSErrCode SaveLibPart(API::LibPartRecord* part) {
    return Call<API::LibPartSaveFn>(API::Slot::LibPartSave, part);
}

GSErrCode SearchLibPart(API::LibPartRecord* part) {
    return Call<API::LibPartSearchFn>(API::Slot::LibPartSearch, part);
}

GSErrCode GetLibPartParams(Int32 libIndex, double* a, double* b, Int32* count, GSHandle* params) {
    return Call<API::LibPartGetParamsFn>(API::Slot::LibPartGetParams, libIndex, a, b, count, params);
}

GSErrCode RegisterLibPart(API::LibPartRecord* part) {
    return Call<API::LibPartRegisterFn>(API::Slot::LibPartRegister, part);
}

// Frees a parameter handle along with the array handles inside its records. A null pointer or a
// null handle is accepted and does nothing.
void ReleaseLibPartParams(GSHandle* params) {
    if (params == nullptr || *params == nullptr)
        return;
    const GSSize size = BMGetHandleSize(*params);
    // The record count comes from the size of the block, so a block of three records gives 3 and
    // an empty one skips the loop.
    const auto count = static_cast<std::size_t>(size) / sizeof(API::ParamRecord);
    auto* records = reinterpret_cast<API::ParamRecord*>(**params);
    for (std::size_t i = 0; i < count; ++i)
        if (records[i].kind == API::ParamKindArray)
            BMKillHandle(&records[i].value.array);
    BMKillHandle(params);
}

} // namespace HostApi
