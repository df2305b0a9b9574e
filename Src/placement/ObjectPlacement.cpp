/*
 * Places each generated library part as one object of the open project. Every object goes through
 * the same steps: the host's defaults fill a cleared record and memo, the part's own parameters
 * replace those in the memo, layer, position and level are set, and the host creates the element.
 * The defaults must come first, because reading them clears the memo and would drop parameters
 * already put there. The handles stay with the memo scope, whose destructor gives them back to the
 * host.
 */
#include "placement/ObjectPlacement.hpp"

#include "API/ElementClient.hpp"
#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"
#include "shell/Report.hpp"

#include <cstring>

namespace {

// Counts whole records only, so a trailing partial one is dropped: 100 bytes with entries of 48
// give 2. A null handle or a size of 0 or less gives 0.
std::size_t RecordsIn(GSConstHandle handle, std::size_t entry) {
    if (handle == nullptr)
        return 0;
    const GSSize size = BMGetHandleSize(handle);
    return size <= 0 ? 0 : static_cast<std::size_t>(size) / entry;
}

// Makes one generated object; the memo is released on every path, also when an exception passes.
void PlaceOne(const ObjectGenerationInfo& info, double x, double y, double storyLevel, double angle) {
    API::ElementRecord element;
    ElementMemoScope scope;
    API::ElementMemo& memo = scope.Memo();
    if (const GSErrCode err = GetObjectDefaults(element, memo); err != NoError) {
        ReportMessage("Error while getting default settings of TIBROVA geometries: %d",
                      static_cast<int>(err));
        return;
    }
    Int32 count = 0;
    if (const GSErrCode err = FetchObjectParameters(info.libpart.index, memo, &count); err != NoError) {
        ReportMessage("Error while getting parameters of TIBROVA geometries: %d", static_cast<int>(err));
        return;
    }
    element.header.layer = info.layer;
    element.object.x = x;
    element.object.y = y;
    // The level is relative to the current story: a z offset of 0.1 on a story at 3.0 gives -2.9.
    element.object.level = info.z_offset - storyLevel;
    element.object.angle = angle;
    element.object.libIndex = info.libpart.index;
    element.object.useOwnPens = 1;
    element.object.useOwnMaterials = 1;
    if (const GSErrCode err = HostApi::ElementCreate(&element, &memo); err != NoError)
        ReportMessage("Error while placing TIBROVA geometries: %d", static_cast<int>(err));
}

} // namespace

ElementMemoScope::~ElementMemoScope() {
    HostApi::DisposeElementMemo(&memo_);
}

GSErrCode GetObjectDefaults(API::ElementRecord& element, API::ElementMemo& memo) {
    // Both records are overwritten without releasing anything, so the memo must not own handles
    // when it is passed in.
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    element.header.type = API::ElementType::Object;
    return HostApi::ElementGetDefaults(&element, &memo);
}

GSErrCode FetchObjectParameters(Int32 libIndex, API::ElementMemo& memo, Int32* count) {
    *count = 0;
    double a = 0.0, b = 0.0;
    Int32 given = 0;
    GSHandle params = nullptr;
    const GSErrCode err = HostApi::GetLibPartParams(libIndex, &a, &b, &given, &params);
    // The new handle stays in a local until the call has succeeded, so a failure leaves the memo's
    // earlier parameters in place.
    if (err != NoError) {
        HostApi::ReleaseLibPartParams(&params);
        return err;
    }
    // The old handle is released before its pointer is overwritten; from then on the memo owns the
    // new one, and disposing of the memo releases it. With a handle of 10 records, a given count
    // of 12 becomes 10 and one of -1 becomes 0.
    HostApi::ReleaseLibPartParams(&memo.params);
    memo.params = params;
    const std::size_t held = RecordsIn(params, sizeof(API::ParamRecord));
    *count = given < 0 ? 0 : static_cast<std::size_t>(given) > held ? static_cast<Int32>(held) : given;
    return NoError;
}

// The pointer leads into the handle's block, so one taken before FetchObjectParameters is stale
// after it.
API::ParamRecord* MemoParameters(API::ElementMemo& memo) {
    return memo.params == nullptr ? nullptr : reinterpret_cast<API::ParamRecord*>(*memo.params);
}

double ReadCurrentStoryLevel() {
    API::StoryInfo info;
    std::memset(&info, 0, sizeof info);
    double level = 0.0;
    if (HostApi::GetStoryList(&info) == NoError && info.stories != nullptr) {
        // Story numbers can be negative while the records start at 0: with a first story of -2,
        // current story 0 is record 2. An index outside the handle leaves the level at 0.
        const long index = static_cast<long>(info.currentStory) - static_cast<long>(info.firstStory);
        if (index >= 0 && static_cast<std::size_t>(index) < RecordsIn(info.stories, sizeof(API::StoryRecord)))
            level = reinterpret_cast<const API::StoryRecord*>(*info.stories)[index].level;
    }
    // The handle is tested apart from the call's result, so it is also released when the call
    // failed or the index was out of range.
    if (info.stories != nullptr)
        BMKillHandle(&info.stories);
    return level;
}

GSErrCode PlaceGeneratedObjects(const GS::Array<ObjectGenerationInfo>& objects, double x, double y,
                                double storyLevel, double angle) {
    for (const ObjectGenerationInfo& info : objects)
        PlaceOne(info, x, y, storyLevel, angle);
    return NoError;
}
