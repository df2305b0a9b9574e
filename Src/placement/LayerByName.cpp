/*
 * Turns layer names into layer indices, creating a layer when the lookup finds none, and keeps
 * account of the elements lost when that fails. A failed Find remembers its name and error, each
 * Lost call adds one element to that entry, and Report writes the totals. Lost belongs right after
 * a Find that returned 0, since a successful Find leaves the remembered entry as it was.
 */
#include "API/AttributeClient.hpp"
#include "API/Codes.hpp"
#include "placement/DrawingSteps.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <cstring>

UInt32 GetLayerByName(const std::string& name, GSErrCode* error) {
    API::AttributeRecord layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.kind = API::AttributeKind::Layer;
    // 8-bit text up to its first zero, cut to the longest name the host keeps.
    const std::size_t length = std::min<std::size_t>(std::strlen(name.c_str()), API::AttributeNameLimit);
    std::memcpy(layer.header.name, name.c_str(), length);
    *error = NoError;
    if (HostApi::GetAttributeByName(&layer) == NoError)
        return static_cast<UInt32>(layer.header.index);
    // The index is what the create left: a layer that exists already answers with its own.
    const GSErrCode created = HostApi::CreateAttribute(&layer, nullptr);
    // The index decides, not the create's result. When there is neither an index nor an error, the
    // general code stands in, so a returned 0 still comes with an error.
    if (layer.header.index > 0)
        return static_cast<UInt32>(layer.header.index);
    *error = created != NoError ? created : API::APIERR_GENERAL;
    return 0;
}

UInt32 GetLayerByName(const std::string& name) {
    GSErrCode error = NoError;
    return GetLayerByName(name, &error);
}

UInt32 DrawingLayers::Find(const std::string& name) {
    GSErrCode error = NoError;
    const UInt32 index = GetLayerByName(name, &error);
    if (index != 0)
        return index;
    const auto same = [&](const Failure& f) { return f.name == name && f.error == error; };
    if (std::find_if(failures_.begin(), failures_.end(), same) == failures_.end())
        failures_.push_back({name, error, 0});
    // Kept as a position, which stays right when the list grows.
    last_ =
        static_cast<std::size_t>(std::find_if(failures_.begin(), failures_.end(), same) - failures_.begin());
    return 0;
}

void DrawingLayers::Lost() {
    if (last_ < failures_.size())
        ++failures_[last_].lost;
}

void DrawingLayers::Report() const {
    // One message per name and error: three Lost calls after the same failure give one line with
    // 3, and a failure that lost nothing stays silent.
    for (const Failure& f : failures_)
        if (f.lost > 0)
            ReportMessage("Error while placing TIBROVA geometries: the layer \"%s\" cannot be created (%s); "
                          "elements not placed: %lld",
                          f.name.c_str(), ErrorName(f.error), static_cast<long long>(f.lost));
}
