/*
 * Converts library-part parameters between StoredParams, a handle of fixed-size records and a
 * handle of text behind a marker line. DecodeParamRecords takes in a caller's records, and
 * EncodeParamRecords builds new ones in which each array parameter has a handle of its own.
 * ContentHandle, ReadContent and RewriteContent handle the text form and leave its syntax to
 * WriteParams and ReadParams. Handles made here pass to the caller on success; an encoding that
 * fails halfway gives back what it had made.
 */
#include "LibraryParams.hpp"

#include "API/Codes.hpp"
#include "API/LibraryRecords.hpp"
#include "GS/Memory.hpp"
#include "GS/UniString.hpp"

#include <cstring>

namespace HostSim {

namespace {

// Written in front of the text and required when reading, so a handle with other content is
// refused before it is parsed.
const char* const ContentMagic = "TIBROVA PARAMETER CONTENT\n";

// UTF-16 units up to the first zero within `limit` units.
std::string Units(const char16_t* units, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && units[n] != 0)
        ++n;
    return GS::Utf16ToUtf8(std::u16string_view(units, n));
}

// Keeps one unit for the closing zero: with a limit of 4, "abcde" is stored as "abc" and a zero.
// The limit must be at least 1, since limit - 1 is unsigned and would wrap at 0.
void CopyUnits(const std::string& utf8, char16_t* out, std::size_t limit) {
    const std::u16string units = GS::Utf8ToUtf16(utf8);
    const std::size_t n = std::min(units.size(), limit - 1);
    std::copy(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

void DecodeArray(const API::ParamRecord& r, StoredParam* p, std::string* problem) {
    p->rows = std::max<Int32>(r.rows, 0);
    p->columns = std::max<Int32>(r.columns, 0);
    // Multiplied in 64 bits: 100000 rows by 50000 columns is 5000000000, which does not fit an
    // Int32.
    const Int64 wanted = Int64{p->rows} * p->columns;
    // A null array counts as size 0 and is never followed; with rows and columns above 0 it ends
    // up as a shortage in the problem text.
    const GSSize size = r.value.array == nullptr ? 0 : BMGetHandleSize(r.value.array);
    const char* data = size > 0 ? *r.value.array : nullptr;
    if (r.typeCode == API::ParamText) {
        // Texts one after another, each ended by a zero unit.
        const std::size_t units = static_cast<std::size_t>(size) / sizeof(char16_t);
        std::u16string all(units, 0);
        if (units > 0)
            std::memcpy(all.data(), data, units * sizeof(char16_t));
        std::size_t pos = 0;
        for (Int64 k = 0; k < wanted && pos < units; ++k) {
            // A last text without its zero runs to the end of the data. For 3 wanted texts and the
            // units A, zero, B, the first text ends at 1 and the second is cut at 3; pos is then
            // 4, the loop stops, and "2 of 3 texts" is noted.
            const std::size_t end = std::min(all.find(char16_t(0), pos), units);
            p->texts.push_back(GS::Utf16ToUtf8(std::u16string_view(all).substr(pos, end - pos)));
            pos = end + 1;
        }
        if (static_cast<Int64>(p->texts.size()) < wanted)
            *problem += " " + p->name + " holds " + std::to_string(p->texts.size()) + " of " +
                        std::to_string(wanted) + " texts;";
        return;
    }
    // Whole numbers only: 20 bytes hold 2 doubles and the last 4 bytes are ignored. A 2 by 3 array
    // with 4 doubles keeps those 4 and notes "4 of 6 values"; surplus values are dropped without a
    // note.
    const Int64 present = size / static_cast<GSSize>(sizeof(double));
    for (Int64 k = 0; k < std::min(wanted, present); ++k) {
        double d = 0.0;
        // Copied rather than read through a cast pointer, so the bytes need not be aligned for a
        // double.
        std::memcpy(&d, data + k * static_cast<Int64>(sizeof(double)), sizeof d);
        p->numbers.push_back(d);
    }
    if (present < wanted)
        *problem += " " + p->name + " holds " + std::to_string(present) + " of " + std::to_string(wanted) +
                    " values;";
}

// Passes a failed allocation on as null, which callers must test before using the handle.
GSHandle NewHandle(const std::string& bytes) {
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLOCATE_CLEAR, 0);
    if (h != nullptr && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// The array values of a parameter as the bytes of its handle.
std::string ArrayBytes(const StoredParam& p) {
    std::string bytes;
    if (p.type == API::ParamText) {
        for (const auto& t : p.texts) {
            std::u16string units = GS::Utf8ToUtf16(t);
            // The zero after each text is what DecodeArray splits at. An empty text is thus a lone
            // zero and keeps its place in the array.
            units.push_back(0);
            bytes.append(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
        }
    } else {
        bytes.append(reinterpret_cast<const char*>(p.numbers.data()), p.numbers.size() * sizeof(double));
    }
    return bytes;
}

} // namespace

// A short array does not make this fail: the result is true and the shortage stands in problem, so
// a caller has to look at both. Parameters are appended to the list, which is not emptied first,
// and the caller's handles are only read.
bool DecodeParamRecords(GSConstHandle records, StoredParams* params, std::string* problem) {
    problem->clear();
    const GSSize size = records == nullptr ? 0 : BMGetHandleSize(records);
    // The size must be a whole number of records. An existing handle of size 0 passes and adds no
    // parameters.
    if (records == nullptr || size % static_cast<GSSize>(sizeof(API::ParamRecord)) != 0) {
        *problem = "not a handle of parameter records";
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(size) / sizeof(API::ParamRecord);
    for (std::size_t i = 0; i < count; ++i) {
        API::ParamRecord r;
        std::memcpy(&r, *records + i * sizeof r, sizeof r);
        StoredParam p;
        p.name = std::string(r.name, strnlen(r.name, sizeof r.name));
        p.type = r.typeCode;
        p.kind = r.kind;
        p.flags = r.flags;
        p.description = Units(r.description, API::ParamTextUnits);
        // The kind is tested before the type, because an array of texts keeps its value in a
        // handle and not in the text field.
        if (r.kind == API::ParamKindArray)
            DecodeArray(r, &p, problem);
        else if (r.typeCode == API::ParamText)
            p.text = Units(r.value.text, API::ParamTextUnits);
        else
            p.number = r.value.number;
        params->list.push_back(std::move(p));
    }
    return true;
}

// On success the caller owns the records handle and also the handle inside each array record,
// which must be released before the records that hold them.
GSErrCode EncodeParamRecords(const StoredParams& params, GSHandle* records) {
    *records = BMAllocateHandle(static_cast<GSSize>(params.list.size() * sizeof(API::ParamRecord)),
                                ALLOCATE_CLEAR, 0);
    if (*records == nullptr)
        return API::APIERR_MEMFULL;
    for (std::size_t i = 0; i < params.list.size(); ++i) {
        const StoredParam& p = params.list[i];
        API::ParamRecord r;
        // Zeroing the record also supplies the end of the name: strncpy fills at most all but the
        // last byte, so a longer name is cut and still ends in a zero.
        std::memset(&r, 0, sizeof r);
        r.typeCode = p.type;
        r.kind = static_cast<Int16>(p.kind);
        r.flags = static_cast<Int16>(p.flags);
        std::strncpy(r.name, p.name.c_str(), sizeof r.name - 1);
        CopyUnits(p.description, r.description, API::ParamTextUnits);
        if (p.kind == API::ParamKindArray) {
            r.rows = p.rows;
            r.columns = p.columns;
            r.value.array = NewHandle(ArrayBytes(p));
            if (r.value.array == nullptr) {
                // Give back every handle made so far.
                auto* made = reinterpret_cast<API::ParamRecord*>(**records);
                // Only records before i have been copied into the block. If the array of record 3
                // cannot be made, the arrays among records 0 to 2 are released, and the block
                // itself goes last because made points into it.
                for (std::size_t k = 0; k < i; ++k)
                    if (made[k].kind == API::ParamKindArray)
                        BMKillHandle(&made[k].value.array);
                BMKillHandle(records);
                return API::APIERR_MEMFULL;
            }
        } else if (p.type == API::ParamText) {
            CopyUnits(p.text, r.value.text, API::ParamTextUnits);
        } else {
            r.value.number = p.number;
        }
        std::memcpy(**records + i * sizeof r, &r, sizeof r);
    }
    return NoError;
}

GSErrCode ContentHandle(const StoredParams& params, GSHandle* content) {
    *content = NewHandle(ContentMagic + WriteParams(params));
    return *content == nullptr ? API::APIERR_MEMFULL : NoError;
}

// Null, empty or unmarked content gives false, as does text that ReadParams refuses; its error
// message is not passed on.
bool ReadContent(GSConstHandle content, StoredParams* params) {
    const GSSize size = content == nullptr ? 0 : BMGetHandleSize(content);
    if (size <= 0)
        return false;
    const std::string text(*content, static_cast<std::size_t>(size));
    const std::size_t magic = std::strlen(ContentMagic);
    if (text.compare(0, magic, ContentMagic) != 0)
        return false;
    std::string error;
    return ReadParams(text.substr(magic), params, &error);
}

// Keeps the caller's handle and changes only its size and bytes, so the new text may be longer or
// shorter.
GSErrCode RewriteContent(const StoredParams& params, GSHandle content) {
    const std::string text = ContentMagic + WriteParams(params);
    if (BMReallocHandle(content, static_cast<GSSize>(text.size())) != NoError)
        return API::APIERR_MEMFULL;
    // The data address is taken from the handle only now, because resizing may have moved the
    // block.
    std::memcpy(*content, text.data(), text.size());
    return NoError;
}

} // namespace HostSim
