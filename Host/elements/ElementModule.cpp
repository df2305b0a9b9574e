/*
 * Answers the add-on's calls for elements, polygons and stories, and reports on the elements a
 * project holds. ElementModule gives the host the table of slots, settings and hooks through which
 * the functions here are reached. Create checks a record and appends an entry to the project's
 * "elements" array; show, the import summary and the file writers later read that array. An
 * entry's serial is its position counted from 1, so the array is only appended to here. The create
 * counters are shared state that Install and BeforeRun set back to zero.
 */
#include "ElementModule.hpp"

#include "Element2d.hpp"
#include "ElementKinds.hpp"
#include "ElementMesh.hpp"
#include "ElementObject.hpp"
#include "MeshFiles.hpp"
#include "PlanPicture.hpp"
#include "PolygonSplit.hpp"
#include "PolygonTriangulation.hpp"
#include "StoryList.hpp"
#include "attributes/AttributesModule.hpp"
#include "core/Host.hpp"
#include "shell/ShellModule.hpp"

#include "API/Codes.hpp"
#include "GS/Memory.hpp"

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace HostSim {

namespace {

// Gives the array itself, so a push_back changes the project. An area holding anything but an
// array is replaced by an empty one.
nlohmann::json& Elements(Host& host) {
    auto& area = host.TheProject().Area("elements");
    if (!area.is_array())
        area = nlohmann::json::array();
    return area;
}

// Creates of this run, for elements.reject and mesh.irregular=first.
struct RunCounters {
    // Counts the creates that got past the undo, injected-failure and null checks, whether or not
    // they then succeed.
    int creates = 0;
    // Counts only meshes that were read without a problem and whose outline spans a plane.
    int meshCreates = 0;
};
// One set for the whole process. It outlives a run, hence the resets in Install and BeforeRun.
RunCounters& Counters() {
    static RunCounters counters;
    return counters;
}

// Looks up the create's number in the list of K:CODE items. With "2:17,4:9" the second create
// answers 17, the fourth 9, and the third gives nullopt and goes on. If K occurs twice the first
// item wins. An item that cannot be read is logged and passed over, and the rest still count.
std::optional<GSErrCode> RejectedCreate(Host& host, int nth) {
    const auto rule = host.Setting("elements.reject");
    if (!rule)
        return std::nullopt;
    for (const auto& item : Split(*rule, ',')) {
        const auto colon = item.find(':');
        if (colon == std::string::npos)
            continue;
        const auto k = ParseInteger(item.substr(0, colon));
        const auto code = ParseInteger(item.substr(colon + 1));
        if (!k || !code) {
            host.Log("host", "elements.reject item is not K:CODE: " + item);
            continue;
        }
        if (*k == nth)
            return static_cast<GSErrCode>(*code);
    }
    return std::nullopt;
}

// "never" and "always" answer without looking at the outline. "first" refuses only the first mesh
// that gets this far, so a second attempt goes through whatever its shape. Any other value, "auto"
// included, tests the outline itself.
bool IrregularAnswer(Host& host, const std::vector<PlanePoint>& ring, int meshNth) {
    const std::string rule = host.Setting("mesh.irregular").value_or("auto");
    if (rule == "never")
        return false;
    if (rule == "always")
        return true;
    if (rule == "first")
        return meshNth == 1;
    return IsIrregularOutline(ring);
}

// The caller sets header.type beforehand, since it picks the defaults. An injected failure is
// answered before the pointers are looked at. The memo must be given even for a mesh, though only
// the other kinds write to it.
GSErrCode GetDefaults(API::HostToken token, API::ElementRecord* element, API::ElementMemo* memo) {
    Host& host = TheHost();
    host.CheckToken(token, "ElementGetDefaults");
    if (auto f = host.InjectedFailure("ElementGetDefaults"))
        return *f;
    if (element == nullptr || memo == nullptr)
        return API::APIERR_BADPARS;
    if (element->header.type == API::ElementType::Mesh) {
        SetMeshDefaults(*element);
        return NoError;
    }
    const ElementKind* kind = FindElementKind(element->header.type);
    // A row without a defaults function answers the same as a type with no row.
    if (kind == nullptr || kind->defaults == nullptr)
        return API::APIERR_BADELEMENTTYPE;
    kind->defaults(*element, *memo);
    return NoError;
}

// A create of any kind but the mesh: the kind's fields into a new entry of the project.
GSErrCode CreateOfKind(Host& host, const ElementKind& kind, const API::ElementRecord& element,
                       const API::ElementMemo& memo) {
    auto& elements = Elements(host);
    // Members are put in one by one (a braced list would copy each value once more).
    nlohmann::json entry(nlohmann::json::value_t::object);
    // Works on the object inside `entry`, so the fields land there directly. emplace does not
    // overwrite: a key put in twice would keep its first value.
    auto& fields = entry.get_ref<nlohmann::json::object_t&>();
    fields.emplace("command", CurrentUndoTitle(host));
    fields.emplace("layer", element.header.layer);
    // The entry is appended only after the kind has read it, so a refused create uses up no
    // serial. With 4 elements present the new one gets 5, the same number the log line below takes
    // from the size after the push.
    fields.emplace("serial", elements.size() + 1);
    fields.emplace("story", CurrentStory(host));
    fields.emplace("type", static_cast<int>(kind.type));
    fields.emplace("undo", CurrentUndoIndex(host));
    std::string problem;
    // The answer when the kind refuses without choosing a code of its own. A row without a read
    // function also ends here, with an empty reason in the log.
    GSErrCode refusal = API::APIERR_BADPARS;
    if (kind.read == nullptr || !kind.read(host, element, memo, entry, &problem, &refusal)) {
        host.Log("host", std::string(kind.name) + " refused: " + problem);
        return refusal;
    }
    elements.push_back(std::move(entry));
    host.Log("host", std::string(kind.name) + " " + std::to_string(elements.size()) + " created in \"" +
                         CurrentUndoTitle(host) + "\"");
    return NoError;
}

// The order of the checks decides what is counted and which code the add-on sees: undo scope,
// injected failure, null pointers, the reject list, and only then the element itself. Every
// refusal returns before the push, so the project does not change.
GSErrCode Create(API::HostToken token, API::ElementRecord* element, API::ElementMemo* memo) {
    Host& host = TheHost();
    host.CheckToken(token, "ElementCreate");
    if (!InUndoableCommand(host)) {
        host.Log("host", "element creation outside an undoable command refused");
        return API::APIERR_NEEDSUNDOSCOPE;
    }
    if (auto f = host.InjectedFailure("ElementCreate"))
        return *f;
    if (element == nullptr || memo == nullptr)
        return API::APIERR_BADPARS;
    // Counted ahead of the reject list, so a rejected create takes a number too. With "1:17" the
    // first create fails and the add-on's retry is number 2, which is not rejected.
    const int nth = ++Counters().creates;
    if (auto code = RejectedCreate(host, nth)) {
        host.Log("host", "element create " + std::to_string(nth) + " rejected with " + Hex(*code));
        return *code;
    }
    if (element->header.type != API::ElementType::Mesh) {
        const ElementKind* kind = FindElementKind(element->header.type);
        if (kind == nullptr)
            return API::APIERR_BADELEMENTTYPE;
        return CreateOfKind(host, *kind, *element, *memo);
    }
    std::string problem;
    MeshData mesh;
    // The level vertices stay in the memo until they are packed into the project.
    if (!ReadMesh(*element, *memo, &mesh, &problem, false)) {
        host.Log("host", "mesh refused: " + problem);
        return API::APIERR_BADPARS;
    }
    // Comes before the irregular test, so points that all lie on one line answer APIERR_BADPOLY
    // under any mesh.irregular rule and do not use up the "first" one.
    if (!SpansAPlane(mesh.Ring())) {
        host.Log("host", "mesh refused: fewer than 3 outline points off one line");
        return API::APIERR_BADPOLY;
    }
    // The counter goes up whatever the rule is, as the argument is evaluated before the rule is
    // read.
    if (IrregularAnswer(host, mesh.Ring(), ++Counters().meshCreates)) {
        host.Log("host", "mesh outline irregular");
        return API::APIERR_IRREGULARPOLY;
    }
    auto& elements = Elements(host);
    mesh.serial = static_cast<UInt32>(elements.size() + 1);
    mesh.undoIndex = CurrentUndoIndex(host);
    mesh.undoTitle = CurrentUndoTitle(host);
    // Read once, so that the story number and its level come from the same state.
    const StoryState stories = ReadStories(host);
    mesh.story = stories.current;
    mesh.storyLevel = stories.CurrentLevel();
    const auto levelVertices = LevelVerticesOf(*element, *memo);
    // The vertices have to be passed separately: ReadMesh was told not to copy them, so
    // mesh.levelVertices is empty and the one-argument MeshToJson would store none.
    elements.push_back(MeshToJson(mesh, levelVertices));
    host.Log("host", "mesh " + std::to_string(mesh.serial) + " created in \"" + mesh.undoTitle + "\" with " +
                         std::to_string(mesh.outline.size()) + " outline points and " +
                         std::to_string(levelVertices.size()) + " level vertices");
    return NoError;
}

// Frees what the memo's handles hold, not the memo struct, which stays the caller's. Takes no
// token, so unlike the other slots it makes no token check.
GSErrCode ReleaseMemo(API::ElementMemo* memo) {
    if (memo == nullptr)
        return API::APIERR_BADPARS;
    // Parameter records own the handles of their array values.
    ReleaseParams(&memo->params);
    // Each handle member of the memo has to be listed here. One that is added to the struct but
    // not to this list would leak on each release.
    for (GSHandle* h : {&memo->coords, &memo->contourEnds, &memo->arcs, &memo->vertexIds, &memo->meshPolyZ,
                        &memo->levelVertices, &memo->levelLineEnds, &memo->textContent})
        BMKillHandle(h);
    for (GSHandle& h : memo->reserved)
        BMKillHandle(&h);
    return NoError;
}

// An injected failure or a null pointer returns before the outputs are touched. After that they
// are set to 0 and null, so they hold no stale values when the split begins.
GSErrCode SplitPolygon(API::HostToken token, const API::PolygonRecord* polygon, Int32* pieceCount,
                       API::PolygonRecord*** pieces) {
    Host& host = TheHost();
    host.CheckToken(token, "PolygonSplit");
    if (auto f = host.InjectedFailure("PolygonSplit"))
        return *f;
    if (polygon == nullptr || pieceCount == nullptr || pieces == nullptr)
        return API::APIERR_BADPARS;
    *pieceCount = 0;
    *pieces = nullptr;
    std::string problem;
    const GSErrCode err = SplitPolygonRecord(host, *polygon, pieceCount, pieces, &problem);
    host.Log("host", err == NoError ? "split into " + std::to_string(*pieceCount) + " pieces"
                                    : "split refused: " + problem);
    return err;
}

// Frees the handles of one polygon record; the record itself is not freed. A caller with several
// pieces calls this once for each.
GSErrCode ReleasePolygon(API::HostToken token, API::PolygonRecord* polygon) {
    Host& host = TheHost();
    host.CheckToken(token, "PolygonRelease");
    if (polygon == nullptr)
        return API::APIERR_BADPARS;
    for (GSHandle* h : {&polygon->coords, &polygon->contourEnds, &polygon->arcs, &polygon->vertexIds,
                        &polygon->vertexOrigins})
        BMKillHandle(h);
    return NoError;
}

GSErrCode Stories(API::HostToken token, API::StoryInfo* info) {
    Host& host = TheHost();
    host.CheckToken(token, "StoryList");
    if (auto f = host.InjectedFailure("StoryList"))
        return *f;
    if (info == nullptr)
        return API::APIERR_BADPARS;
    // While stories.fail is set, each call that gets past the checks above answers with that code,
    // and `info` is not filled.
    if (auto code = host.SettingInteger("stories.fail"))
        return static_cast<GSErrCode>(*code);
    return FillStoryInfo(ReadStories(host), info);
}

// The long lists of a loaded project are packed again as the slots keep them.
void Install(Host& host) {
    // Comes before the early returns, so the counters start over even for a project without
    // elements.
    Counters() = RunCounters{};
    if (!host.TheProject().Has("elements"))
        return;
    auto& elements = host.TheProject().Area("elements");
    if (!elements.is_array())
        return;
    // Each entry is offered to both packers. The mesh one leaves an entry without a "mesh" object
    // as it is.
    for (auto& e : elements) {
        PackMeshLists(e);
        Pack2dLists(e);
    }
}

bool IsIrregularRule(const std::string& v) {
    return v == "auto" || v == "never" || v == "always" || v == "first";
}

// Pieces are separated by ";" and their items by ",". In "1,2,3.5/4;2,3,4" the item 3.5/4 is a
// point and the others are vertex numbers, which start at 1, so 0 is refused. Only the form is
// checked; the polygon is not known yet, so a number may still exceed its vertices.
bool IsSplitRule(const std::string& v) {
    if (v == "auto" || v == "none")
        return true;
    for (const auto& piece : Split(v, ';'))
        for (const auto& item : Split(piece, ',')) {
            const auto slash = item.find('/');
            if (slash != std::string::npos) {
                if (!ParseNumber(item.substr(0, slash)) || !ParseNumber(item.substr(slash + 1)))
                    return false;
            } else if (auto n = ParseInteger(item); !n || *n < 1) {
                return false;
            }
        }
    return true;
}

// Stricter than RejectedCreate: one bad item refuses the whole setting, where the other skips it.
// The range of K is not checked; "0:5" is accepted but matches no create, as they are numbered
// from 1.
bool IsRejectList(const std::string& v) {
    for (const auto& item : Split(v, ',')) {
        const auto colon = item.find(':');
        if (colon == std::string::npos || !ParseInteger(item.substr(0, colon)) ||
            !ParseInteger(item.substr(colon + 1)))
            return false;
    }
    return true;
}

void BeforeRun(Host& h) {
    // Makes the K of elements.reject and the "first" of mesh.irregular count from the start of
    // this run.
    Counters() = RunCounters{};
    // Stories given on the command line become the project's own.
    if (h.Setting("stories.levels") || h.Setting("stories.first") || h.Setting("stories.current"))
        SaveStories(h, ReadStories(h));
}

void AfterRun(Host& h) {
    WriteMeshFiles(h);
    WritePlanPicture(h);
}

// The text comes first, then the same files that AfterRun writes.
void Show(Host& h, std::FILE* out) {
    ShowElements(h, out);
    Show2dCounts(h, out);
    WriteMeshFiles(h);
    WritePlanPicture(h);
}

// The import summary's lines of the elements that the command made: objects by part, meshes, and
// the 2D elements counted by layer and kind.
void Summary(Host& host, const nlohmann::json& before, std::FILE* out) {
    const Project& project = host.TheProject();
    const auto& elements = Member(project.Doc(), "elements");
    // New elements are appended, so those the command made are the ones past the old count. With 3
    // before and 5 now, indexes 3 and 4 are summed up. If the array did not grow, the loop does
    // not run and the totals are 0.
    const std::size_t elementsBefore = EntryCount(Member(before, "elements"));
    // Layer name, then kind name, then count. The maps keep both in sorted order, so the output
    // does not depend on the order of creation.
    std::map<std::string, std::map<std::string, int>> twoD;
    int objects = 0, meshes = 0, twoDTotal = 0;
    // Collected as text because the totals have to be printed ahead of the lines, and they are
    // known only after the loop.
    std::string objectLines, meshLines;
    // The project does not change while it is summed up: each layer's name is looked up once.
    std::map<Int64, std::string> layerNames;
    for (std::size_t i = elementsBefore; i < EntryCount(elements); ++i) {
        const auto& e = elements[i];
        const int type = MemberOr(e, "type", 0);
        const Int64 layerIndex = MemberOr(e, "layer", Int64{0});
        auto known = layerNames.find(layerIndex);
        // A layer without a name in the project is shown by its index, such as "layer 7". That
        // text is kept in the map too, so the lookup is not repeated.
        if (known == layerNames.end()) {
            const auto layerName = AttributeName(project, "layers", layerIndex);
            known = layerNames
                        .emplace(layerIndex,
                                 layerName ? *layerName : "layer " + std::to_string(MemberOr(e, "layer", 0)))
                        .first;
        }
        const std::string& layer = known->second;
        if (type == static_cast<int>(API::ElementType::Object)) {
            ++objects;
            const auto& o = Member(e, "object");
            objectLines += "  " + MemberOr(e, "part", std::string()) + " level " +
                           FixedText(MemberOr(o, "level", 0.0)) + " angle " +
                           FixedText(MemberOr(o, "angle", 0.0)) + " layer \"" + layer + "\"\n";
        } else if (type == static_cast<int>(API::ElementType::Mesh)) {
            ++meshes;
            const auto& part = Member(e, "mesh");
            const Int64 material = MemberOr(part, "material", Int64{0});
            const auto materialName = AttributeName(project, "surfaces", material);
            meshLines += "  mesh " + std::to_string(MemberOr(e, "serial", 0)) + ": " +
                         std::to_string(EntryCount(Member(part, "outline"))) + " outline points, " +
                         std::to_string(EntryCount(Member(part, "levelVertices"))) +
                         " level points, material " + std::to_string(material) +
                         (materialName ? " \"" + *materialName + "\"" : "") + ", layer \"" + layer + "\"\n";
        } else {
            // Everything that is neither an object nor a mesh falls in here. A type with no row in
            // ElementKinds still counts, under the name "element".
            ++twoDTotal;
            const ElementKind* kind = FindElementKind(static_cast<API::ElementType>(type));
            ++twoD[layer][kind != nullptr ? kind->name : "element"];
        }
    }
    std::fprintf(out, "objects: %d\n%s", objects, objectLines.c_str());
    std::fprintf(out, "meshes: %d\n%s", meshes, meshLines.c_str());
    std::fprintf(out, "2D elements: %d\n", twoDTotal);
    // A layer L with 2 of kind a and 5 of kind b prints as "L": a 2 b 5.
    for (const auto& [layer, kinds] : twoD) {
        std::string list;
        for (const auto& [kind, n] : kinds)
            list += " " + kind + " " + std::to_string(n);
        std::fprintf(out, "  \"%s\":%s\n", layer.c_str(), list.c_str());
    }
}

} // namespace

ModuleDef ElementModule() {
    ModuleDef m;
    m.name = "elements";
    // The names given here match those the functions pass to CheckToken and InjectedFailure; a
    // rename has to be made in both places.
    m.slots = {
        MakeSlot(API::Slot::ElementGetDefaults, &GetDefaults, "ElementGetDefaults"),
        MakeSlot(API::Slot::ElementCreate, &Create, "ElementCreate"),
        MakeSlot(API::Slot::MemoRelease, &ReleaseMemo, "MemoRelease"),
        MakeSlot(API::Slot::PolygonSplit, &SplitPolygon, "PolygonSplit"),
        MakeSlot(API::Slot::PolygonRelease, &ReleasePolygon, "PolygonRelease"),
        MakeSlot(API::Slot::StoryList, &Stories, "StoryList"),
    };
    // The keys are the same strings that the code looks up with Setting. The third member is the
    // function that checks a value; the folder settings have none.
    m.settings = {
        {"mesh.irregular", "auto, never, always or first", &IsIrregularRule},
        {"elements.reject", "K:CODE items separated by \",\"", &IsRejectList},
        {"mesh.split", "auto, none or pieces of vertex numbers and x/y points", &IsSplitRule},
        {"stories.levels", "numbers separated by \",\"", &IsNumberList},
        {"stories.first", "an integer", &IsInteger},
        {"stories.current", "an integer", &IsInteger},
        {"stories.fail", "an integer code", &IsInteger},
        {"mesh.picture", "a folder", nullptr},
        {"mesh.obj", "a folder", nullptr},
        {"plan.picture", "a folder", nullptr},
    };
    m.install = &Install;
    m.beforeRun = &BeforeRun;
    m.afterRun = &AfterRun;
    m.show = &Show;
    m.summary = &Summary;
    // Must stay the key of the plan picture's folder setting listed above.
    m.picturesKey = "plan.picture";
    m.pictureFiles = {"plan.svg"};
    return m;
}

// Returns decoded copies in project order. A change to them does not reach the project.
std::vector<MeshData> MeshesOf(Host& host) {
    std::vector<MeshData> meshes;
    const auto& doc = host.TheProject().Doc();
    if (doc.contains("elements"))
        for (const auto& e : doc.at("elements"))
            if (e.value("type", 0) == static_cast<int>(API::ElementType::Mesh))
                meshes.push_back(MeshFromJson(e));
    return meshes;
}

// Prints in project order. Elements whose type has no row, or whose row has no print function, are
// passed over without a line.
void ShowElements(Host& host, std::FILE* out) {
    const auto& doc = host.TheProject().Doc();
    if (!doc.contains("elements") || !doc.at("elements").is_array())
        return;
    for (const auto& e : doc.at("elements")) {
        const auto type = static_cast<API::ElementType>(e.value("type", 0));
        if (type == API::ElementType::Mesh)
            PrintMesh(MeshFromJson(e), out);
        else if (const ElementKind* kind = FindElementKind(type); kind != nullptr && kind->print != nullptr)
            kind->print(e, out);
    }
}

// Returns the number of files written, up to two for each mesh. Without either setting it returns
// before any entry is decoded.
int WriteMeshFiles(Host& host) {
    const auto picture = host.Setting("mesh.picture");
    const auto obj = host.Setting("mesh.obj");
    if (!picture && !obj)
        return 0;
    const auto& doc = host.TheProject().Doc();
    if (!doc.contains("elements") || !doc.at("elements").is_array())
        return 0;
    int written = 0;
    for (const auto& e : doc.at("elements")) {
        if (e.value("type", 0) != static_cast<int>(API::ElementType::Mesh))
            continue;
        const MeshData mesh = MeshFromJson(e);
        // The serial keeps the names apart: mesh 3 becomes mesh-3.svg in the picture folder and
        // mesh-3.obj in the other.
        const std::string name = "mesh-" + std::to_string(mesh.serial);
        // Fresh for each mesh, so a failure is logged once and does not keep the following meshes
        // from being written.
        std::string error;
        if (picture && WriteMeshPicture(mesh, *picture + "/" + name + ".svg", &error))
            ++written;
        if (obj && WriteMeshSurface(mesh, *obj + "/" + name + ".obj", &error))
            ++written;
        if (!error.empty())
            host.Log("host", error);
    }
    return written;
}

} // namespace HostSim
