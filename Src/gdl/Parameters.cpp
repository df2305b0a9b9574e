// The parameter list of a generated part: 34 fixed parameters, then one material parameter per
// material of the model, added to the part as one section.
#include "gdl/Parameters.hpp"
#include "gdl/GdlObjectBuilder.hpp"

#include "API/LibraryClient.hpp"
#include "GS/Memory.hpp"
#include "RS/Resources.hpp"

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Builds the part's parameter section in one host memory block that holds an array of records.
// write_parameters sizes and clears the block, fills the fixed records by position with
// descriptions from the string resources, then appends the material records. Single values go
// through fill_parameter; the three label arrays are first made as temporary handles, copied into
// their records and released. The finished list is turned into section content, added to the part,
// and both handles are given back. The parameter names are the variables that the generated
// scripts read, so a rename here needs the same change there.
constexpr Int32 DescriptionList = 32538;
constexpr Int32 OrientationList = 32537;
constexpr UInt32 FixedParameters = 34;
// Flags of the parameter list: plain, and hidden from the parameter page.
constexpr Int16 FlagsPlain = 0;
constexpr Int16 FlagsShown = 1;
constexpr Int16 FlagsHidden = 129;

// A string-list item in the buffer of 512 bytes that the resource call fills; empty on failure.
struct ResourceText {
    char text[512] = {};
    ResourceText(Int32 list, Int32 item) {
        GSResModule module = InvalidResModule;
        HostApi::GetOwnResModule(&module);
        // Clearing the first byte makes a failed read an empty text, whatever the call left in the
        // buffer.
        if (!RSGetIndString_ParamAdapter(text, list, item, module))
            text[0] = 0;
    }
};

// Multiplies and proves the result by dividing back: a count of 2^63 with unit 2 wraps to 0, and 0
// / 2^63 is not 2, so it is refused. A zero count skips the division. On failure *bytes is left as
// it was.
bool handle_bytes(UInt64 count, UInt64 unit, GSSize* bytes) {
    const UInt64 total = count * unit;
    if (count != 0 && total / count != unit)
        return false;
    // The host's size type is narrower in range than UInt64, so a product that did not wrap can
    // still be too large for it.
    if (total > static_cast<UInt64>(std::numeric_limits<GSSize>::max()))
        return false;
    *bytes = static_cast<GSSize>(total);
    return true;
}

// A handle of `count` zero f64 values; nullptr when it cannot be had.
GSHandle zero_numbers(UInt64 count) {
    GSSize bytes = 0;
    if (!handle_bytes(count, sizeof(double), &bytes))
        return nullptr;
    // All bytes zero is the value 0.0 for a double, so no fill loop is needed. The caller owns the
    // handle.
    return BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
}

// A handle of the given texts as UTF-16, each followed by a zero unit.
GSHandle text_array(const std::vector<std::string>& texts) {
    // The texts lie end to end without padding, so only the zero units separate them; three empty
    // texts make three units, or 6 bytes.
    std::vector<char16_t> units;
    for (const std::string& t : texts) {
        char16_t buffer[API::ParamTextUnits];
        UInt32 count = 0;
        ansi_to_unicode(t.c_str(), buffer, &count);
        // The count already includes the ending zero, which is how the separator gets into the
        // array.
        units.insert(units.end(), buffer, buffer + count);
    }
    GSSize bytes = 0;
    if (!handle_bytes(units.size(), sizeof(char16_t), &bytes))
        return nullptr;
    GSHandle handle = BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
    if (handle == nullptr || BMError() != NoError) {
        BMKillHandle(&handle);
        return nullptr;
    }
    if (!units.empty())
        std::memcpy(*handle, units.data(), units.size() * sizeof(char16_t));
    return handle;
}

// Fills an array record from a handle of values and releases that handle.
bool fill_array_from(API::ParamRecord& record, Int32 type, Int16 flags, const char* name,
                     const char* description, Int32 rows, Int32 columns, GSHandle values) {
    // Takes over the values handle: it is released whether or not the copy succeeded, so callers
    // can pass a fresh handle inline. A nullptr from a failed allocation is answered with false
    // before the record is touched.
    if (values == nullptr)
        return false;
    const bool filled = fill_array_parameter(record, type, flags, name, description, rows, columns, values);
    BMKillHandle(&values);
    return filled;
}

} // namespace

// The bytes are decoded as UTF-8. A null text counts as empty and still gives a buffer with one
// zero unit and a count of 1; "Arial" gives a count of 6.
void ansi_to_unicode(const char* text, char16_t* buffer, UInt32* count) {
    const std::size_t bytes = text == nullptr ? 0 : strnlen(text, API::ParamTextUnits - 1);
    const std::u16string units = GS::Utf8ToUtf16(std::string_view(text == nullptr ? "" : text, bytes));
    // Leaves the last unit of the buffer free for the ending zero.
    const std::size_t n = std::min<std::size_t>(units.size(), API::ParamTextUnits - 1);
    std::copy(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n), buffer);
    buffer[n] = 0;
    buffer[API::ParamTextUnits - 1] = 0;
    if (count != nullptr)
        *count = static_cast<UInt32>(n + 1);
}

// The type decides which value is stored: text for ParamText, where the number is ignored, and the
// number for every other type, where the text may be nullptr.
void fill_parameter(API::ParamRecord& record, Int32 type, Int16 flags, const char* name,
                    const char* description, double number, const char* text) {
    record.typeCode = type;
    record.kind = API::ParamKindSingle;
    record.flags = flags;
    std::strncpy(record.name, name, API::ParamNameBytes - 1);
    // strncpy adds no zero when the name fills the field, so the last byte is set here; a longer
    // name is cut.
    record.name[API::ParamNameBytes - 1] = 0;
    ansi_to_unicode(description, record.description, nullptr);
    if (type == API::ParamText)
        ansi_to_unicode(text, record.value.text, nullptr);
    else
        record.value.number = number;
}

// The caller keeps ownership of the values handle, and the record gets a duplicate that lives as
// long as the parameter list.
bool fill_array_parameter(API::ParamRecord& record, Int32 type, Int16 flags, const char* name,
                          const char* description, Int32 rows, Int32 columns, GSConstHandle values) {
    record.rows = rows;
    record.typeCode = type;
    record.flags = flags;
    record.kind = API::ParamKindArray;
    record.columns = columns;
    std::strncpy(record.name, name, API::ParamNameBytes - 1);
    record.name[API::ParamNameBytes - 1] = 0;
    ansi_to_unicode(description, record.description, nullptr);
    // The record's own copy, of the same size; the platform's copy call makes the new handle.
    record.value.array = nullptr;
    if (BMHandleToHandle(values, &record.value.array) != NoError) {
        // A failed copy must leave no half-made handle in the record, because write_parameters
        // then releases the whole list.
        record.value.array = nullptr;
        return false;
    }
    return true;
}

Int32 gdl_object_builder::write_parameters(const API::LibPartRecord& record, UInt32 material_count,
                                           UInt32 text_labels, const PartBox& box) {
    API::SectionHeader section{};
    section.type = API::SectionParameters;
    GSSize bytes = 0;
    // The sum is made in 64 bits, since in 32 bits a count of 4294967290 plus 34 would wrap to 28
    // and the block would be far too small.
    if (!handle_bytes(UInt64{material_count} + FixedParameters, sizeof(API::ParamRecord), &bytes))
        return GdlFailure;
    // The block starts cleared, so records that are not yet filled hold zeros rather than stray
    // handles if the list is released early.
    GSHandle list = BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
    if (list == nullptr)
        return GdlFailure;
    auto* p = reinterpret_cast<API::ParamRecord*>(*list);
    const double contour = attribute(ContourPen);
    const double fill = attribute(FillPen);
    const double back = attribute(BackgroundPen);
    const double material = attribute(DefaultMaterial);
    // Each call returns a temporary whose buffer lives until the end of the full statement, long
    // enough for fill_parameter to copy the text. Item k describes record k - 1.
    auto d = [](Int32 k) { return ResourceText(DescriptionList, k); };
    const ResourceText readable(OrientationList, 1);
    // The height is the top of the box less its bottom: z from -1 to 2 gives 3. The master script
    // assigns ZZYZX from the same difference.
    fill_parameter(p[0], API::ParamLength, FlagsPlain, "ZZYZX", d(1).text, box[5] - box[2], nullptr);
    fill_parameter(p[1], API::ParamTitle, FlagsPlain, "gs_2D_representation", d(2).text, 0, nullptr);
    fill_parameter(p[2], API::ParamPen, FlagsShown, "gs_cont_pen", d(3).text, contour, nullptr);
    fill_parameter(p[3], API::ParamInteger, FlagsHidden, "iContPen", d(4).text, contour, nullptr);
    fill_parameter(p[4], API::ParamFillType, FlagsShown, "gs_fill_type", d(5).text, attribute(FillType),
                   nullptr);
    fill_parameter(p[5], API::ParamPen, FlagsShown, "gs_fill_pen", d(6).text, fill, nullptr);
    fill_parameter(p[6], API::ParamInteger, FlagsHidden, "iFillPen", d(7).text, fill, nullptr);
    fill_parameter(p[7], API::ParamPen, FlagsShown, "gs_back_pen", d(8).text, back, nullptr);
    fill_parameter(p[8], API::ParamInteger, FlagsHidden, "iBackPen", d(9).text, back, nullptr);
    fill_parameter(p[9], API::ParamBoolean, FlagsShown, "bShowText", d(10).text, 1, nullptr);
    fill_parameter(p[10], API::ParamPen, FlagsShown, "textPen", d(11).text, 1, nullptr);
    fill_parameter(p[11], API::ParamInteger, FlagsHidden, "iTextPen", d(12).text, 1, nullptr);
    fill_parameter(p[12], API::ParamText, FlagsShown, "fontStyle", d(13).text, 0, "Arial");
    fill_parameter(p[13], API::ParamReal, FlagsShown, "fontSizeMM", d(14).text, 12.0, nullptr);
    // The same size as fontSizeMM in points: 12 / 25.4 * 72 = 34.02. Change the two together.
    fill_parameter(p[14], API::ParamReal, FlagsShown, "fontSizePoint", d(15).text, 34.02, nullptr);
    fill_parameter(p[15], API::ParamBoolean, FlagsShown, "gs_text_style_bold", d(16).text, 0, nullptr);
    fill_parameter(p[16], API::ParamBoolean, FlagsShown, "gs_text_style_italic", d(17).text, 0, nullptr);
    fill_parameter(p[17], API::ParamBoolean, FlagsShown, "gs_text_style_underline", d(18).text, 0, nullptr);
    fill_parameter(p[18], API::ParamBoolean, FlagsShown, "gs_text_style_strike", d(19).text, 0, nullptr);
    fill_parameter(p[19], API::ParamText, FlagsShown, "typeTextRotation", d(20).text, 0, readable.text);
    // The 2D script takes its readable branch for the value 2, so this must agree with the
    // orientation text in the record before it.
    fill_parameter(p[20], API::ParamInteger, FlagsHidden, "typeTextRotation_m", d(21).text, 2, nullptr);
    fill_parameter(p[21], API::ParamAngle, FlagsHidden, "gs_readable_angle", d(22).text, 1.5707963267948966,
                   nullptr);
    // One row of labels when the part has none, so that the arrays are never empty.
    const UInt32 rows = text_labels == 0 ? 1 : text_labels;
    const auto r = static_cast<Int32>(std::min<UInt32>(rows, std::numeric_limits<Int32>::max()));
    // The chain stops at the first failure, and the handles for later arrays are then never made.
    // Three labels give 3 empty texts, 3 rows of 2 coordinates (6 zeros) and 3 angles.
    const bool arrays = fill_array_from(p[22], API::ParamText, FlagsHidden, "string_2d", d(23).text, r, 1,
                                        text_array(std::vector<std::string>(rows))) &&
                        fill_array_from(p[23], API::ParamLength, FlagsHidden, "stringCenterPos", d(24).text,
                                        r, 2, zero_numbers(UInt64{rows} * 2)) &&
                        fill_array_from(p[24], API::ParamAngle, FlagsHidden, "stringAngle", d(25).text, r, 1,
                                        zero_numbers(rows));
    if (!arrays) {
        // Every handle made so far goes back before the failure is answered.
        HostApi::ReleaseLibPartParams(&list);
        return GdlFailure;
    }
    // This is the true label count, not the padded row count. With 0 the 2D script's loop over
    // labels does not run, and the master script sets bShowText to 0.
    fill_parameter(p[25], API::ParamInteger, FlagsHidden, "nElem2D", d(26).text, text_labels, nullptr);
    fill_parameter(p[26], API::ParamTitle, FlagsPlain, "gs_3D_representation", d(27).text, 0, nullptr);
    fill_parameter(p[27], API::ParamBoolean, FlagsShown, "bShow3D", d(28).text, 1, nullptr);
    fill_parameter(p[28], API::ParamBoolean, FlagsShown, "gs_shadow", d(29).text, 1, nullptr);
    fill_parameter(p[29], API::ParamPen, FlagsShown, "pen3D", d(30).text, contour, nullptr);
    fill_parameter(p[30], API::ParamInteger, FlagsHidden, "iPen3D", d(31).text, contour, nullptr);
    fill_parameter(p[31], API::ParamTitle, FlagsPlain, "mat", d(32).text, 0, nullptr);
    fill_parameter(p[32], API::ParamInteger, FlagsHidden, "nMat", d(33).text, material_count, nullptr);
    // Starts at 0, so the 3D script takes its else branch and fills uMat from the mat_ parameters
    // below.
    fill_parameter(p[33], API::ParamBoolean, FlagsShown, "bUseInternalMaterial", d(34).text, 0, nullptr);
    for (UInt32 i = 1; i <= material_count; ++i) {
        char name[1000];
        char description[1000];
        std::snprintf(name, sizeof name, "mat_%u", i);
        std::snprintf(description, sizeof description, "Material %u", i);
        // i starts at 1 to suit the script names, hence the - 1: mat_1 goes to record 34 and mat_3
        // to record 36. Each one starts with the default material.
        fill_parameter(p[FixedParameters + i - 1], API::ParamMaterial, FlagsShown, name, description,
                       material, nullptr);
    }
    GSHandle content = nullptr;
    // The two differences are the box's extents in x and y, the same values that the master script
    // assigns to A and B.
    HostApi::BuildParamContent(record, list, box[3] - box[0], box[4] - box[1], &content);
    API::ParamDetails details{};
    details.firstFlag = 1;
    details.secondFlag = 0;
    details.thirdFlag = 1;
    HostApi::SetParamDetails(content, details);
    HostApi::AddSection(section, content);
    // The list and the content are separate handles, and both are released only after the section
    // has been added.
    HostApi::ReleaseLibPartParams(&list);
    BMKillHandle(&content);
    return NoError;
}
