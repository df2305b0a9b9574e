/*
 * Forwards attribute and pen requests to their slots in the host's function table and returns the
 * host's error code unchanged.
 */
#include "API/AttributeClient.hpp"

namespace HostApi {

GSErrCode GetAttributeByName(API::AttributeRecord* attribute) {
    return Call<API::AttrGetByNameFn>(API::Slot::AttrGetByName, attribute);
}

GSErrCode CreateAttribute(API::AttributeRecord* attribute, API::AttributeDefs* defs) {
    return Call<API::AttrCreateFn>(API::Slot::AttrCreate, attribute, defs);
}

// This goes through CallNoToken, unlike the other wrappers here.
GSErrCode DisposeAttributeDefs(API::AttributeDefs* defs) {
    return CallNoToken<API::AttrDefsReleaseFn>(API::Slot::AttrDefsRelease, defs);
}

GSErrCode GetPen(API::PenRecord* pen) {
    return Call<API::PenGetFn>(API::Slot::PenGet, pen);
}

} // namespace HostApi
