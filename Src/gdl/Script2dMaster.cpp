// The 2D and master scripts: the same text for every part but for the box's numbers.
#include "gdl/GdlObjectBuilder.hpp"
#include "gdl/GdlText.hpp"

#include "API/Client.hpp"
#include "RS/Resources.hpp"

#include <cstdio>
#include <string>

namespace {

using gdl::RuleLine;

// Writes two script sections from fixed tables of lines, with the few lines that depend on the
// part put between them. The 2D script is the head table, one ADD2 line from the box's minimum,
// then the tail table. The master script sets the part's sizes and constants and then the
// text-orientation names read from the resources. The 2D text relies on the master script for A, B
// and EPS, and on the parameter list for its pens, fills and label arrays.
const char* const Script2dHead[] = {
    "",
    RuleLine,
    "! General Settings",
    RuleLine,
    "unID = 1",
    "",
    RuleLine,
    "! Hotspots",
    RuleLine,
    "hotspot2 0,\t\t0,\tunID \t: unID = unID + 1",
    "hotspot2 A,\t\t0,\tunID \t: unID = unID + 1",
    "hotspot2 A,\t\tB,\tunID \t: unID = unID + 1",
    "hotspot2 0,\t\tB,\tunID \t: unID = unID + 1",
    "hotspot2 A/2,\tB/2,unID \t: unID = unID + 1",
    "",
    RuleLine,
    "! Text",
    RuleLine,
    "if bShowText then",
    "\tpen textPen",
    "\tangleViewRot = 0",
    "\tqq = REQUEST (\"View_Rotangle\", \"\", angleViewRot)",
    "\tdefine style textstyle\tfontStyle, 10/GLOB_SCALE*fontSizeMM, 5, gs_text_style_bold + 2 * "
    "gs_text_style_italic + 4 * gs_text_style_underline + 128 * gs_text_style_strike",
    "\tstyle textstyle",
    "",
    "\tfor i = 1 to nElem2D",
    "\t\tadd2 stringCenterPos[i][1], stringCenterPos[i][2]",
    "\t\tnTrans = 1",
    "\t\ttotalRotate = (SYMB_ROTANGLE + angleViewRot + stringAngle[i]) MOD 360",
    "\t\tif typeTextRotation_m = 2 then\t\t\t\t! Readable",
    "\t\t\trot2 180 * (totalRotate > (gs_readable_angle + eps) & totalRotate < (gs_readable_angle + 180 + "
    "eps)) + stringAngle[i] \t! 1/0",
    "\t\t\tnTrans = nTrans + 1",
    "\t\telse",
    "\t\t\tif typeTextRotation_m = 1 then\t\t\t\t\t\t\t! Horizontal",
    "\t\t\t\ttotalRotate = (SYMB_ROTANGLE + angleViewRot) MOD 360",
    "\t\t\t\trot2 totalRotate * (SYMB_MIRRORED - not(SYMB_MIRRORED))\t! 1/-1",
    "\t\t\t\tnTrans = nTrans + 1",
    "\t\t\telse",
    "\t\t\t\trot2 totalRotate",
    "\t\t\t\tnTrans = nTrans + 1",
    "\t\t\tendif",
    "\t\tendif",
    "\t\ttext2 0, 0, string_2d[i]",
    "\t\tdel nTrans",
    "\tnext i",
    "endif",
    "",
    "",
    RuleLine,
    "! 2D Datas",
    RuleLine,
    "pen gs_cont_pen",
    "fill gs_fill_type",
    "",
};

// The first line takes back the ADD2 that write_2d_script puts between head and tail, so the two
// projections are drawn without that shift. The tables and that line must keep their order.
const char* const Script2dTail[] = {
    "DEL 1",           "pen gs_cont_pen",   "PROJECT2{3} 3, 270, 2 + 16 + 32 + 256 + 1024 + 2048, 8, 0",
    "pen gs_fill_pen", "fill gs_fill_type", "PROJECT2{3} 3, 270, 3 + 16 + 32 + 256, 4, gs_back_pen",
};

// nUiRows works out as int((260 - 115) / 26) = int(5.58) = 5. The table has to end with the
// declaration of stTextRot, because write_master_script writes its three assignments straight
// after it.
const char* const MasterDefinitions[] = {
    "",
    RuleLine,
    "! Definitions",
    RuleLine,
    "BUTTON_UI_START\t= 1500",
    "BUTTON_UI_UP\t= 1501",
    "BUTTON_UI_DOWN\t= 1502",
    "BUTTON_UI_END\t= 1503",
    "",
    "uiStartY\t\t= 115",
    "uiEndY\t\t\t= 260",
    "uiLineHeight\t= 26",
    "nUiRows\t\t\t= int((uiEndY-uiStartY)/uiLineHeight)",
    "nDefaultList\t= 2",
    "",
    "if not(nElem2D) then bShowText = 0",
    "",
    RuleLine,
    "! Localization",
    RuleLine,
    "dim\tstTextRot[3]",
};

// The array's length is deduced from the table, so lines can be added or removed without a count
// to maintain; a plain pointer would not compile here.
template <std::size_t N> void write_lines(const char* const (&lines)[N]) {
    for (const char* text : lines)
        write_script_line(text);
}

} // namespace

Int32 gdl_object_builder::write_2d_script(const PartBox& box) {
    open_section(API::SectionScript2D);
    write_lines(Script2dHead);
    // The minimum corner is negated: a box that starts at x = -1.5 gives 1.500000, and one that
    // starts at 0 gives -0.000000.
    write_script_line("ADD2 " + gdl::fixed6(-box[0]) + ", " + gdl::fixed6(-box[1]));
    write_lines(Script2dTail);
    close_section();
    return NoError;
}

Int32 gdl_object_builder::write_master_script(const PartBox& box) {
    open_section(API::SectionMasterScript);
    // The 2D script uses this as the tolerance around its readable angle; GDL names ignore case,
    // so eps there is the same variable.
    write_script_line("EPS = 0.0001");
    // Sizes are maximum less minimum, so x from -1 to 3 gives A = 4.000000. They come before the
    // definitions so that the hotspots of the other scripts find them set.
    write_script_line("A = " + gdl::fixed6(box[3] - box[0]));
    write_script_line("B = " + gdl::fixed6(box[4] - box[1]));
    write_script_line("ZZYZX = " + gdl::fixed6(box[5] - box[2]));
    write_lines(MasterDefinitions);
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    for (Int32 i = 1; i <= 3; ++i) {
        // The names of the text orientations, items 1 to 3 of the part texts; empty when missing.
        char name[512] = {};
        if (!RSGetIndString_ParamAdapter(name, 32537, i, module))
            name[0] = 0;
        // The name sits between backquotes, which delimit a GDL string. It comes from a 512-byte
        // buffer, so the line fits the 1024 bytes of text_buffer_.
        std::snprintf(text_buffer_, sizeof text_buffer_, "\tstTextRot[%d]\t= `%s`", i, name);
        write_script_line(text_buffer_);
    }
    close_section();
    return NoError;
}
