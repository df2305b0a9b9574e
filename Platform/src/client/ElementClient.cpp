/*
 * Forwards element, polygon and story requests to their slots in the host's function table and
 * returns the host's error code unchanged.
 */
#include "API/ElementClient.hpp"

namespace HostApi {

GSErrCode ElementGetDefaults(API::ElementRecord* element, API::ElementMemo* memo) {
    return Call<API::ElementGetDefaultsFn>(API::Slot::ElementGetDefaults, element, memo);
}

GSErrCode ElementCreate(API::ElementRecord* element, API::ElementMemo* memo) {
    return Call<API::ElementCreateFn>(API::Slot::ElementCreate, element, memo);
}

// The memo is released through CallNoToken, whereas DisposePolygon uses Call.
GSErrCode DisposeElementMemo(API::ElementMemo* memo) {
    return CallNoToken<API::MemoReleaseFn>(API::Slot::MemoRelease, memo);
}

// The input polygon is const; the count and the pieces go through pointers supplied by the caller.
GSErrCode SplitPolygon(const API::PolygonRecord* polygon, Int32* pieceCount, API::PolygonRecord*** pieces) {
    return Call<API::PolygonSplitFn>(API::Slot::PolygonSplit, polygon, pieceCount, pieces);
}

GSErrCode DisposePolygon(API::PolygonRecord* polygon) {
    return Call<API::PolygonReleaseFn>(API::Slot::PolygonRelease, polygon);
}

GSErrCode GetStoryList(API::StoryInfo* stories) {
    return Call<API::StoryListFn>(API::Slot::StoryList, stories);
}

} // namespace HostApi
