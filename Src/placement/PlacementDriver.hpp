// The placement driver's own rules: the category words that name the generated library parts, the
// objects' z offsets, the orthophoto's copy and texture size, and the orthophoto material.
#pragma once

#include "API/AttributeRecords.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Array.hpp"
#include "import/ImportItems.hpp"

#include <string>

// The word of a category, "" for the 2D drawing and any unknown code.
const char* CategoryWord(import_category category);
// How far above the others a category's object is placed: 0.1 for roads and water, else 0.
double CategoryZOffset(import_category category);

struct TextureSize {
    double x = 0.0;
    double y = 0.0;
};

// The size of one picture of the orthophoto from its file name: the numbers after "_X" and "_Y" up
// to "MM", both searched after "_SCALE_" in the upper-cased base name, divided by 1000; 0 for a
// number that is missing or reads as no finite number.
TextureSize OrthophotoTextureSize(const IO::Name& fileName);

// The texture of the orthophoto material: the file it shows and the size of one picture.
struct OrthophotoTexture {
    IO::Location file;
    TextureSize size;
};

constexpr const char* OrthophotoMaterialName = "Tibrova_Ortophoto";
constexpr const char* AddOnLibraryFolderName = "TIBROVA Library";

// The name of the orthophoto's copy: "Tibrova_Ortofoto_" + project + ".jpg".
GS::UniString OrthophotoCopyName(const GS::UniString& project);

// Copies the orthophoto into "TIBROVA Library" of the last library of kind 4 of the list under its
// copy name and registers the copy. The texture is the copy when it exists afterwards, else the
// package's orthophoto; its size comes from the orthophoto's name when such a library was found.
OrthophotoTexture CopyOrthophoto(const GS::Array<API::LibraryInfo>& list, const IO::Location& orthophoto,
                                 const GS::UniString& project);

// The record of the orthophoto material of that name (8-bit, cut to the longest name the host
// keeps); the texture is named like the material, and `texture.file` must outlive the record's use.
void FillOrthophotoMaterial(API::AttributeRecord& record, const API::RgbColour& colour,
                            OrthophotoTexture& texture, const std::string& name = OrthophotoMaterialName);

// The name of the orthophoto material of a package imported after another one:
// "Tibrova_Ortophoto_" + project, cut to the longest name the host keeps.
std::string PackageMaterialName(const GS::UniString& project);

// The material that shows this import's orthophoto; its index, 0 when there is none. The first
// import makes "Tibrova_Ortophoto". When that material shows another file or size, the package
// gets "Tibrova_Ortophoto_<project>", made on its first import and found on later ones; an import
// of the package whose picture "Tibrova_Ortophoto" shows uses it as it is. No import changes an
// earlier import's material.
UInt32 MakeOrthophotoMaterial(UInt16 backgroundPen, OrthophotoTexture texture, const GS::UniString& project);
