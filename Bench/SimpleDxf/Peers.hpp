#pragma once
// Peer DXF readers for comparison; each loads one file and answers the entities it saw
// (or -1 when it is not built in or failed).

#include <string>
#include <vector>

namespace bench {

struct Peer {
    const char* name;
    // Loads the drawing at `path` (whose bytes are `bytes`); the count of what it read, -1 on failure.
    long (*load)(const std::string& path, const std::vector<unsigned char>& bytes);
};

// The peers compiled into this program (assimp, dxflib), in that order.
std::vector<Peer> compiled_peers();

// Seconds ezdxf (Debian's python3-ezdxf) takes to read the file, measured inside Python; -1 when
// it is not available.
double ezdxf_seconds(const std::string& path);

} // namespace bench
