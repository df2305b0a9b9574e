#include "ElementKinds.hpp"

#include "ElementObject.hpp"

namespace HostSim {

const std::vector<ElementKind>& ElementKinds() {
    static const std::vector<ElementKind> kinds = {
        {API::ElementType::Object, "object", &SetObjectDefaults, &ReadObject, &PrintObject, &DrawObject},
    };
    return kinds;
}

const ElementKind* FindElementKind(API::ElementType type) {
    for (const ElementKind& k : ElementKinds())
        if (k.type == type)
            return &k;
    return nullptr;
}

} // namespace HostSim
