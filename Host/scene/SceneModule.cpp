#include "SceneModule.hpp"

#include "core/Host.hpp"
#include "elements/ElementModule.hpp"
#include "library/LibraryModule.hpp"

#include "API/ElementRecords.hpp"
#include "API/LibraryRecords.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace HostSim {

namespace {

// A missing area comes back as a shared null value and not as an error, so callers test for the
// array or object they need before they walk it.
const nlohmann::json& AreaOf(Host& host, const char* name) {
    static const nlohmann::json none;
    const auto& doc = host.TheProject().Doc();
    return doc.contains(name) ? doc.at(name) : none;
}

// The material of attribute index `index` (the surfaces table of the attribute area): its name,
// surface colour and texture.
SceneMaterial MaterialOf(Host& host, Int64 index) {
    // These values remain for an index that the table does not hold, so a mesh with an unknown
    // material still gets a colour. Members missing from a found entry keep their default as well.
    SceneMaterial m;
    m.name = "surface_" + std::to_string(index);
    m.colour = {0.55, 0.65, 0.45};
    const auto& attributes = AreaOf(host, "attributes");
    if (!attributes.is_object() || !attributes.contains("surfaces") || !attributes.at("surfaces").is_array())
        return m;
    for (const auto& a : attributes.at("surfaces")) {
        if (!a.is_object() || a.value("index", Int64{-1}) != index)
            continue;
        m.name = a.value("name", m.name);
        const auto& c = a.contains("surfaceColour") ? a.at("surfaceColour") : nlohmann::json();
        // The colour is taken only as a whole: unless there are exactly three numbers, the default
        // stays.
        if (c.is_array() && c.size() == 3 && c[0].is_number() && c[1].is_number() && c[2].is_number())
            m.colour = {c[0].get<double>(), c[1].get<double>(), c[2].get<double>()};
        if (a.contains("texture") && a.at("texture").is_object()) {
            const auto& t = a.at("texture");
            m.texture = t.value("file", std::string());
            m.size_x = t.value("xSize", 0.0);
            m.size_y = t.value("ySize", 0.0);
        }
        return m;
    }
    return m;
}

// Returns the position in scene.materials. The first material given for a key is kept and m is
// ignored on later calls, so one key must stand for one look.
int AddMaterial(Scene& scene, std::map<std::string, int>& known, const std::string& key, SceneMaterial m) {
    auto it = known.find(key);
    if (it != known.end())
        return it->second;
    scene.materials.push_back(std::move(m));
    return known[key] = static_cast<int>(scene.materials.size()) - 1;
}

// The decoded 3D scripts of the library parts that the plan picture and the scene of one command
// draw: each part's script is decoded once for both, when the scene is wanted on threads of their
// own ahead of their use. And the surfaces of the meshes, triangulated on threads of their own
// while the plan picture is drawn, for the scene that follows it. The scene, written after the
// plan, drops them, and so does the start of a command, so that every command sees its parts and
// meshes as they are.
using DecodedScript = std::optional<Script3dContent>; // none: the part or its 3D script cannot be read
struct DecodedPart {
    std::string name; // the part's name, empty when it has none
    std::shared_future<DecodedScript> script;
};
struct PendingSurface {
    MeshData mesh; // what the surface is made of
    std::future<std::unique_ptr<MeshSurface>> surface;
};
struct SceneState {
    std::map<Int64, DecodedPart> parts;
    std::vector<std::shared_ptr<std::future<void>>> decoders; // threads that decode parts ahead
    std::vector<std::shared_ptr<PendingSurface>> surfaces;    // in the order of their meshes
    void clear() {
        decoders.clear(); // waits for the threads that still run
        parts.clear();
        surfaces.clear();
    }
};

SceneState& Decoded(Host& host) {
    return host.ModuleState<SceneState>("scene");
}

bool SceneWanted(Host& host) {
    const auto dir = host.Setting("scene");
    return dir && !dir->empty();
}

// Whether two meshes give the same surface: the same outline, level vertices, lines and lift.
bool SameSurface(const MeshData& a, const MeshData& b) {
    const auto same = [](double x, double y, double z, double u, double v, double w) {
        return x == u && y == v && z == w;
    };
    if (a.storyLevel + a.part.baseLevel != b.storyLevel + b.part.baseLevel ||
        a.outline.size() != b.outline.size() || a.levelVertices.size() != b.levelVertices.size() ||
        a.levelLineEnds != b.levelLineEnds)
        return false;
    for (std::size_t i = 0; i < a.outline.size(); ++i)
        if (!same(a.outline[i].x, a.outline[i].y, a.outline[i].z, b.outline[i].x, b.outline[i].y,
                  b.outline[i].z))
            return false;
    for (std::size_t i = 0; i < a.levelVertices.size(); ++i) {
        const auto &p = a.levelVertices[i], &q = b.levelVertices[i];
        if (!same(p.x, p.y, p.z, q.x, q.y, q.z))
            return false;
    }
    return true;
}

// Starts the triangulation of a mesh for the scene to come.
void StartSurface(Host& host, MeshData mesh) {
    auto pending = std::make_shared<PendingSurface>();
    pending->mesh = std::move(mesh);
    const MeshData* data = &pending->mesh;
    pending->surface = std::async(std::launch::async, [data] { return SurfaceOf(*data); });
    Decoded(host).surfaces.push_back(std::move(pending));
}

// The surface started for a mesh like this one, if any; the scene takes it.
std::shared_ptr<PendingSurface> StartedSurface(Host& host, const MeshData& mesh) {
    auto& surfaces = Decoded(host).surfaces;
    for (auto it = surfaces.begin(); it != surfaces.end(); ++it)
        if (SameSurface((*it)->mesh, mesh)) {
            std::shared_ptr<PendingSurface> pending = *it;
            surfaces.erase(it);
            return pending;
        }
    return nullptr;
}

void Fill(const MeshSurface& surface, std::vector<SceneVertex>& vertices,
          std::vector<std::array<int, 3>>& triangles) {
    vertices.reserve(surface.Vertices().size());
    for (const SurfacePoint& p : surface.Vertices())
        vertices.push_back({p.x, p.y, p.z});
    triangles = surface.Triangles();
}

void AddMesh(Host& host, Scene& scene, std::map<std::string, int>& known, const MeshData& mesh) {
    if (mesh.outline.size() < 3)
        return;
    SceneSurface s;
    s.name = "terrain_mesh_" + std::to_string(mesh.serial);
    s.material = AddMaterial(scene, known, "attribute " + std::to_string(mesh.part.material),
                             MaterialOf(host, mesh.part.material));
    if (std::shared_ptr<PendingSurface> pending = StartedSurface(host, mesh)) {
        // Still being made: the surfaces before it are written meanwhile.
        s.complete = [pending](std::vector<SceneVertex>& vertices,
                               std::vector<std::array<int, 3>>& triangles) {
            Fill(*pending->surface.get(), vertices, triangles);
        };
    } else {
        Fill(*SurfaceOf(mesh), s.vertices, s.triangles);
    }
    scene.surfaces.push_back(std::move(s));
}

DecodedScript DecodeFile(const std::string& file) {
    StoredPart stored;
    std::string error;
    const auto only3d = [](UInt32 type) { return type == API::SectionScript3D; };
    if (Library::LoadPart(file, &stored, &error, only3d))
        if (const StoredSection* script = stored.Find(API::SectionScript3D))
            return Read3dScript(script->bytes);
    return std::nullopt;
}

std::shared_future<DecodedScript> Ready(DecodedScript script) {
    std::promise<DecodedScript> done;
    done.set_value(std::move(script));
    return done.get_future().share();
}

// The bodies of library part `libIndex` and its name, decoded on first use unless decoded ahead.
const Script3dContent* PartScript(Host& host, Int64 libIndex, std::string* name) {
    auto& decoded = Decoded(host).parts;
    auto it = decoded.find(libIndex);
    if (it == decoded.end()) {
        DecodedPart part;
        DecodedScript script;
        if (const auto entry = Library::PartOfIndex(host, static_cast<int>(libIndex))) {
            part.name = entry->name;
            script = DecodeFile(entry->file);
        }
        part.script = Ready(std::move(script));
        it = decoded.emplace(libIndex, std::move(part)).first;
    }
    *name = it->second.name;
    const DecodedScript& script = it->second.script.get();
    return script ? &*script : nullptr;
}

// Starts decoding the parts of every placed object that are not decoded yet, in the order of
// their first objects, on a few threads: the scene draws them all.
void DecodeAhead(Host& host, const nlohmann::json& elements) {
    struct Job {
        std::string file;
        std::promise<DecodedScript> done;
    };
    SceneState& state = Decoded(host);
    auto jobs = std::make_shared<std::vector<Job>>();
    for (const auto& entry : elements) {
        if (entry.value("type", 0) != static_cast<int>(API::ElementType::Object) ||
            !entry.contains("object") || !entry.at("object").is_object())
            continue;
        const Int64 libIndex = entry.at("object").value("libIndex", Int64{0});
        if (state.parts.count(libIndex) != 0)
            continue;
        DecodedPart part;
        if (const auto found = Library::PartOfIndex(host, static_cast<int>(libIndex))) {
            part.name = found->name;
            jobs->push_back({found->file, {}});
            part.script = jobs->back().done.get_future().share();
        } else {
            part.script = Ready(std::nullopt);
        }
        state.parts.emplace(libIndex, std::move(part));
    }
    if (jobs->empty())
        return;
    const std::size_t threads =
        std::min<std::size_t>(jobs->size(), std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u));
    auto next = std::make_shared<std::atomic<std::size_t>>(0);
    for (std::size_t i = 0; i < threads; ++i)
        state.decoders.push_back(
            std::make_shared<std::future<void>>(std::async(std::launch::async, [jobs, next] {
                for (std::size_t k = (*next)++; k < jobs->size(); k = (*next)++) {
                    Job& job = (*jobs)[k];
                    try {
                        job.done.set_value(DecodeFile(job.file));
                    } catch (...) {
                        job.done.set_exception(std::current_exception());
                    }
                }
            })));
}

// The colour of a body: the material manager's material that "uMat[k]" names, else a grey.
SceneMaterial BodyMaterial(const Script3dContent& script, const ScriptBody& body, const std::string& part) {
    SceneMaterial m;
    m.name = part + " " + body.material;
    const auto open = body.material.find('['), close = body.material.find(']');
    if (open == std::string::npos || close == std::string::npos)
        return m;
    // "uMat[2]" gives k = 2 and so materials[1]. Text that is no number reads as 0 and, like a
    // number beyond the list, leaves the default colour of SceneMaterial.
    const auto k = std::strtoul(body.material.c_str() + open + 1, nullptr, 10);
    if (k >= 1 && k <= script.materials.size()) {
        // An ambient 0.3 becomes 0.6, and 0.5 or more becomes 1; the cap keeps the colour in the
        // range that Hex needs.
        const ScriptMaterial& sm = script.materials[k - 1];
        m.name = sm.name;
        // The script lists the ambient colour; the surface's own is about twice as bright.
        for (std::size_t i = 0; i < 3; ++i)
            m.colour[i] = std::min(1.0, sm.colour[i] * 2.0);
    }
    return m;
}

// Expects components from 0 to 1: 1, 0.5, 0 gives "#ff8000". The buffer holds exactly the #, six
// digits and the closing zero, so a component that rounds above 255 would need a third digit and
// push the end of the text out.
std::string Hex(const std::array<double, 3>& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<unsigned>(std::lround(c[0] * 255)),
                  static_cast<unsigned>(std::lround(c[1] * 255)),
                  static_cast<unsigned>(std::lround(c[2] * 255)));
    return buf;
}

// Upward faces of the placed objects drawn into the plan: the roofs, roads, water and tree crowns
// as a user sees them from above. Beyond this many faces the plan keeps only the parts' boxes.
constexpr std::size_t PlanFaceLimit = 150000;

void DrawPlan(Host& host, PlanPicture& plan) {
    const auto& elements = AreaOf(host, "elements");
    if (!elements.is_array())
        return;
    // The terrain's level lines (roads and shores) over its outline.
    const bool scene = SceneWanted(host);
    for (const auto& e : elements)
        if (e.value("type", 0) == static_cast<int>(API::ElementType::Mesh)) {
            MeshData mesh = MeshFromJson(e);
            for (const auto& line : mesh.LevelLines()) {
                if (line.size() < 2)
                    continue;
                std::vector<PlanePoint> points;
                for (const SurfacePoint& p : line)
                    points.push_back({p.x, p.y});
                plan.Polyline(points, "#7a8fb8");
            }
            if (scene && mesh.outline.size() >= 3)
                StartSurface(host, std::move(mesh));
        }
    if (scene)
        DecodeAhead(host, elements);
    std::size_t faces = 0;
    for (const auto& entry : elements) {
        if (entry.value("type", 0) != static_cast<int>(API::ElementType::Object) || !entry.contains("object"))
            continue;
        if (faces >= PlanFaceLimit)
            break; // no more faces are drawn: the other parts' scripts need no decoding
        const nlohmann::json& o = entry.at("object");
        std::string name;
        const Script3dContent* script = PartScript(host, o.value("libIndex", Int64{0}), &name);
        if (script == nullptr)
            continue;
        const double x = o.value("x", 0.0), y = o.value("y", 0.0), angle = o.value("angle", 0.0);
        const double c = std::cos(angle), s = std::sin(angle);
        for (const ScriptBody& body : script->bodies) {
            const std::string colour = Hex(BodyMaterial(*script, body, name).colour);
            for (const ScriptTriangle& t : body.triangles) {
                const auto& a = t.corners[0];
                const auto& b = t.corners[1];
                const auto& d = t.corners[2];
                const double up = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
                if (up <= 1e-9 || faces >= PlanFaceLimit)
                    continue;
                ++faces;
                std::vector<PlanePoint> points;
                for (const ScriptPoint& p : t.corners)
                    points.push_back({x + p.x * c - p.y * s, y + p.x * s + p.y * c});
                plan.Polygon(points, colour, colour); // the same stroke closes the seams between faces
            }
        }
    }
    if (faces >= PlanFaceLimit)
        host.Log("host", "plan picture: the objects' faces beyond " + std::to_string(PlanFaceLimit) +
                             " are left out");
}

void AddObject(Host& host, Scene& scene, std::map<std::string, int>& known, const StoryState& stories,
               const nlohmann::json& entry) {
    if (!entry.contains("object") || !entry.at("object").is_object())
        return;
    const nlohmann::json& e = entry.at("object");
    const Int64 libIndex = e.value("libIndex", Int64{0});
    std::string name;
    const Script3dContent* script = PartScript(host, libIndex, &name);
    if (script == nullptr)
        return;
    const double x = e.value("x", 0.0), y = e.value("y", 0.0);
    // The level is the object's own, above its story's.
    const int story = entry.value("story", 0) - stories.first;
    const double storyLevel =
        story >= 0 && static_cast<std::size_t>(story) < stories.levels.size() ? stories.levels[story] : 0.0;
    const double z = storyLevel + e.value("level", 0.0);
    const double angle = e.value("angle", 0.0);
    const double c = std::cos(angle), s = std::sin(angle);
    SceneSurface surface;
    surface.name = (name.empty() ? "object" : name) + "_" + std::to_string(entry.value("serial", 0));
    for (char& ch : surface.name)
        if (ch == ' ')
            ch = '_';
    // One surface per body material, so each keeps its colour.
    std::map<std::string, SceneSurface> byMaterial;
    for (const ScriptBody& body : script->bodies) {
        const SceneMaterial m = BodyMaterial(*script, body, name);
        const std::string key = std::to_string(libIndex) + " " + body.material;
        SceneSurface& out = byMaterial[key];
        if (out.name.empty()) {
            out.name = surface.name + "_" + std::to_string(byMaterial.size());
            out.material = AddMaterial(scene, known, key, m);
        }
        for (const ScriptTriangle& t : body.triangles) {
            const int first = static_cast<int>(out.vertices.size());
            for (const ScriptPoint& p : t.corners)
                out.vertices.push_back({x + p.x * c - p.y * s, y + p.x * s + p.y * c, z + p.z});
            out.triangles.push_back({first, first + 1, first + 2});
        }
    }
    for (auto& [key, out] : byMaterial)
        if (!out.triangles.empty())
            scene.surfaces.push_back(std::move(out));
}

void BeforeRun(Host& host) {
    Decoded(host).clear();
}

void AfterRun(Host& host) {
    WriteSceneFiles(host);
    Decoded(host).clear();
}

void Show(Host& host, std::FILE*) {
    WriteSceneFiles(host);
    Decoded(host).clear();
}

} // namespace

Scene SceneOf(Host& host) {
    Scene scene;
    std::map<std::string, int> known;
    const auto& elements = AreaOf(host, "elements");
    if (!elements.is_array())
        return scene;
    const StoryState stories = ReadStories(host);
    DecodeAhead(host, elements);
    for (const auto& e : elements) {
        const int type = e.value("type", 0);
        if (type == static_cast<int>(API::ElementType::Mesh))
            AddMesh(host, scene, known, MeshFromJson(e));
        else if (type == static_cast<int>(API::ElementType::Object))
            AddObject(host, scene, known, stories, e);
    }
    return scene;
}

// Builds the whole scene anew on each call. A failed write is logged with its reason, while a
// scene that is switched off returns without a message.
bool WriteSceneFiles(Host& host) {
    const auto dir = host.Setting("scene");
    if (!dir || dir->empty()) // an empty folder switches the scene off
        return false;
    std::string error;
    if (!WriteScene(SceneOf(host), *dir, &error)) {
        host.Log("host", error);
        return false;
    }
    host.Log("host", "scene " + *dir + "/scene.obj");
    return true;
}

ModuleDef SceneModule() {
    ModuleDef m;
    m.name = "scene";
    m.settings = {{"scene", "a folder", nullptr}};
    m.beforeRun = &BeforeRun;
    m.afterRun = &AfterRun;
    m.show = &Show;
    m.drawPlan = &DrawPlan;
    m.picturesKey = "scene";
    m.pictureFiles = {"scene.obj", "scene.mtl"};
    return m;
}

} // namespace HostSim
