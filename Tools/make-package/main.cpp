// make-package: writes a map package ZIP of a generated area.
//
//   make-package [--seed N] [--size sample|large|tiny] [--broken KIND] [--manifest FILE.json] OUT.zip
//
// The manifest tells what the package holds (see package_files), for the tests that import it.
//   make-package --list-broken
#include "Package.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// Returns exit code 2 for a wrong command line, distinct from 1 for a failed run.
int usage() {
    std::fprintf(
        stderr,
        "usage: make-package [--seed N] [--size sample|large|tiny] [--broken KIND] [--manifest FILE.json]\n"
        "                    OUT.zip\n"
        "       make-package --list-broken\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    std::string size = "sample", broken, manifest, out;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Acts as soon as it is reached, so no output file is needed and later arguments are not
        // read.
        if (a == "--list-broken") {
            for (const std::string& k : package::broken_kinds())
                std::printf("%s\n", k.c_str());
            return 0;
        }
        // An option without a value fails this test and, because of its dash, also the next one,
        // so it ends in usage(). A repeated option overrides the earlier value.
        if ((a == "--seed" || a == "--size" || a == "--broken" || a == "--manifest") && i + 1 < argc) {
            const std::string v = argv[++i];
            if (a == "--seed") {
                char* end = nullptr;
                seed = std::strtoull(v.c_str(), &end, 10);
                // The whole value must be a number: "12x" stops at the x. The empty string needs
                // its own test, because there end already points at the terminator.
                if (v.empty() || *end != '\0')
                    return usage();
            } else if (a == "--size") {
                size = v;
            } else if (a == "--manifest") {
                manifest = v;
            } else {
                broken = v;
            }
        } else if (!a.empty() && a[0] != '-' && out.empty()) {
            // A second file name is refused, since out is already set.
            out = a;
        } else {
            return usage();
        }
    }
    package::SizeSpec spec;
    if (out.empty() || !package::size_by_name(size, spec))
        return usage();
    try {
        const package::Scene scene(spec, seed);
        std::string error;
        bool ok = false;
        // A broken kind takes precedence, and no manifest is passed on in that case.
        if (!broken.empty())
            ok = package::write_broken(scene, broken, out, error);
        else if (!manifest.empty())
            ok = package::write_package(scene, out, manifest, error);
        else
            ok = package::write_package(scene, out, error);
        if (!ok) {
            std::fprintf(stderr, "make-package: %s\n", error.c_str());
            return 1;
        }
        // Prints what was really placed, which can be less than the size asks for; one road can
        // count as several runs.
        std::printf("%s: %s package, seed %llu, %zu houses, %zu trees, %zu lakes, %zu road runs\n",
                    out.c_str(), broken.empty() ? size.c_str() : broken.c_str(),
                    static_cast<unsigned long long>(seed), scene.buildings().size(), scene.trees().size(),
                    scene.lakes().size(), scene.roads().size());
    } catch (const std::exception& e) {
        // Exceptions from building the scene or writing the package end as a message and exit code
        // 1.
        std::fprintf(stderr, "make-package: %s\n", e.what());
        return 1;
    }
    return 0;
}
