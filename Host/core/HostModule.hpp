// What a host module hands to the host: its table entries, and the hooks the host calls around
// a session. Each module makes one of these in its own file (see docs/architecture.md) and
// hostsim lists the modules it runs with; an in-process test host lists the ones it needs.
#pragma once

#include "API/Slots.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace HostSim {

class Host;
class PlanPicture;

// One table entry: where it goes, the function and the name that --fail-call and --blank-slot use.
struct SlotEntry {
    API::Slot slot;
    API::FuncPtr fn;
    const char* name;
};

// The host's clock of the time spent inside its slot handlers (Timing.hpp); nothing without a host.
void SlotHandlerBegins();
void SlotHandlerEnds();

namespace detail {

// The table gets a wrapper of each handler that runs it on the host's clock: one wrapper per
// handler of a signature, each calling the handler kept at its own place.
template <class R, class... A> struct TimedSlots {
    static constexpr std::size_t Capacity = 48;
    static inline R (*handlers[Capacity])(A...) = {};

    template <std::size_t K> static R Call(A... args) {
        struct Scope {
            Scope() { SlotHandlerBegins(); }
            ~Scope() { SlotHandlerEnds(); }
            Scope(const Scope&) = delete;
            Scope& operator=(const Scope&) = delete;
        } scope;
        return handlers[K](args...);
    }
    template <std::size_t... K> static API::FuncPtr At(std::size_t k, std::index_sequence<K...>) {
        static constexpr R (*calls[])(A...) = {&Call<K>...};
        return reinterpret_cast<API::FuncPtr>(calls[k]);
    }
    static API::FuncPtr Wrap(R (*fn)(A...)) {
        for (std::size_t k = 0; k < Capacity; ++k)
            if (handlers[k] == fn || handlers[k] == nullptr) {
                handlers[k] = fn;
                return At(k, std::make_index_sequence<Capacity>());
            }
        return reinterpret_cast<API::FuncPtr>(fn); // beyond the wrappers: off the clock
    }
};

} // namespace detail

template <class R, class... A> SlotEntry MakeSlot(API::Slot slot, R (*fn)(A...), const char* name) {
    return {slot, detail::TimedSlots<R, A...>::Wrap(fn), name};
}
// Handlers of other shapes (a variable argument list) stay off the clock.
template <class Fn> SlotEntry MakeSlot(API::Slot slot, Fn fn, const char* name) {
    return {slot, reinterpret_cast<API::FuncPtr>(fn), name};
}

// A four-character code of the environment call that a module answers; its --fail-call name is
// the code itself.
struct EnvironmentEntry {
    const char* code; // "APPL"
    GSErrCode (*answer)(void* p1, void* p2, void* p3);
};

// A --set key that a module reads, with what its value must be.
struct SettingKey {
    const char* key;
    const char* expects;                       // for the refusal: "an integer", "auto, never or always"
    bool (*accepts)(const std::string& value); // nullptr: any text
};

struct ModuleDef {
    std::string name;
    std::vector<SlotEntry> slots;
    std::vector<EnvironmentEntry> environment;
    std::vector<SettingKey> settings;
    // After the slots and codes are in place: the module's project area, session state.
    void (*install)(Host& host) = nullptr;
    void (*beforeRun)(Host& host) = nullptr;             // before a command runs
    void (*afterRun)(Host& host) = nullptr;              // after a command (persist, checks)
    void (*show)(Host& host, std::FILE* out) = nullptr;  // its part of `hostsim show`
    void (*menus)(Host& host, std::FILE* out) = nullptr; // its part of `hostsim menus`
    // The add-on's handler of a menu command, for `run ID` and `import` (the module that keeps
    // the handlers answers); nullptr when it has none.
    API::MenuHandlerFn (*menuHandler)(Host& host, Int32 listId) = nullptr;
    // Its lines of the summary of `hostsim import`: what the command changed in its area, from
    // `before` (the whole project as it was before the command) to the project as it stands.
    void (*summary)(Host& host, const nlohmann::json& before, std::FILE* out) = nullptr;
    // For `hostsim import`: the --set key of the folder it writes its pictures into (import
    // points it at <home>/pictures unless the user chose one), and the files it writes there.
    const char* picturesKey = nullptr;
    std::vector<std::string> pictureFiles;
    // What it adds to the plan picture of the whole project (elements' PlanPicture.hpp), after
    // the elements have drawn themselves.
    void (*drawPlan)(Host& host, PlanPicture& plan) = nullptr;
};

} // namespace HostSim
