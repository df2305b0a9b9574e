/*
 * Moves settings between a terrain_import_ini object and the numbered items of a dialog. Item
 * numbers are computed as a column's base plus the category index, so the settings arrays and the
 * dialog rows must stay in the same order. FillCategoryItems gives an edit and its pop-up the same
 * value, MirrorCategoryItem keeps them equal while the user works, and ReadCategoryItems relies on
 * that, taking pens and fills from the edits alone.
 */
#include "shell/TerrainSettingsItems.hpp"

#include "API/DialogClient.hpp"
#include "DG/DG.hpp"

using namespace CategoryItems;

namespace {

Int16 Item(Int16 base, int c) {
    return static_cast<Int16>(base + c);
}

// One column: the edit (when it has one), then the pop-up prepared and set to the same value.
void FillPair(Int16 dialogId, Int16 edit, Int16 popup, Int32 kind, Int16 value) {
    // Item 0 stands for "no edit": surfaces and layers have just a pop-up.
    if (edit != 0)
        DGSetItemValLong(dialogId, edit, value);
    HostApi::PrepareAttributePopup(kind, dialogId, popup); // the result is not examined
    DGSetItemValLong(dialogId, popup, value);
}

// An editBase of 0 is passed on unchanged for each row; adding c to it would address unrelated
// items 1 to 6.
void FillColumn(Int16 dialogId, Int16 editBase, Int16 popupBase, Int32 kind, const Int16* values) {
    for (int c = 0; c < kImportCategoryCount; ++c)
        FillPair(dialogId, editBase == 0 ? Int16(0) : Item(editBase, c), Item(popupBase, c), kind, values[c]);
}

Int16 ReadInt16(Int16 dialogId, Int16 item) {
    return static_cast<Int16>(DGGetItemValLong(dialogId, item));
}

} // namespace

void FillCategoryItems(const terrain_import_ini& s, Int16 dialogId) {
    for (int c = 0; c < kImportCategoryCount; ++c)
        DGSetItemValLong(dialogId, Item(kIncludeBase, c), s.ini_import[c] ? 1 : 0);
    DGSetItemValLong(dialogId, k2dInclude, s.include_customs_2d ? 1 : 0);
    FillColumn(dialogId, kPenEdit, kPenEdit + kEditToPopup, kPens, s.ini_pen);
    FillPair(dialogId, k2dPenEdit, k2dPenPopup, kPens, s.customs_2d_pen);
    FillColumn(dialogId, kFillEdit, kFillEdit + kEditToPopup, kFillTypes, s.ini_fill);
    FillColumn(dialogId, kFillPenEdit, kFillPenEdit + kEditToPopup, kPens, s.ini_fillpen);
    FillColumn(dialogId, kBackgroundEdit, kBackgroundEdit + kEditToPopup, kBackgroundPens, s.ini_bckgrnd);
    FillColumn(dialogId, 0, kSurfacePopup, kSurfaces, s.ini_surface);
    FillColumn(dialogId, 0, kLayerPopup, kLayers, s.ini_layer);
    FillPair(dialogId, 0, k2dLayerPopup, kLayers, s.customs_2d_layer);
}

// Fill edit 41 sets pop-up 69, and pop-up 69 sets edit 41. The 2D pens, 108 and 109, are not 28
// apart and need their own branches. Checkboxes, surfaces and layers match no branch, so nothing
// happens.
void MirrorCategoryItem(Int16 dialogId, Int16 item) {
    if (item >= kFirstEdit && item <= kLastEdit)
        DGSetItemValLong(dialogId, static_cast<Int16>(item + kEditToPopup), DGGetItemValLong(dialogId, item));
    else if (item >= kFirstPopup && item <= kLastPopup)
        DGSetItemValLong(dialogId, static_cast<Int16>(item - kEditToPopup), DGGetItemValLong(dialogId, item));
    else if (item == k2dPenEdit)
        DGSetItemValLong(dialogId, k2dPenPopup, DGGetItemValLong(dialogId, item));
    else if (item == k2dPenPopup)
        DGSetItemValLong(dialogId, k2dPenEdit, DGGetItemValLong(dialogId, item));
}

// Without includeFlags the include flags in s keep their values, while attributes are overwritten
// even for categories that are not included. The import folder is not touched.
void ReadCategoryItems(terrain_import_ini& s, Int16 dialogId, bool includeFlags) {
    for (int c = 0; c < kImportCategoryCount; ++c) {
        if (includeFlags)
            s.ini_import[c] = DGGetItemValLong(dialogId, Item(kIncludeBase, c)) != 0;
        s.ini_pen[c] = ReadInt16(dialogId, Item(kPenEdit, c));
        s.ini_fill[c] = ReadInt16(dialogId, Item(kFillEdit, c));
        s.ini_fillpen[c] = ReadInt16(dialogId, Item(kFillPenEdit, c));
        s.ini_bckgrnd[c] = ReadInt16(dialogId, Item(kBackgroundEdit, c));
        s.ini_surface[c] = ReadInt16(dialogId, Item(kSurfacePopup, c));
        s.ini_layer[c] = ReadInt16(dialogId, Item(kLayerPopup, c));
    }
    if (includeFlags)
        s.include_customs_2d = DGGetItemValLong(dialogId, k2dInclude) != 0;
    s.customs_2d_pen = ReadInt16(dialogId, k2dPenEdit);
    // The 2D layer has no edit, so its pop-up is the source.
    s.customs_2d_layer = ReadInt16(dialogId, k2dLayerPopup);
}
