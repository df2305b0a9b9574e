// The add-on's typed calls of the host's library list and library-part operations.
#pragma once

#include "API/Client.hpp"
#include "API/LibraryRecords.hpp"

namespace HostApi {

// The project's library list and the index of the library that the host reports beside it.
GSErrCode GetLibraryList(GS::Array<API::LibraryInfo>* list, Int32* reportedIndex);
GSErrCode SetLibraryList(const GS::Array<API::LibraryInfo>& list);
GSErrCode AddLibrary(const IO::Location& folder);
// Copies files into a folder under their own names; overwrite replaces files already there.
GSErrCode CopyFilesInto(const IO::Location& target, const GS::Array<IO::Location>& files, bool overwrite);

// The host switch 'OWLP': on, a new part replaces a part of the same name in place.
GSErrCode SetLibPartOverwrite(bool on);
GSErrCode CreateLibPart(API::LibPartRecord* part);
// Section calls of the part being made; opening and writing pass no token.
GSErrCode OpenSection(const API::SectionHeader& section);
GSErrCode WriteSection(Int32 length, const char* text);
GSErrCode CloseSection();
// Builds the parameter section's content from a handle of parameter records; the caller
// releases the content handle.
GSErrCode BuildParamContent(const API::LibPartRecord& part, GSHandle params, double a, double b,
                            GSHandle* content);
GSErrCode SetParamDetails(GSHandle content, const API::ParamDetails& details);
GSErrCode AddSection(const API::SectionHeader& section, GSHandle content);
GSErrCode SaveLibPart(API::LibPartRecord* part);

// Finds a part by name over every listed library; fills the record (its index) when found.
GSErrCode SearchLibPart(API::LibPartRecord* part);
// The parameters of a part by library index: a handle of `count` parameter records, owned by
// the caller and released with ReleaseLibPartParams.
GSErrCode GetLibPartParams(Int32 libIndex, double* a, double* b, Int32* count, GSHandle* params);
GSErrCode RegisterLibPart(API::LibPartRecord* part);

// Releases a handle of parameter records with the array handles that its records own.
void ReleaseLibPartParams(GSHandle* params);

} // namespace HostApi
