// One confirmed import into the open project: the geocoordinate object, the orthophoto and its
// material, one library part per selected 3DS category placed as objects, the terrain mesh and the
// 2D drawing. No step stops the others; each placement is one undoable command.
#include "placement/PlacementDriver.hpp"

#include "placement/AreaOutlineCheck.hpp"
#include "placement/DrawingPlacement.hpp"
#include "placement/Geocoordinate.hpp"
#include "placement/ImportModels.hpp"
#include "placement/LocalOriginReaders.hpp"
#include "placement/ObjectPlacement.hpp"
#include "placement/Placement.hpp"
#include "placement/PlacementOrigin.hpp"
#include "placement/TerrainGenerator.hpp"
#include "placement/TerrainShape.hpp"
#include "placement/UndoableStep.hpp"

#include "API/AttributeClient.hpp"
#include "API/Codes.hpp"
#include "API/LibraryClient.hpp"
#include "IO/Folder.hpp"
#include "gdl/GdlObjectBuilder.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// The capacity counts the terminator and must be at least 1, as 0 would wrap around in the
// subtraction. Longer text is cut: a capacity of 32 keeps 31 units and the closing zero.
void CopyUnits(char16_t* target, std::size_t capacity, const GS::UniString& text) {
    const std::size_t n = std::min<std::size_t>(text.GetLength(), capacity - 1);
    std::memcpy(target, text.ToUStr(), n * sizeof(char16_t));
    target[n] = u'\0';
}

// The number between a marker found at or after `from` and the next "MM"; 0 when either is missing.
double MarkedNumber(const GS::UniString& name, const char* marker, USize from) {
    const USize at = name.FindFirst(GS::UniString(marker), from);
    if (at == GS::MaxUSize)
        return 0.0;
    // The 2 is the length of the markers "_X" and "_Y"; a marker of another length would need its
    // own step. The search for "MM" begins here, so the end is never before the start and the
    // length below cannot wrap.
    const USize start = at + 2;
    const USize end = name.FindFirst(GS::UniString("MM"), start);
    if (end == GS::MaxUSize)
        return 0.0;
    return LeadingNumber(name.GetSubstring(start, end - start).ToUtf8());
}

// The last library of kind 4, or nullptr.
const API::LibraryInfo* LastProjectLibrary(const GS::Array<API::LibraryInfo>& list) {
    // Counting down from the size and indexing with i - 1 keeps the unsigned counter from passing
    // below 0, and an empty list skips the loop. The result points into the caller's list and is
    // valid only while that list is unchanged.
    for (USize i = list.GetSize(); i > 0; --i)
        if (list[i - 1].kind == API::LibraryKindProject)
            return &list[i - 1];
    return nullptr;
}

// Gives the copied file its new name; a file of that name from an earlier import is replaced. True
// when the file under the new name is the copy just made.
bool RenameCopy(const IO::Location& copied, const IO::Location& target) {
    // The orthophoto may already bear the copy's name. There is then nothing to rename, and
    // replacing the file by itself is avoided.
    if (copied == target)
        return IO::fileSystem.IsFile(target);
    const GSErrCode moved = IO::fileSystem.IsFile(target) ? IO::fileSystem.Replace(copied, target)
                                                          : IO::fileSystem.Move(copied, target);
    return moved == NoError && IO::fileSystem.IsFile(target);
}

// Project "Oslo" and the word "Veg" give "Oslo_Veg", cut if it exceeds the record's name. The
// other fields stay zero until the builder is handed the record.
API::LibPartRecord PartRecord(const GS::UniString& project, const char* word) {
    API::LibPartRecord record;
    std::memset(&record, 0, sizeof record);
    CopyUnits(record.name, API::LibPartNameUnits, project + GS::UniString("_") + GS::UniString(word));
    return record;
}

// Turns minimum and size back into two corners: a minimum of 10 and a size of 5 give a maximum of
// 15. SetPlacementOrigin must have filled the item before; it writes the same box into every item,
// so all parts of an import share one box.
PartBox ItemBox(const import_file_item& item) {
    return {item.box_min_x,
            item.box_min_y,
            item.box_min_z,
            item.box_min_x + item.size_x,
            item.box_min_y + item.size_y,
            item.box_min_z + item.size_z};
}

// The outline as the terrain generator takes it: too few points, or a point beyond any map, is no
// area either.
AreaOutlineForm JudgeAreaOutline(const GS::Array<API_Coord>& area, const PlacementTransform& placement) {
    const std::vector<API_Coord> points(area.begin(), area.end());
    if (points.size() < 3 || !UsableArea(points, placement))
        return AreaOutlineForm::NoArea;
    return CheckAreaOutline(area);
}

bool Unreadable(const import_file_item* item) {
    return item != nullptr && item->model_unreadable != 0;
}

struct Generation {
    GS::Array<ObjectGenerationInfo> objects;
    GS::Array<MeshGenerationInfo> meshes;
    // The models of the mesh's items once their parts are made, kept for the terrain generator.
    ParsedTerrainModels parsed;
};

// Where the model of an item of this category is kept for the terrain generator; nullptr when the
// mesh does not use it.
std::unique_ptr<ParsedModel3ds>* MeshModel(ParsedTerrainModels& parsed, import_category category) {
    switch (category) {
    case kCategoryTerrain:
        return &parsed.terrain;
    case kCategoryRoads:
        return &parsed.road;
    case kCategoryWater:
        return &parsed.water;
    default:
        return nullptr;
    }
}

// Step 7: the mesh's items, one library part per 3DS category, the objects to place.
void GenerateParts(import_file_item** items, UInt32 count, const GS::UniString& project, UInt32 material,
                   Generation& generation, ImportModels* models) {
    MeshGenerationInfo& mesh = generation.meshes[0];
    for (UInt32 i = 0; i < count; ++i) {
        const import_file_item* item = items[i];
        if (item == nullptr)
            continue;
        const char* word = CategoryWord(item->category);
        std::unique_ptr<ParsedModel3ds>* meshModel = MeshModel(generation.parsed, item->category);
        if (meshModel != nullptr)
            *meshModel = nullptr; // a model of an earlier item of the category is no longer the mesh's
        if (item->category == kCategoryTerrain) {
            mesh.terrain_item = item;
            mesh.valid = 1;
            mesh.layer = item->layer;
            // An index of 0 would be no material at all; the mesh then keeps its initial one.
            if (material != 0)
                mesh.material = material;
            mesh.z_offset = 0.0;
        } else if (item->category == kCategoryRoads) {
            mesh.road_item = item;
        } else if (item->category == kCategoryWater) {
            mesh.water_item = item;
        }
        if (*word == '\0')
            continue;
        // Its model was reported as it was measured; a part from it could only fail again.
        if (item->model_unreadable != 0)
            continue;
        API::LibPartRecord record = PartRecord(project, word);
        // The model as the placement box read it, released once its part is made unless the mesh
        // uses it too.
        std::unique_ptr<ParsedModel3ds> parsed = models != nullptr ? models->Take(item) : nullptr;
        RunGuarded("Error creating libpart", [&] {
            return gdl_object_builder::instance().create_libpart(
                item->location, record, ItemBox(*item), item->pen, item->fill_pen, item->background_pen,
                item->fill_type, item->surface, parsed.get());
        });
        if (meshModel != nullptr)
            *meshModel = std::move(parsed);
        if (item->category != kCategoryTerrain)
            generation.objects.Push(ObjectGenerationInfo{record, static_cast<Int16>(item->layer),
                                                         CategoryZOffset(item->category)});
    }
}

GSErrCode PlaceAll(import_file_item** items, UInt32 count, const ImportPackageLocations& package,
                   ImportModels* models) {
    const import_file_item& first = *items[0];

    // 1, 2: the local origin and the geocoordinate object.
    double east = 0.0, north = 0.0;
    ReadLocalOriginValues(package.local_origin_location, east, north);
    GS::UniString datum, projection, zone;
    ReadDatumInfo(package.local_origin_location, datum, projection, zone);
    RunGuarded("Error while setting global geolocation object",
               [&] { return PlaceGeolocation(first, east, north, datum, projection, zone); });

    // 3: every item holds the same position and angle.
    const double x = first.position_x;
    const double y = first.position_y;
    const double angle = first.angle;

    // 4, 5: the orthophoto's copy and its material.
    GS::Array<API::LibraryInfo> libraries;
    Int32 reported = 0;
    const bool listRead = HostApi::GetLibraryList(&libraries, &reported) == NoError;
    UInt32 material = 0;
    RunGuarded("Error while making the orthophoto material", [&] {
        const OrthophotoTexture texture =
            listRead ? CopyOrthophoto(libraries, package.orthophoto_location, package.project_name)
                     : OrthophotoTexture{package.orthophoto_location, {}};
        material = MakeOrthophotoMaterial(first.background_pen, texture, package.project_name);
        return NoError;
    });

    // 6, 7: the generated parts.
    Generation generation;
    generation.meshes.Push(MeshGenerationInfo{});
    GenerateParts(items, count, package.project_name, material, generation, models);

    // 8, 9: the objects, also when there are none.
    const double storyLevel = ReadCurrentStoryLevel();
    std::optional<GSErrCode> body;
    GSErrCode result = RunUndoableStep("Placing TIBROVA elements", [&] {
        body = PlaceGeneratedObjects(generation.objects, x, y, storyLevel, angle);
        return *body;
    });
    // A body that failed has said why; a command that failed around it has not.
    if (result != NoError && (!body || *body == NoError) && !generation.objects.IsEmpty())
        ReportMessage("Error while placing TIBROVA geometries: the command failed with %s; objects not "
                      "placed: %d",
                      ErrorName(result), static_cast<int>(generation.objects.GetSize()));

    // 10: the list as it was read.
    if (listRead)
        HostApi::SetLibraryList(libraries);

    // 11: the terrain mesh. The outline is judged also without the terrain when it gave the boxes of
    // the models' parts. The models kept for it are released by the end of this step at the latest.
    ParsedTerrainModels parsed = std::move(generation.parsed);
    const MeshGenerationInfo& mesh = generation.meshes[0];
    GS::Array<API_Coord> area;
    ReadAreaPolygon(area, package.area_location);
    const AreaOutlineForm form = JudgeAreaOutline(area, PlacementTransform{x, y, angle});
    const std::string areaShown = package.area_location.IsEmpty()
                                      ? std::string("Area.json")
                                      : package.area_location.ToDisplayText().ToUtf8();
    if (form == AreaOutlineForm::NoArea && (mesh.valid || !generation.objects.IsEmpty()))
        ReportMessage("Could not open building area file, or area file is corrupted, terrain cannot be "
                      "generated. (%s)",
                      areaShown.c_str());
    if (mesh.valid) {
        if (form == AreaOutlineForm::NoArea) {
            // Refused before anything is read, as the generator itself would refuse it.
            result = API::APIERR_BADPARS;
        } else if (Unreadable(mesh.terrain_item) || Unreadable(mesh.road_item) ||
                   Unreadable(mesh.water_item)) {
            // The generation would end at that model, which was reported as it was measured.
            result = API::APIERR_GENERAL;
        } else {
            if (form == AreaOutlineForm::CrossesItself)
                ReportMessage("The area outline (%s) crosses itself: the terrain follows it and may be made "
                              "in pieces.",
                              areaShown.c_str());
            const import_file_item& terrain = *mesh.terrain_item;
            result = RunUndoableStep("Placing TIBROVA mesh elements", [&] {
                return PlaceTerrainMesh(mesh, x, y, angle, terrain.fill_pen, terrain.background_pen,
                                        static_cast<Int16>(terrain.fill_type), area, std::move(parsed));
            });
        }
        if (result != NoError)
            ReportMessage("Error creating mesh: Terrain");
    }
    parsed = {};

    // 12: the 2D drawings.
    for (UInt32 i = 0; i < count; ++i)
        if (items[i] != nullptr && items[i]->category == kCategoryDrawing2d)
            RunGuarded("Error while placing TIBROVA elements", [&] {
                PlaceDxfDrawing(items[i]->location, items[i]->layer);
                return NoError;
            });
    return result;
}

} // namespace

// The result is a string literal and never null, so callers can test its first character and keep
// the pointer. The words end up in the library part names; changing one gives later imports a
// differently named part.
const char* CategoryWord(import_category category) {
    switch (category) {
    case kCategoryTerrain:
        return "Terreng";
    case kCategoryHouses:
        return "Bygning";
    case kCategoryRoads:
        return "Veg";
    case kCategoryFences:
        return "Gjerder";
    case kCategoryObjects:
        return "Objekter";
    case kCategoryWater:
        return "Vann";
    case kCategoryVegetation:
        return "Vegetasjon";
    default:
        return "";
    }
}

double CategoryZOffset(import_category category) {
    return category == kCategoryRoads || category == kCategoryWater ? 0.1 : 0.0;
}

// "orto_scale_x2500mm_y1250mm.jpg" gives 2.5 and 1.25. Both searches start at the beginning of
// "_SCALE_", not behind it, so "_X" may share its last underscore, as it does here. Upper-casing
// first makes the markers match in either case.
TextureSize OrthophotoTextureSize(const IO::Name& fileName) {
    IO::Name base = fileName;
    base.DeleteExtension();
    const GS::UniString name = base.ToString().ToUpperCaseCopy();
    const USize scale = name.FindFirst(GS::UniString("_SCALE_"));
    if (scale == GS::MaxUSize)
        return {};
    return {MarkedNumber(name, "_X", scale) / 1000.0, MarkedNumber(name, "_Y", scale) / 1000.0};
}

// The project is part of the name, so a repeated import replaces its own copy while another
// project keeps a separate one.
GS::UniString OrthophotoCopyName(const GS::UniString& project) {
    return GS::UniString("Tibrova_Ortofoto_") + project + GS::UniString(".jpg");
}

OrthophotoTexture CopyOrthophoto(const GS::Array<API::LibraryInfo>& list, const IO::Location& orthophoto,
                                 const GS::UniString& project) {
    // Starts as the package's own picture with a size of 0, and this is returned unchanged when
    // there is no project library, no orthophoto or no file name to take.
    OrthophotoTexture texture{orthophoto, {}};
    const API::LibraryInfo* library = LastProjectLibrary(list);
    IO::Name own;
    if (library == nullptr || orthophoto.IsEmpty() || orthophoto.GetLastLocalName(&own) != NoError)
        return texture;
    IO::Location folder = library->location;
    folder.AppendToLocal(IO::Name(AddOnLibraryFolderName));
    if (!IO::fileSystem.IsFolder(folder))
        IO::fileSystem.CreateFolder(folder, IO::AcceptEmptyAccessRights);
    HostApi::CopyFilesInto(folder, GS::Array<IO::Location>{orthophoto}, true);
    // The copy arrives under the orthophoto's own name, so two paths start from the same folder:
    // where the file lands and where it must end up.
    IO::Location copied = folder;
    IO::Location target = folder;
    if (copied.AppendToLocal(own) == NoError &&
        target.AppendToLocal(IO::Name(OrthophotoCopyName(project))) == NoError) {
        if (RenameCopy(copied, target)) {
            API::LibPartRecord record;
            std::memset(&record, 0, sizeof record);
            record.typeCode = API::LibPartTypePicture;
            // The record only borrows the address of a local, so it must not be used beyond this
            // block.
            record.location = &target;
            HostApi::RegisterLibPart(&record);
            texture.file = target;
        }
    }
    // Read from the orthophoto's original name, because the copy's name is built from the project
    // and does not take over the scale marks. It is set even when the rename failed and the
    // texture still shows the original.
    texture.size = OrthophotoTextureSize(own);
    return texture;
}

void FillOrthophotoMaterial(API::AttributeRecord& record, const API::RgbColour& colour,
                            OrthophotoTexture& texture, const std::string& name) {
    std::memset(&record, 0, sizeof record);
    record.header.kind = API::AttributeKind::Material;
    std::memcpy(record.header.name, name.data(), std::min<std::size_t>(name.size(), API::AttributeNameLimit));
    API::MaterialPart& m = record.material;
    m.ambientPercent = 70;
    m.diffusePercent = 70;
    m.surfaceColour = colour;
    m.cutFill = 2;
    m.cutFillPen = 5;
    m.texture.status = API::TextureStatusProjected;
    m.texture.xSize = texture.size.x;
    m.texture.ySize = texture.size.y;
    m.texture.rotation = 0.0;
    CopyUnits(m.texture.name, API::TextureNameUnits, GS::UniString::FromUtf8(name));
    m.texture.file = &texture.file;
}

std::string PackageMaterialName(const GS::UniString& project) {
    std::string name = std::string(OrthophotoMaterialName) + "_" + project.ToCStr(GS::CC_Default).Get();
    // Cut to the longest name the host keeps, never inside a character.
    if (name.size() > API::AttributeNameLimit) {
        std::size_t cut = API::AttributeNameLimit;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return name;
}

namespace {

// Creates the material of that name; its index, or 0 when the host made none.
UInt32 CreateMaterial(const std::string& name, const API::RgbColour& colour, OrthophotoTexture& texture) {
    API::AttributeRecord record;
    FillOrthophotoMaterial(record, colour, texture, name);
    API::AttributeDefs defs;
    std::memset(&defs, 0, sizeof defs);
    const GSErrCode created = HostApi::CreateAttribute(&record, &defs);
    HostApi::DisposeAttributeDefs(&defs);
    return created == NoError && record.header.index > 0 ? static_cast<UInt32>(record.header.index) : 0;
}

// The project's material of that name, with the file and the size of its texture.
struct ExistingMaterial {
    UInt32 index = 0;
    OrthophotoTexture texture;
};

ExistingMaterial FindMaterial(const std::string& name) {
    ExistingMaterial found;
    API::AttributeRecord record;
    std::memset(&record, 0, sizeof record);
    record.header.kind = API::AttributeKind::Material;
    std::memcpy(record.header.name, name.data(), std::min<std::size_t>(name.size(), API::AttributeNameLimit));
    record.material.texture.file = &found.texture.file;
    if (HostApi::GetAttributeByName(&record) == NoError && record.header.index > 0) {
        found.index = static_cast<UInt32>(record.header.index);
        found.texture.size = {record.material.texture.xSize, record.material.texture.ySize};
    }
    return found;
}

bool SameTexture(const OrthophotoTexture& a, const OrthophotoTexture& b) {
    return a.file == b.file && a.size.x == b.size.x && a.size.y == b.size.y;
}

} // namespace

UInt32 MakeOrthophotoMaterial(UInt16 backgroundPen, OrthophotoTexture texture, const GS::UniString& project) {
    API::PenRecord pen;
    std::memset(&pen, 0, sizeof pen);
    pen.index = backgroundPen;
    HostApi::GetPen(&pen);

    // The first import's material keeps the plain name; an import of the same package finds it.
    const std::string first = OrthophotoMaterialName;
    if (const UInt32 made = CreateMaterial(first, pen.colour, texture); made != 0)
        return made;
    const ExistingMaterial earlier = FindMaterial(first);
    if (earlier.index != 0 && SameTexture(earlier.texture, texture))
        return earlier.index;

    // Another package's picture stands under the plain name: this one gets a name of its own, made
    // once and found on every later import of the package.
    const std::string own = PackageMaterialName(project);
    if (const UInt32 made = CreateMaterial(own, pen.colour, texture); made != 0)
        return made;
    // No other package's picture is shown instead: without its own material the mesh keeps its
    // initial one.
    return FindMaterial(own).index;
}

GSErrCode PlaceImportedElements(import_file_item** items, UInt32 count, ImportPackageLocations package,
                                ImportModels* models) {
    if (items == nullptr || count == 0 || items[0] == nullptr)
        return NoError;
    return RunGuarded("Error while placing TIBROVA elements",
                      [&] { return PlaceAll(items, count, package, models); });
}
