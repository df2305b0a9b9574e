// The add-on's typed calls of elements, the polygon split and the story list.
#pragma once

#include "API/Client.hpp"
#include "API/ElementRecords.hpp"

namespace HostApi {

GSErrCode ElementGetDefaults(API::ElementRecord* element, API::ElementMemo* memo);
GSErrCode ElementCreate(API::ElementRecord* element, API::ElementMemo* memo);
// Frees every handle of the memo (passes no token).
GSErrCode DisposeElementMemo(API::ElementMemo* memo);
// Splits an irregular polygon; the pieces handle holds `pieceCount` polygon records.
GSErrCode SplitPolygon(const API::PolygonRecord* polygon, Int32* pieceCount, API::PolygonRecord*** pieces);
// Frees the handles of one piece of a split.
GSErrCode DisposePolygon(API::PolygonRecord* polygon);
GSErrCode GetStoryList(API::StoryInfo* stories);

} // namespace HostApi
