#include "API/AttributeClient.hpp"
#include "placement/DrawingSteps.hpp"

#include <algorithm>
#include <cstring>

UInt32 GetLayerByName(const std::string& name) {
    API::AttributeRecord layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.kind = API::AttributeKind::Layer;
    // 8-bit text up to its first zero, cut to the longest name the host keeps.
    const std::size_t length = std::min<std::size_t>(std::strlen(name.c_str()), API::AttributeNameLimit);
    std::memcpy(layer.header.name, name.c_str(), length);
    if (HostApi::GetAttributeByName(&layer) == NoError)
        return static_cast<UInt32>(layer.header.index);
    HostApi::CreateAttribute(&layer, nullptr); // its result is not examined: the index is what it left
    return static_cast<UInt32>(layer.header.index);
}
