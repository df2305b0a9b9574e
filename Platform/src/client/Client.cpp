/*
 * Keeps the host's function table and token in one static Binding and offers the first wrappers
 * over it. Bind and SetToken fill it separately, and RawEntry looks up a slot in it.
 */
#include "API/Client.hpp"

namespace HostApi {

namespace {

// The table and token of this add-on; the host hands both over.
struct Binding {
    const API::FuncPtr* table = nullptr;
    UInt32 count = 0;
    API::HostToken token = 0;
};

Binding& State() {
    static Binding binding;
    return binding;
}

struct UndoableContext {
    const std::function<GSErrCode()>* body;
};

GSErrCode RunBody(void* context) {
    return (*static_cast<UndoableContext*>(context)->body)();
}

} // namespace

void Bind(const API::FuncPtr* table, UInt32 count) {
    State().table = table;
    // A null table forces the count to zero, so the two fields stay consistent.
    State().count = table == nullptr ? 0 : count;
}

// Clears the token as well as the table.
void Unbind() {
    State() = Binding{};
}
bool IsBound() {
    return State().table != nullptr;
}
void SetToken(API::HostToken token) {
    State().token = token;
}
void ClearToken() {
    State().token = 0;
}
API::HostToken Token() {
    return State().token;
}

API::FuncPtr RawEntry(API::Slot slot) {
    const auto index = static_cast<UInt32>(slot);
    const Binding& b = State();
    // An unbound table or a slot at or past count gives null instead of a read outside the table.
    if (b.table == nullptr || index >= b.count)
        return nullptr;
    return b.table[index];
}

GSErrCode GetOwnLocation(IO::Location* location) {
    return Call<API::OwnLocationFn>(API::Slot::OwnLocation, location);
}

GSErrCode GetOwnResModule(GSResModule* module) {
    return Call<API::OwnResModuleFn>(API::Slot::OwnResModule, module);
}

GSErrCode Environment(UInt32 code, void* p1, void* p2, void* p3) {
    return Call<API::EnvironmentFn>(API::Slot::Environment, code, p1, p2, p3);
}

GSErrCode RegisterMenu(Int32 itemListId, Int32 promptListId, Int32 position, Int32 flags) {
    return CallNoToken<API::RegisterMenuFn>(API::Slot::RegisterMenu, itemListId, promptListId, position,
                                            flags);
}

GSErrCode InstallMenuHandler(Int32 itemListId, API::MenuHandlerFn handler) {
    return Call<API::InstallMenuHandlerFn>(API::Slot::InstallMenuHandler, itemListId, handler);
}

// The host gets a plain function pointer, so the std::function travels by address in the context
// and RunBody unpacks it. Both context and title are only borrowed: the context lives in this
// stack frame and is gone once the call returns.
GSErrCode CallUndoableCommand(const GS::UniString& title, const std::function<GSErrCode()>& body) {
    UndoableContext context{&body};
    return Call<API::UndoableCommandFn>(API::Slot::UndoableCommand, &title, &RunBody,
                                        static_cast<void*>(&context));
}

} // namespace HostApi
