#include "AttributesModule.hpp"

#include "AttributeTables.hpp"
#include "Host.hpp"

namespace HostSim {

namespace {

void Install(Host& host) {
    AttributeTables(host.TheProject()).EnsureDefaults();
}

void Show(Host& host, std::FILE* out) {
    AttributeTables t(host.TheProject());
    std::fprintf(out, "attributes: %zu pens, %zu fill types, %zu surfaces, %zu layers\n",
                 t.PopupList(0).size(), t.PopupList(2).size(), t.PopupList(17).size(),
                 t.PopupList(18).size());
}

} // namespace

ModuleDef AttributesModule() {
    ModuleDef m;
    m.name = "attributes";
    m.install = &Install;
    m.show = &Show;
    return m;
}

} // namespace HostSim
