// Objects of the open project made from library parts: the generated parts of one import and the
// shared steps of every object placement (the host's defaults, the part's parameters in the memo).
#pragma once

#include "API/ElementRecords.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Array.hpp"

// One generated library part to place as an object.
struct ObjectGenerationInfo {
    API::LibPartRecord libpart; // as the builder left it; its library index places the part
    Int16 layer = 0;
    double z_offset = 0.0;
};

// An element's memo that is released through the host when the scope ends, also when an
// exception passes.
class ElementMemoScope {
public:
    ElementMemoScope() = default;
    ~ElementMemoScope();
    ElementMemoScope(const ElementMemoScope&) = delete;
    ElementMemoScope& operator=(const ElementMemoScope&) = delete;
    API::ElementMemo& Memo() { return memo_; }

private:
    API::ElementMemo memo_{};
};

// The host's defaults for an object into a cleared record and memo.
GSErrCode GetObjectDefaults(API::ElementRecord& element, API::ElementMemo& memo);

// The parameters of the part of `libIndex` replace the memo's; *count is the number of parameter
// records the memo then holds (the host's count, never more than its handle holds).
GSErrCode FetchObjectParameters(Int32 libIndex, API::ElementMemo& memo, Int32* count);

// The parameter records of the memo, `count` of them.
API::ParamRecord* MemoParameters(API::ElementMemo& memo);

// The level of the current story; 0 when the story list cannot be read.
double ReadCurrentStoryLevel();

// The body of "Placing TIBROVA elements": one object per entry at the kept position and angle,
// its level its z offset less the story level. A failing object is reported and skipped; 0.
GSErrCode PlaceGeneratedObjects(const GS::Array<ObjectGenerationInfo>& objects, double x, double y,
                                double storyLevel, double angle);
