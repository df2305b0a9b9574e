// The host's file of one library part, and the decoded parameter list that it holds.
//
// One readable text file per part, "<name>.libpart", in the folder given at creation. Lines end
// with LF; texts are quoted with \" \\ and \xHH for bytes below 0x20 and 0x7F (other bytes as
// they are, UTF-8); numbers are the shortest text that reads back to the same f64.
//
//   TIBROVA LIBRARY PART 1
//   name "Oslo_Bygning"                    the part's name (UTF-8 of its UTF-16 name)
//   type 4                                 type code of the record
//   flags 0 1                              the record's two one-byte flags
//   parent "{...}-{...}"                   parent identifier
//   index 3                                library index (informative; the project keeps it)
//   overwrite-switch 1                     'OWLP' at creation (1 on, 0 off)
//   finished 1                             whether the finishing call was made
//   open-at-finish none                    the section still open at finishing, or none
//   section CSD3 bytes 1234                a section: its type as the four characters of its
//   <exactly 1234 bytes>                   value's bytes in memory order (or 0x%08X when they are
//                                          not printable), then its bytes exactly as written,
//   end section                            then LF and "end section"
//   section CSD1 lines                     the same, written by hand: every following line that
//   | EPS = 0.0001                         starts with "| " (or is "|" alone) is one script
//   end section                            line, stored with CR LF after it
//   parameters 37 a 30 b 40 hidden 0 0 details 1 0 1
//   param "ZZYZX" type 2 kind 0 flags 0 description "Height" value 12.5
//   param "fontStyle" type 12 kind 0 flags 1 description "Font Style" text "Arial"
//   param "stringCenterPos" type 2 kind 2 flags 129 description "" dims 1 2 values 0 0
//   param "string_2d" type 12 kind 2 flags 129 description "2D Text" dims 1 1 texts ""
//   end parameters                         the parameter section (type DRAP), in section order
//   end part
//
// "details" is absent when the details were never set. The parameter block alone (from
// "parameters" to "end parameters") is also the content handle of a parameter section.
#pragma once

#include "GS/Types.hpp"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace HostSim {

struct StoredParam {
    std::string name;
    Int32 type = 0;
    Int32 kind = 0;
    Int32 flags = 0;
    std::string description;
    double number = 0.0;
    std::string text;
    Int32 rows = 0;
    Int32 columns = 0;
    std::vector<double> numbers;    // arrays of numbers
    std::vector<std::string> texts; // arrays of texts
};

struct StoredParams {
    double a = 0.0;
    double b = 0.0;
    Int32 hiddenA = 0;
    Int32 hiddenB = 0;
    bool detailsSet = false;
    std::array<Int32, 3> details{};
    std::vector<StoredParam> list;
};

struct StoredSection {
    UInt32 type = 0;
    std::string bytes;
    bool isParams = false; // the parameter section; its content is the part's params
    // A section being made keeps its bytes in a spool file instead: `size` bytes from `at`.
    bool spooled = false;
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    std::uint64_t Size() const;
};

struct StoredPart {
    std::string name;
    Int32 type = 0;
    Int32 firstFlag = 0;
    Int32 secondFlag = 0;
    std::string parentId;
    Int32 index = 0;
    Int32 overwriteSwitch = 0;
    bool finished = false;
    std::string openAtFinish = "none";
    std::vector<StoredSection> sections;
    StoredParams params;
    const StoredSection* Find(UInt32 sectionType) const;
};

// The four characters of a section type's bytes in memory order, or 0x%08X.
std::string SectionName(UInt32 type);
bool ParseSectionName(const std::string& text, UInt32* type);

std::string QuoteText(const std::string& text);
std::string NumberText(double value);

std::string WriteParams(const StoredParams& params);
// Reads a parameter block; false with a message when it is malformed.
bool ReadParams(const std::string& text, StoredParams* params, std::string* error);

std::string WritePartFile(const StoredPart& part);
// The same text written to `out`, the bytes of spooled sections copied from `spool` in blocks.
bool WritePartFile(std::FILE* out, const StoredPart& part, std::FILE* spool);
bool ReadPartFile(const std::string& text, StoredPart* part, std::string* error);
// A part file read from disk in blocks. With `keep`, only the sections of the types it asks for
// get their bytes; the others are passed over by their counts, unread (they stay listed, empty).
bool ReadPartFile(std::FILE* file, StoredPart* part, std::string* error, bool (*keep)(UInt32 type) = nullptr);

} // namespace HostSim
