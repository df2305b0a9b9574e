// The parameter script: value lists, font sizes, hidden and locked parameters and the pairing of
// each pen parameter with its integer copy; the material names only when the part has materials.
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"

#include <string>

namespace {

using gdl::RuleLine;

// GLOB_MODPAR_NAME is the parameter the user has just edited, and it decides which one of a pair
// is the source. An edited fontSizePoint of 12 gives 12 * 25.4 / 72 = 4.23 mm; after another edit
// the points follow from the millimetres. typeTextRotation_m runs against the list: entry 1 of
// stTextRot gives 3 - 1 = 2, and stTextRot[3 - 2] finds entry 1 again. Setting i to the list
// length ends the search loop early.
const char* const ParamScriptHead[] = {
    "lock \"A\", \"B\", \"ZZYZX\"",
    "parameters ac_bottomlevel = 0, ac_toplevel = ZZYZX",
    "",
    RuleLine,
    "! Text Style",
    RuleLine,
    "dim fontNames[]",
    "n = request(\"FONTNAMES_LIST\", \"\", fontNames)",
    "values \"fontStyle\" fontNames, custom",
    "",
    "Dot_in_mm = 25.4 / 72",
    "",
    "if GLOB_MODPAR_NAME = \"fontSizePoint\" then",
    "\tif fontSizePoint < EPS then",
    "\t\tfontSizePoint = 1",
    "\t\tparameters fontSizePoint = fontSizePoint",
    "\tendif",
    "\tfontSizeMM = fontSizePoint * Dot_in_mm",
    "\tparameters fontSizeMM = fontSizeMM",
    "else",
    "\tif fontSizeMM < EPS then",
    "\t\tfontSizeMM = 1",
    "\t\tparameters fontSizeMM = fontSizeMM",
    "\tendif",
    "\tfontSizePoint = fontSizeMM / Dot_in_mm",
    "\tparameters fontSizePoint = fontSizePoint",
    "endif",
    "",
    "values \"typeTextRotation\" stTextRot",
    "values \"typeTextRotation_m\" 2, 1, 0",
    "if GLOB_MODPAR_NAME = \"typeTextRotation\" then",
    "\ttypeTextRotation_m = 0",
    "\tfor i = 1 to vardim1(stTextRot)",
    "\t\tif typeTextRotation = stTextRot[i] then",
    "\t\t\ttypeTextRotation_m = 3 - i",
    "\t\t\ti = vardim1(stTextRot)",
    "\t\tendif",
    "\tnext i",
    "\tparameters typeTextRotation_m = typeTextRotation_m",
    "else",
    "\ttypeTextRotation_m = max(min(typeTextRotation_m,2),0)",
    "\tparameters typeTextRotation = stTextRot[3-typeTextRotation_m]",
    "endif",
    "",
    "!if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
    "\tif not(nElem2D) then",
    "\t\thideparameter\t\"bShowText\"",
    "\t\tlock\t\t\t\"bShowText\"",
    "\tendif",
    "",
    "\tif not(bShowText) then",
    "\t\thideparameter\t\"textPen\",",
    "\t\t\t\t\t\t\"iTextPen\",",
    "\t\t\t\t\t\t\"fontStyle\",",
    "\t\t\t\t\t\t\"fontSizeMM\",",
    "\t\t\t\t\t\t\"fontSizePoint\",",
    "\t\t\t\t\t\t\"typeTextRotation\",",
    "\t\t\t\t\t\t\"typeTextRotation_m\",",
    "\t\t\t\t\t\t\"gs_text_style_bold\",",
    "\t\t\t\t\t\t\"gs_text_style_italic\",",
    "\t\t\t\t\t\t\"gs_text_style_underline\",",
    "\t\t\t\t\t\t\"gs_text_style_strike\",",
    "\t\t\t\t\t\t\"gs_readable_angle\"",
    "",
    "\t\tlock\t\t\t\"textPen\",",
    "\t\t\t\t\t\t\"iTextPen\",",
    "\t\t\t\t\t\t\"fontStyle\",",
    "\t\t\t\t\t\t\"fontSizeMM\",",
    "\t\t\t\t\t\t\"fontSizePoint\",",
    "\t\t\t\t\t\t\"typeTextRotation\",",
    "\t\t\t\t\t\t\"typeTextRotation_m\",",
    "\t\t\t\t\t\t\"gs_text_style_bold\",",
    "\t\t\t\t\t\t\"gs_text_style_italic\",",
    "\t\t\t\t\t\t\"gs_text_style_underline\",",
    "\t\t\t\t\t\t\"gs_text_style_strike\",",
    "\t\t\t\t\t\t\"gs_readable_angle\"",
    "",
    "\telse",
    "",
    "\t\tif GLOB_MODPAR_NAME = \"iTextPen\" then",
    "\t\t\tiTextPen \t= min(max(iTextPen, 1), 255)",
    "\t\t\ttextPen\t\t= iTextPen",
    "\t\t\tparameters iTextPen = iTextPen, textPen = textPen",
    "\t\telse",
    "\t\t\ttextPen\t\t= max(textPen, 1)",
    "\t\t\tiTextPen\t= textPen",
    "\t\t\tparameters iTextPen = iTextPen, textPen = textPen",
    "\t\tendif",
    "",
    "\tendif",
    "!endif",
    "",
    "",
    RuleLine,
    "! 2D Representation",
    RuleLine,
    "!if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
    "\t! -------Contour--------------------",
    "\tif GLOB_MODPAR_NAME = \"iContPen\" then",
    "\t\tiContPen\t= min(max(iContPen, 1), 255)",
    "\t\tgs_cont_pen\t= iContPen",
    "\t\tparameters iContPen = iContPen, gs_cont_pen = gs_cont_pen",
    "\telse",
    "\t\tgs_cont_pen\t= max(gs_cont_pen, 1)",
    "\t\tiContPen\t= gs_cont_pen",
    "\t\tparameters iContPen = iContPen, gs_cont_pen = gs_cont_pen",
    "\tendif",
    "",
    "\t! -------Fill Pen--------------------",
    "\tif GLOB_MODPAR_NAME = \"iFillPen\" then",
    "\t\tiFillPen\t= min(max(iFillPen, 1), 255)",
    "\t\tgs_fill_pen\t= iFillPen",
    "\t\tparameters iFillPen = iFillPen, gs_fill_pen = gs_fill_pen",
    "\telse",
    "\t\tgs_fill_pen\t= max(gs_fill_pen, 1)",
    "\t\tiFillPen\t= gs_fill_pen",
    "\t\tparameters iFillPen = iFillPen, gs_fill_pen = gs_fill_pen",
    "\tendif",
    "",
    "\t! -------Fill Back Pen--------------------",
    "\tif GLOB_MODPAR_NAME = \"iBackPen\" then",
    "\t\tiBackPen\t= min(max(iBackPen, -1), 255)",
    "\t\tgs_back_pen\t= iBackPen",
    "\t\tparameters iBackPen = iBackPen, gs_back_pen = gs_back_pen",
    "\telse",
    "\t\tgs_back_pen\t= max(gs_back_pen, -1)",
    "\t\tiBackPen\t= gs_back_pen",
    "\t\tparameters iBackPen = iBackPen, gs_back_pen = gs_back_pen",
    "\tendif",
    "!endif",
    "",
    "",
    RuleLine,
    "! 3D Representation",
    RuleLine,
    "! if GLOB_CONTEXT = 1 | GLOB_CONTEXT = 5 then",
};

// Follows the head, whose pen blocks have the same form: the edited integer copy is limited to 1
// to 255 and passed to the pen, otherwise the pen is raised to at least 1 and copied to the
// integer. Only the fill background pen in the head goes down to -1. bLockMat is set to 0 before
// the test, so it has a value in both cases when MaterialLocks reads it.
const char* const ParamScriptPens[] = {
    "",
    "\tbLockMat = 0",
    "\tif not(bShow3D) then",
    "\t\thideparameter\t\"pen3D\", \"iPen3D\", \"gs_shadow\", \"bUseInternalMaterial\", \"mat\", \"nMat\"",
    "\t\tlock\t\t\t\"pen3D\", \"iPen3D\", \"gs_shadow\", \"bUseInternalMaterial\", \"mat\", \"nMat\"",
    "\t\tbLockMat = 1",
    "\tendif",
    "",
    "\tif GLOB_MODPAR_NAME = \"iPen3D\" then",
    "\t\tiPen3D \t= min(max(iPen3D, 1), 255)",
    "\t\tpen3D\t= iPen3D",
    "\t\tparameters iPen3D = iPen3D, pen3D = pen3D",
    "\telse",
    "\t\tpen3D\t= max(pen3D, 1)",
    "\t\tiPen3D\t= pen3D",
    "\t\tparameters iPen3D = iPen3D, pen3D = pen3D",
    "\tendif",
};

// Hides and locks each material parameter when the 3D view is off or the internal materials are
// used. It reads bLockMat from ParamScriptPens and the array matNames, so it has to come after
// both, and it may only be written when matNames was declared. The loop takes its length from
// vardim1(matNames) and so needs no count of its own.
const char* const MaterialLocks[] = {
    "",
    "\tif bLockMat | bUseInternalMaterial then",
    "\t\tfor i = 1 to vardim1(matNames)",
    "\t\t\thideparameter\tmatNames[i]",
    "\t\t\tlock\t\t\tmatNames[i]",
    "\t\tnext i",
    "\tendif",
};

// The first line pairs with the last line of ParamScriptHead. Both start with an exclamation mark
// and are comments to GDL, so the lines between them run in every context. Whoever turns one of
// them into a statement must turn the other as well, or the script has an if without its endif.
const char* const ParamScriptTail[] = {
    "!endif",
    "",
    "",
    RuleLine,
    "! UI",
    RuleLine,
    "!values \"gs_ui_current_page\" 1, 2, 3",
    "",
    "!if not(bUseInternalMaterial) then",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_START\tthen uiScrollIdx = 1",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_UP\t\tthen uiScrollIdx = max (uiScrollIdx-1, 1)",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_DOWN\tthen uiScrollIdx = min (uiScrollIdx+1, nMat-(nUiRows-1))",
    "!\tif GLOB_UI_BUTTON_ID = BUTTON_UI_END\tthen uiScrollIdx = nMat-(nUiRows-1)",
    "!endif",
    "",
    "!uiScrollIdx = max(1, uiScrollIdx)",
    "!parameters uiScrollIdx = uiScrollIdx",
    "",
    "!for i = 1 to vardim1(nOfmlListData)",
    "!\tput i",
    "!next i",
    "!if nsp > 0 then values \"item\" get (nsp)",
};

// The array is taken by reference so that its length comes from the type, and a table can grow
// without a count to keep in step. Each entry becomes one script line, an empty one a blank line.
// write_script_line cuts what goes beyond its limit, so a long statement has to be split over
// several entries, as the hideparameter lists are.
template <std::size_t N> void write_lines(const char* const (&lines)[N]) {
    for (const char* text : lines)
        write_script_line(text);
}

} // namespace

// The order of the tables is the order in which the script runs: the head, the names of the
// material parameters, the pens that set bLockMat, then the locks that use both. The count has to
// agree with the mat_ parameters of the object, because the script addresses them by these names.
Int32 gdl_object_builder::write_parameter_script(UInt32 material_count) {
    open_section(API::SectionParamScript);
    write_lines(ParamScriptHead);
    // With no materials neither the array nor the loop over it is written, as GDL has no array of
    // length 0.
    if (material_count > 0) {
        write_script_line("dim matNames[" + std::to_string(material_count) + "]");
        // GDL arrays start at 1, and so do the parameter names. A count of 2 writes dim
        // matNames[2], then matNames[1] = "mat_1" and matNames[2] = "mat_2".
        for (UInt32 i = 1; i <= material_count; ++i)
            write_script_line("\tmatNames[" + std::to_string(i) + "]\t\t= \"mat_" + std::to_string(i) + "\"");
    }
    write_lines(ParamScriptPens);
    if (material_count > 0)
        write_lines(MaterialLocks);
    write_lines(ParamScriptTail);
    close_section();
    return NoError;
}
