// One confirmed import into the open project: the geocoordinate object, the orthophoto and its
// material, one library part per selected 3DS category placed as objects, the terrain mesh and the
// 2D drawing. No step stops the others; each placement is one undoable command.
#include "placement/PlacementDriver.hpp"

#include "placement/DrawingPlacement.hpp"
#include "placement/Geocoordinate.hpp"
#include "placement/ImportModels.hpp"
#include "placement/LocalOriginReaders.hpp"
#include "placement/ObjectPlacement.hpp"
#include "placement/Placement.hpp"
#include "placement/PlacementOrigin.hpp"
#include "placement/TerrainGenerator.hpp"
#include "placement/UndoableStep.hpp"

#include "API/AttributeClient.hpp"
#include "API/Codes.hpp"
#include "API/LibraryClient.hpp"
#include "IO/Folder.hpp"
#include "gdl/GdlObjectBuilder.hpp"
#include "shell/Report.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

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
    const USize start = at + 2;
    const USize end = name.FindFirst(GS::UniString("MM"), start);
    if (end == GS::MaxUSize)
        return 0.0;
    return LeadingNumber(name.GetSubstring(start, end - start).ToUtf8());
}

// The last library of kind 4, or nullptr.
const API::LibraryInfo* LastProjectLibrary(const GS::Array<API::LibraryInfo>& list) {
    for (USize i = list.GetSize(); i > 0; --i)
        if (list[i - 1].kind == API::LibraryKindProject)
            return &list[i - 1];
    return nullptr;
}

// Gives the copied file its new name; a file of that name from an earlier import is replaced. True
// when the file under the new name is the copy just made.
bool RenameCopy(const IO::Location& copied, const IO::Location& target) {
    if (copied == target)
        return IO::fileSystem.IsFile(target);
    const GSErrCode moved = IO::fileSystem.IsFile(target) ? IO::fileSystem.Replace(copied, target)
                                                          : IO::fileSystem.Move(copied, target);
    return moved == NoError && IO::fileSystem.IsFile(target);
}

API::LibPartRecord PartRecord(const GS::UniString& project, const char* word) {
    API::LibPartRecord record;
    std::memset(&record, 0, sizeof record);
    CopyUnits(record.name, API::LibPartNameUnits, project + GS::UniString("_") + GS::UniString(word));
    return record;
}

PartBox ItemBox(const import_file_item& item) {
    return {item.box_min_x,
            item.box_min_y,
            item.box_min_z,
            item.box_min_x + item.size_x,
            item.box_min_y + item.size_y,
            item.box_min_z + item.size_z};
}

struct Generation {
    GS::Array<ObjectGenerationInfo> objects;
    GS::Array<MeshGenerationInfo> meshes;
};

// Step 7: the mesh's items, one library part per 3DS category, the objects to place.
void GenerateParts(import_file_item** items, UInt32 count, const GS::UniString& project, UInt32 material,
                   Generation& generation, ImportModels* models) {
    MeshGenerationInfo& mesh = generation.meshes[0];
    for (UInt32 i = 0; i < count; ++i) {
        const import_file_item* item = items[i];
        if (item == nullptr)
            continue;
        const char* word = CategoryWord(item->category);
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
        API::LibPartRecord record = PartRecord(project, word);
        // The model as the placement box read it, released once its part is made.
        const std::unique_ptr<ParsedModel3ds> parsed = models != nullptr ? models->Take(item) : nullptr;
        RunGuarded("Error creating libpart", [&] {
            return gdl_object_builder::instance().create_libpart(
                item->location, record, ItemBox(*item), item->pen, item->fill_pen, item->background_pen,
                item->fill_type, item->surface, parsed.get());
        });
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
        material = MakeOrthophotoMaterial(first.background_pen, texture);
        return NoError;
    });

    // 6, 7: the generated parts.
    Generation generation;
    generation.meshes.Push(MeshGenerationInfo{});
    GenerateParts(items, count, package.project_name, material, generation, models);

    // 8, 9: the objects, also when there are none.
    const double storyLevel = ReadCurrentStoryLevel();
    GSErrCode result = RunUndoableStep("Placing TIBROVA elements", [&] {
        return PlaceGeneratedObjects(generation.objects, x, y, storyLevel, angle);
    });

    // 10: the list as it was read.
    if (listRead)
        HostApi::SetLibraryList(libraries);

    // 11: the terrain mesh.
    const MeshGenerationInfo& mesh = generation.meshes[0];
    if (mesh.valid) {
        GS::Array<API_Coord> area;
        ReadAreaPolygon(area, package.area_location);
        const import_file_item& terrain = *mesh.terrain_item;
        result = RunUndoableStep("Placing TIBROVA mesh elements", [&] {
            return PlaceTerrainMesh(mesh, x, y, angle, terrain.fill_pen, terrain.background_pen,
                                    static_cast<Int16>(terrain.fill_type), area);
        });
        if (result != NoError)
            ReportMessage("Error creating mesh: Terrain");
    }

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

TextureSize OrthophotoTextureSize(const IO::Name& fileName) {
    IO::Name base = fileName;
    base.DeleteExtension();
    const GS::UniString name = base.ToString().ToUpperCaseCopy();
    const USize scale = name.FindFirst(GS::UniString("_SCALE_"));
    if (scale == GS::MaxUSize)
        return {};
    return {MarkedNumber(name, "_X", scale) / 1000.0, MarkedNumber(name, "_Y", scale) / 1000.0};
}

GS::UniString OrthophotoCopyName(const GS::UniString& project) {
    return GS::UniString("Tibrova_Ortofoto_") + project + GS::UniString(".jpg");
}

OrthophotoTexture CopyOrthophoto(const GS::Array<API::LibraryInfo>& list, const IO::Location& orthophoto,
                                 const GS::UniString& project) {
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
    IO::Location copied = folder;
    IO::Location target = folder;
    if (copied.AppendToLocal(own) == NoError &&
        target.AppendToLocal(IO::Name(OrthophotoCopyName(project))) == NoError) {
        if (RenameCopy(copied, target)) {
            API::LibPartRecord record;
            std::memset(&record, 0, sizeof record);
            record.typeCode = API::LibPartTypePicture;
            record.location = &target;
            HostApi::RegisterLibPart(&record);
            texture.file = target;
        }
    }
    texture.size = OrthophotoTextureSize(own);
    return texture;
}

void FillOrthophotoMaterial(API::AttributeRecord& record, const API::RgbColour& colour,
                            const OrthophotoTexture& texture) {
    std::memset(&record, 0, sizeof record);
    record.header.kind = API::AttributeKind::Material;
    std::strncpy(record.header.name, OrthophotoMaterialName, API::AttributeNameLimit);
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
    CopyUnits(m.texture.name, API::TextureNameUnits, GS::UniString(OrthophotoMaterialName));
    m.texture.file = &texture.file;
}

UInt32 MakeOrthophotoMaterial(UInt16 backgroundPen, const OrthophotoTexture& texture) {
    API::PenRecord pen;
    std::memset(&pen, 0, sizeof pen);
    pen.index = backgroundPen;
    HostApi::GetPen(&pen);
    API::AttributeRecord record;
    FillOrthophotoMaterial(record, pen.colour, texture);
    API::AttributeDefs defs;
    std::memset(&defs, 0, sizeof defs);
    const GSErrCode created = HostApi::CreateAttribute(&record, &defs);
    HostApi::DisposeAttributeDefs(&defs);
    if (created == NoError && record.header.index > 0)
        return static_cast<UInt32>(record.header.index);
    // The material of an earlier import is used as it is.
    API::AttributeRecord existing;
    std::memset(&existing, 0, sizeof existing);
    existing.header.kind = API::AttributeKind::Material;
    std::strncpy(existing.header.name, OrthophotoMaterialName, API::AttributeNameLimit);
    if (HostApi::GetAttributeByName(&existing) == NoError && existing.header.index > 0)
        return static_cast<UInt32>(existing.header.index);
    return 0;
}

GSErrCode PlaceImportedElements(import_file_item** items, UInt32 count, ImportPackageLocations package,
                                ImportModels* models) {
    if (items == nullptr || count == 0 || items[0] == nullptr)
        return NoError;
    return RunGuarded("Error while placing TIBROVA elements",
                      [&] { return PlaceAll(items, count, package, models); });
}
