// The per-category items of the settings dialogs and the three steps that work on them:
// filling them from a settings object, mirroring an edit and its pop-up, and reading them back.
// Rows c = 0 to 6 are the import categories, then the 2D base map.
#pragma once

#include "shell/TerrainImportIni.hpp"

namespace CategoryItems {

constexpr Int16 kIncludeBase = 25;  // checkboxes 25 + c
constexpr Int16 kRowIconBase = 11;  // icons 11 + c
constexpr Int16 kRowLabelBase = 18; // labels 18 + c
constexpr Int16 kPenEdit = 32;      // integer edits 32 + c
constexpr Int16 kFillEdit = 39;
constexpr Int16 kFillPenEdit = 46;
constexpr Int16 kBackgroundEdit = 53;
constexpr Int16 kEditToPopup = 28; // each edit's pop-up is 28 items further on
constexpr Int16 kFirstEdit = 32, kLastEdit = 59;
constexpr Int16 kFirstPopup = 60, kLastPopup = 87;
constexpr Int16 kSurfacePopup = 88;
constexpr Int16 kLayerPopup = 95;
constexpr Int16 k2dIcon = 105, k2dLabel = 106, k2dInclude = 107, k2dPenEdit = 108, k2dPenPopup = 109,
                k2dLayerPopup = 110;

// Attribute kinds of the host's pop-ups.
constexpr Int32 kPens = 0, kBackgroundPens = 1, kFillTypes = 2, kSurfaces = 17, kLayers = 18;

} // namespace CategoryItems

// Sets checkboxes, edits and pop-ups of dialog `dialogId` from `settings`, preparing every
// pop-up with the host first.
void FillCategoryItems(const terrain_import_ini& settings, Int16 dialogId);
// After a user change of `item`: an edit sets its pop-up, a pop-up its edit.
void MirrorCategoryItem(Int16 dialogId, Int16 item);
// Reads the edits (pens, fills, background pens), the surface and layer pop-ups and, when
// `includeFlags`, the checkboxes back into `settings`.
void ReadCategoryItems(terrain_import_ini& settings, Int16 dialogId, bool includeFlags = true);
