// The add-on's side of the function table: binding, the host token and typed calls.
// Linked statically into each add-on, so each holds its own table and token.
// An empty slot, a slot beyond the table or a call before binding yields APIERR_NOTSUPPORTED
// without a call.
#pragma once

#include "API/Codes.hpp"
#include "API/ShellRecords.hpp"

#include <functional>
#include <type_traits>

namespace HostApi {

void Bind(const API::FuncPtr* table, UInt32 count);
void Unbind();
bool IsBound();
void SetToken(API::HostToken token);
void ClearToken();
API::HostToken Token();

// The entry of a slot, or nullptr when it is empty or missing.
API::FuncPtr RawEntry(API::Slot slot);
template <class Fn> Fn Entry(API::Slot slot) {
    return reinterpret_cast<Fn>(RawEntry(slot));
}

// Calls a slot with the token first; APIERR_NOTSUPPORTED when the entry is empty.
template <class Fn, class... A> GSErrCode Call(API::Slot slot, A... args) {
    Fn fn = Entry<Fn>(slot);
    if (fn == nullptr)
        return API::APIERR_NOTSUPPORTED;
    return fn(Token(), args...);
}
// The same for the few calls that pass no token.
template <class Fn, class... A> GSErrCode CallNoToken(API::Slot slot, A... args) {
    Fn fn = Entry<Fn>(slot);
    if (fn == nullptr)
        return API::APIERR_NOTSUPPORTED;
    return fn(args...);
}

GSErrCode GetOwnLocation(IO::Location* location);
GSErrCode GetOwnResModule(GSResModule* module);
GSErrCode Environment(UInt32 code, void* p1 = nullptr, void* p2 = nullptr, void* p3 = nullptr);
GSErrCode RegisterMenu(Int32 itemListId, Int32 promptListId, Int32 position, Int32 flags);
GSErrCode InstallMenuHandler(Int32 itemListId, API::MenuHandlerFn handler);
// Runs body inside one undoable command; the body's result is the call's result.
GSErrCode CallUndoableCommand(const GS::UniString& title, const std::function<GSErrCode()>& body);

namespace detail {
template <class T>
inline constexpr bool IsReportValue =
    std::is_arithmetic_v<T> || std::is_same_v<T, const char*> || std::is_same_v<T, char*>;
}

// The host's report call: a printf-style format, a flag, then numbers and 8-bit texts.
template <class... A> void WriteReport(const GS::UniString& format, Int32 flag, A... values) {
    static_assert((detail::IsReportValue<A> && ...), "report values are numbers or 8-bit texts");
    if (auto fn = Entry<API::ReportFn>(API::Slot::Report))
        fn(Token(), &format, flag, values...);
}

} // namespace HostApi
