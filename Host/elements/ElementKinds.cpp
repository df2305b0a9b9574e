/*
 * Holds the table through which a type's defaults, read, print and draw functions are found. The
 * five 2D kinds share the same four functions, which tell the kinds apart themselves.
 */
#include "ElementKinds.hpp"

#include "Element2d.hpp"
#include "ElementObject.hpp"

namespace HostSim {

const std::vector<ElementKind>& ElementKinds() {
    // Built once, on the first call, and not changed afterwards, so the row pointers that
    // FindElementKind returns stay valid.
    static const std::vector<ElementKind> kinds = {
        {API::ElementType::Object, "object", &SetObjectDefaults, &ReadObject, &PrintObject, &DrawObject},
        {API::ElementType::Line, "line", &Set2dDefaults, &Read2dElement, &Print2dElement, &Draw2dElement},
        {API::ElementType::Polyline, "polyline", &Set2dDefaults, &Read2dElement, &Print2dElement,
         &Draw2dElement},
        {API::ElementType::Circle, "circle", &Set2dDefaults, &Read2dElement, &Print2dElement, &Draw2dElement},
        {API::ElementType::Arc, "arc", &Set2dDefaults, &Read2dElement, &Print2dElement, &Draw2dElement},
        {API::ElementType::Text, "text", &Set2dDefaults, &Read2dElement, &Print2dElement, &Draw2dElement},
    };
    return kinds;
}

// The caller must test for nullptr before it uses a function of the row.
const ElementKind* FindElementKind(API::ElementType type) {
    for (const ElementKind& k : ElementKinds())
        if (k.type == type)
            return &k;
    return nullptr;
}

} // namespace HostSim
