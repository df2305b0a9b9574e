// Feeds arbitrary bytes as a ZIP archive to the central directory reader, then every entry it
// found to the rule of unsafe entries and to the check of its local header, and the whole directory to the
// rules of twin names and of declared sizes. The reader must stay within its bytes and its limits.
#include "import/ZipDirectory.hpp"

#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    ZipMemorySource source(data, size);
    std::vector<ZipEntryInfo> entries;
    std::string failure;
    if (!ReadZipDirectory(source, &entries, &failure) && failure.empty())
        std::abort();
    if (entries.size() > kZipMaxEntries)
        std::abort();
    std::size_t names = 0;
    for (const auto& e : entries) {
        names += e.name.size();
        const std::string refusal = ZipEntryRefusal(e);
        if (PrintableZipName(e.name).size() > 203)
            std::abort();
        (void)refusal;
        (void)ZipLocalHeaderRefusal(source, e);
    }
    // Every name lies in the directory, which lies in the input.
    if (names > size)
        std::abort();
    std::size_t first = 0, second = 0, at = 0;
    if (!ZipTwinRefusal(entries, &first, &second).empty() && (first >= second || second >= entries.size()))
        std::abort();
    if (!ZipSizeRefusal(entries, &at).empty() && at >= entries.size())
        std::abort();
    return 0;
}
