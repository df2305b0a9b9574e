#include "FakeHost.hpp"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace TestSupport {

namespace {

FakeHost* g_current = nullptr;

GSErrCode OwnLocation(API::HostToken, IO::Location* location) {
    FakeHost& h = FakeHost::Current();
    if (h.ownLocationFailure)
        return *h.ownLocationFailure;
    *location = IO::Location(GS::UniString::FromUtf8(h.ownLocation));
    return NoError;
}

GSErrCode OwnResModule(API::HostToken, GSResModule* module) {
    *module = FakeHost::Current().resModule;
    return NoError;
}

GSErrCode Environment(API::HostToken, UInt32 code, void* p1, void*, void*) {
    FakeHost& h = FakeHost::Current();
    if (code != API::FourCC("APPL"))
        return API::APIERR_BADPARS;
    // Counted before the failure check, so a failed call uses up a language too. With two
    // languages, calls 0, 1 and 2 answer the first, the second and the second again.
    const std::size_t index = static_cast<std::size_t>(h.applCalls++);
    if (h.applFailure)
        return *h.applFailure;
    auto* record = static_cast<API::ApplicationInfoRecord*>(p1);
    const auto& langs = h.languages;
    // The empty list is handled first, because size() - 1 would wrap around on it.
    record->languageCode = GS::UniString::FromUtf8(langs.empty() ? "" : langs[std::min(index, langs.size() - 1)]);
    return NoError;
}

GSErrCode RegisterMenu(Int32 itemListId, Int32 promptListId, Int32 position, Int32 flags) {
    FakeHost& h = FakeHost::Current();
    // A value of 2 fails the call made while one menu is recorded. The failed call is not
    // recorded, so a repeat fails as well.
    if (h.failMenuRegistrationAt != 0 && static_cast<int>(h.menus.size()) + 1 == h.failMenuRegistrationAt)
        return h.menuFailure;
    h.menus.push_back({itemListId, promptListId, position, flags});
    return NoError;
}

GSErrCode InstallMenuHandler(API::HostToken, Int32 itemListId, API::MenuHandlerFn) {
    FakeHost::Current().handlers.push_back(itemListId);
    return NoError;
}

void Report(API::HostToken, const GS::UniString* format, Int32 flag, ...) {
    FakeHost& h = FakeHost::Current();
    const std::string fmt = format->ToUtf8();
    va_list args;
    va_start(args, flag);
    // vsnprintf uses up the argument list it reads, and two passes are needed: one on the copy to
    // measure the text, one on the original to write it.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt.c_str(), copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, fmt.c_str(), args);
    va_end(args);
    h.reports.push_back(text);
    h.reportFormats.push_back(fmt);
}

// Runs the body at once and hands its result back as the command's own.
GSErrCode Undoable(API::HostToken, const GS::UniString*, API::UndoableBodyFn body, void* context) {
    return body(context);
}

} // namespace

FakeHost::FakeHost(UInt32 tableSize) : table_(tableSize, nullptr) {
    // Thrown before g_current changes, so the first FakeHost stays in place; the destructor does
    // not run for an object whose constructor threw.
    if (g_current != nullptr)
        throw std::logic_error("one FakeHost at a time");
    g_current = this;
    Set(API::Slot::OwnLocation, reinterpret_cast<API::FuncPtr>(&OwnLocation));
    Set(API::Slot::OwnResModule, reinterpret_cast<API::FuncPtr>(&OwnResModule));
    Set(API::Slot::Environment, reinterpret_cast<API::FuncPtr>(&Environment));
    Set(API::Slot::RegisterMenu, reinterpret_cast<API::FuncPtr>(&RegisterMenu));
    Set(API::Slot::InstallMenuHandler, reinterpret_cast<API::FuncPtr>(&InstallMenuHandler));
    Set(API::Slot::Report, reinterpret_cast<API::FuncPtr>(&Report));
    Set(API::Slot::UndoableCommand, reinterpret_cast<API::FuncPtr>(&Undoable));
    // The table is never resized after this, so the pointer handed over stays valid as long as the
    // object lives.
    HostApi::Bind(table_.data(), tableSize);
    HostApi::SetToken(0x1234);
}

FakeHost::~FakeHost() {
    // Unbinding comes first, while table_ still exists; members are destroyed after this body.
    HostApi::Unbind();
    g_current = nullptr;
}

void FakeHost::Blank(API::Slot slot) { table_[static_cast<UInt32>(slot)] = nullptr; }
void FakeHost::Set(API::Slot slot, API::FuncPtr fn) { table_[static_cast<UInt32>(slot)] = fn; }
// Needs a living FakeHost, since g_current is null otherwise.
FakeHost& FakeHost::Current() { return *g_current; }

} // namespace TestSupport
