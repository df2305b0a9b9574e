// bench_import [--runs N] [SIZE...]
// Writes the map package of each size (default "sample" and "large"; not timed), then measures
// 1. the reference the import is held against: unpacking the archive, and only reading and parsing
//    the package's files (the seven models, the base map, the outline, the local origin and the
//    orthophoto's header), each with its time (median of the runs) and the peak memory it adds;
// 2. the whole import through `hostsim import` (pictures off), step by step from hostsim's timing
//    file: unpack and scan, extents, the geocoordinate, the orthophoto and its material, each
//    library part, the objects, terrain generation with mesh creation, the 2D placement, the
//    geographic location and saving the project, with each step's peak memory;
// and checks the targets: from one size to the next no step grows more than 1.3 times as fast as
// the package, the largest import takes at most 5 times its reading and parsing, and its peak
// memory stays below 4 times the unpacked package.
#include "Package.hpp"
#include "SimpleDxf/Reader.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <nlohmann/json.hpp>
#include <turbojpeg.h>
#include <zip.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Peak resident memory of the process in kB; reset_peak() starts a new peak at the current size.
long peak_kb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}
long current_kb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Step {
    std::string name;
    std::vector<double> seconds;
    long added_kb = 0; // the step's peak above the memory before it
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void time_step(std::vector<Step>& steps, const std::string& name, const std::function<void()>& body) {
    auto it = std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return s.name == name; });
    if (it == steps.end()) {
        steps.push_back({name, {}, 0});
        it = steps.end() - 1;
    }
    malloc_trim(0); // what earlier steps freed leaves the process, so each peak is the step's own
    reset_peak();
    const long before = current_kb();
    const auto t0 = std::chrono::steady_clock::now();
    body();
    const auto t1 = std::chrono::steady_clock::now();
    it->seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    it->added_kb = std::max(it->added_kb, peak_kb() - before);
}

std::vector<unsigned char> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unpacks every entry of the archive under `into`, as the system's archive tool would.
bool unpack(const std::string& zip_path, const fs::path& into) {
    int err = 0;
    zip_t* za = zip_open(zip_path.c_str(), ZIP_RDONLY, &err);
    if (!za)
        return false;
    std::vector<char> buf(1 << 16);
    bool ok = true;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0) && ok; ++i) {
        const std::string name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        const fs::path target = into / name;
        if (name.ends_with("/")) {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        zip_file_t* zf = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        for (zip_int64_t n; zf && (n = zip_fread(zf, buf.data(), buf.size())) > 0;)
            out.write(buf.data(), n);
        ok = zf != nullptr && static_cast<bool>(out);
        if (zf)
            zip_fclose(zf);
    }
    zip_close(za);
    return ok;
}

std::uint64_t folder_bytes(const fs::path& p) {
    std::uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.is_regular_file())
            total += e.file_size();
    return total;
}

// Reading and parsing every file of the unpacked package, one step per kind of file.
void read_and_parse(std::vector<Step>& steps, const fs::path& top) {
    for (const char* name : {"Terreng", "Bygning", "Veg", "Gjerder", "Objekter", "Vann", "Vegetasjon"}) {
        time_step(steps, std::string("read+parse ") + name + ".3ds", [&] {
            Model3ds model;
            if (!parse_3ds(model, read_file(top / "3ds" / (std::string(name) + ".3ds")), nullptr))
                std::fprintf(stderr, "%s.3ds does not parse\n", name);
        });
    }
    time_step(steps, "read+load Alle data.dxf", [&] {
        SimpleDxf::Reader dxf;
        if (!dxf.load(read_file(top / "Basiskart" / "Alle data.dxf")))
            std::fprintf(stderr, "the base map does not load\n");
    });
    time_step(steps, "read+parse Area.json, Lokalt nullpunkt.txt", [&] {
        const auto area = nlohmann::json::parse(read_file(top / "Area.json"));
        if (area.at("coordinates").at(0).empty())
            std::fprintf(stderr, "no outline\n");
        const auto origin = read_file(top / "Lokalt nullpunkt.txt");
        if (origin.empty())
            std::fprintf(stderr, "no local origin\n");
    });
    time_step(steps, "read orthophoto header", [&] {
        for (const auto& e : fs::directory_iterator(top / "Ortofoto")) {
            const auto jpg = read_file(e.path());
            tjhandle tj = tjInitDecompress();
            int w = 0, h = 0, sub = 0, colours = 0;
            if (tjDecompressHeader3(tj, jpg.data(), jpg.size(), &w, &h, &sub, &colours) != 0)
                std::fprintf(stderr, "the orthophoto has no header\n");
            tjDestroy(tj);
        }
    });
}

struct ImportStep {
    std::string name;
    double seconds = 0;
    long peak_kb = 0;
};

struct ImportRun {
    std::vector<ImportStep> steps;
    double total = 0;
    long peak_kb = 0;
    bool ok = false;
};

// One timing line: "<seconds> <peak kB or -> <channel>: <text>".
struct Mark {
    double t = 0;
    long peak = -1;
    std::string text;
};

std::vector<Mark> read_timing(const fs::path& p) {
    std::vector<Mark> marks;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
        Mark m;
        char* end = nullptr;
        m.t = std::strtod(line.c_str(), &end);
        const char* rest = end + 1;
        if (*rest == '-') {
            rest += 2;
        } else {
            m.peak = std::strtol(rest, &end, 10);
            rest = end + 1;
        }
        m.text = rest;
        marks.push_back(std::move(m));
    }
    return marks;
}

// The whole import of `zip` in a fresh home; the steps from the timing file.
ImportRun run_import(const std::string& zip, const fs::path& home) {
    ImportRun run;
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string cmd = "'" + (bin / "hostsim").string() + "' --home '" + home.string() + "' --timing '" +
                            (home / "timing.txt").string() +
                            "' --stdout /dev/null --set plan.picture= --set scene= '" +
                            (bin / "TIBROVA_27_x64_int.apx").string() + "' import '" + zip + "' > '" +
                            (home / "summary.txt").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return run;
    const std::vector<Mark> marks = read_timing(home / "timing.txt");
    // A step runs from the mark that ends the one before it to the first mark after it that matches.
    std::size_t at = 0;
    double last = 0;
    auto step = [&](const std::string& name, const std::string& until) {
        long peak = 0;
        for (std::size_t k = at; k < marks.size(); ++k) {
            peak = std::max(peak, marks[k].peak);
            if (marks[k].text.find(until) != std::string::npos) {
                run.steps.push_back({name, marks[k].t - last, peak});
                last = marks[k].t;
                at = k + 1;
                return true;
            }
        }
        return false;
    };
    auto skip_to = [&](const std::string& until) {
        for (std::size_t k = at; k < marks.size(); ++k)
            if (marks[k].text.find(until) != std::string::npos) {
                last = marks[k].t;
                at = k + 1;
                return true;
            }
        return false;
    };
    run.ok = skip_to("dialog: file dialog chose file") && step("unpack + scan", "dialog: open 32501") &&
             skip_to("dialog: close 32501 by item 1") && step("extents", "dialog: open 32508") &&
             skip_to("dialog: close 32508") &&
             step("geocoordinate", "undoable command \"Placing TIBROVA Geocoordinate\"") &&
             step("orthophoto copy + material", "Tibrova_Ortophoto\" created");
    auto next_mark = [&]() -> const Mark* {
        for (std::size_t k = at; k < marks.size(); ++k)
            if (marks[k].peak >= 0)
                return &marks[k];
        return nullptr;
    };
    for (const Mark* m = next_mark(); run.ok && m != nullptr && m->text.rfind("library: create \"", 0) == 0;
         m = next_mark()) {
        const std::string& t = m->text;
        const std::string part = t.substr(17, t.find('"', 17) - 17);
        run.ok = step("part " + part, "library: finish \"" + part + "\"");
    }
    run.ok = run.ok && step("objects", "undoable command \"Placing TIBROVA elements\"");
    if (run.ok && step("terrain generation + mesh", "undoable command \"Placing TIBROVA mesh elements\"")) {
    }
    // The drawing's own command, when this build places drawings.
    const std::size_t before_2d = at;
    if (!step("2D placement", "undoable command \"Placing TIBROVA elements\""))
        at = before_2d;
    run.ok = run.ok && step("geographic location", "host: menu command") && skip_to("host: project saving") &&
             step("saving the project", "host: project saved");
    for (const Mark& m : marks)
        run.peak_kb = std::max(run.peak_kb, m.peak);
    run.total = 0;
    for (const ImportStep& s : run.steps)
        run.total += s.seconds;
    return run;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            sizes.push_back(a);
    }
    if (sizes.empty())
        sizes = {"sample", "large"};
    const fs::path work = fs::temp_directory_path() / ("bench_import-" + std::to_string(::getpid()));
    struct SizeResult {
        std::string size;
        std::uint64_t unpacked;
        double parse;
        ImportRun run;
        std::map<std::string, std::uint64_t> files; // bytes of each file of "3D-modell", by name
    };
    std::vector<SizeResult> results;
    fs::create_directories(work);
    for (const std::string& size : sizes) {
        package::SizeSpec spec;
        if (!package::size_by_name(size, spec)) {
            std::fprintf(stderr, "unknown size %s\n", size.c_str());
            return 2;
        }
        const std::string zip_path = (work / (size + ".zip")).string();
        std::string error;
        if (!package::write_package(package::Scene(spec, 1), zip_path, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        std::vector<Step> steps;
        std::uint64_t unpacked = 0;
        std::map<std::string, std::uint64_t> files;
        for (int run = 0; run < runs; ++run) {
            const fs::path into = work / (size + "-unpacked");
            fs::remove_all(into);
            time_step(steps, "unpack", [&] {
                if (!unpack(zip_path, into))
                    std::fprintf(stderr, "cannot unpack %s\n", zip_path.c_str());
            });
            unpacked = folder_bytes(into);
            files.clear();
            for (const auto& e : fs::recursive_directory_iterator(into))
                if (e.is_regular_file())
                    files[e.path().filename().string()] = e.file_size();
            read_and_parse(steps, into / "3D-modell");
        }
        double parse_total = 0;
        std::printf("\n%s: archive %.1f MB, unpacked %.1f MB, %d runs (median)\n", size.c_str(),
                    static_cast<double>(fs::file_size(zip_path)) / 1e6, static_cast<double>(unpacked) / 1e6,
                    runs);
        std::printf("  %-44s %10s %12s\n", "step", "time", "peak added");
        for (const Step& s : steps) {
            const double t = median(s.seconds);
            if (s.name != "unpack")
                parse_total += t;
            std::printf("  %-44s %9.4fs %9.1f MB\n", s.name.c_str(), t,
                        static_cast<double>(s.added_kb) / 1024.0);
        }
        std::printf("  %-44s %9.4fs\n", "reading and parsing the package's files", parse_total);

        std::vector<ImportRun> runs_of_size;
        for (int run = 0; run < runs; ++run)
            runs_of_size.push_back(run_import(zip_path, work / (size + "-home")));
        if (runs_of_size.empty() || !runs_of_size.front().ok) {
            std::printf("  the import through hostsim did not run to its end (see %s)\n",
                        (work / (size + "-home") / "summary.txt").c_str());
            continue;
        }
        // Medians per step.
        ImportRun med = runs_of_size.front();
        for (std::size_t k = 0; k < med.steps.size(); ++k) {
            std::vector<double> t;
            for (const ImportRun& r : runs_of_size)
                if (k < r.steps.size())
                    t.push_back(r.steps[k].seconds);
            med.steps[k].seconds = median(t);
        }
        std::vector<double> totals;
        for (const ImportRun& r : runs_of_size)
            totals.push_back(r.total);
        med.total = median(totals);
        std::printf("  whole import through hostsim (median of %d):\n", runs);
        for (const ImportStep& st : med.steps)
            std::printf("  %-44s %9.4fs %9.1f MB\n", st.name.c_str(), st.seconds,
                        static_cast<double>(st.peak_kb) / 1024.0);
        std::printf("  %-44s %9.4fs, %.1f times the reading and parsing\n", "the whole import", med.total,
                    parse_total > 0 ? med.total / parse_total : 0.0);
        std::printf("  %-44s %9.1f MB, %.2f times the unpacked package\n", "peak memory of the import",
                    static_cast<double>(med.peak_kb) / 1024.0,
                    unpacked > 0 ? static_cast<double>(med.peak_kb) * 1024.0 / static_cast<double>(unpacked)
                                 : 0.0);
        results.push_back({size, unpacked, parse_total, med, files});
    }
    // Growth from each size to the next: no step more than 1.3 times as fast as its input, the files
    // it reads (a part: its model; the objects: the six placed models; the terrain: the terrain,
    // road and water models; the 2D placement: the base map; the rest: the whole package).
    auto input_of = [](const SizeResult& r, const std::string& step) -> double {
        auto bytes = [&](std::initializer_list<const char*> names) {
            std::uint64_t n = 0;
            for (const char* name : names)
                n += r.files.count(name) ? r.files.at(name) : 0;
            return static_cast<double>(n);
        };
        if (step == "Terreng" || step == "Bygning" || step == "Veg" || step == "Gjerder" ||
            step == "Objekter" || step == "Vann" || step == "Vegetasjon")
            return static_cast<double>(r.files.count(step + ".3ds") ? r.files.at(step + ".3ds") : 0);
        if (step == "objects")
            return bytes(
                {"Bygning.3ds", "Veg.3ds", "Gjerder.3ds", "Objekter.3ds", "Vann.3ds", "Vegetasjon.3ds"});
        if (step == "terrain generation + mesh")
            return bytes({"Terreng.3ds", "Veg.3ds", "Vann.3ds"});
        if (step == "2D placement")
            return bytes({"Alle data.dxf"});
        return static_cast<double>(r.unpacked);
    };
    for (std::size_t k = 1; k < results.size(); ++k) {
        const SizeResult& a = results[k - 1];
        const SizeResult& b = results[k];
        std::printf(
            "\n%s -> %s: the package grows %.1f times; per step its time ratio, its input's ratio and "
            "time ratio / input ratio (target at most 1.3):\n",
            a.size.c_str(), b.size.c_str(),
            static_cast<double>(b.unpacked) / static_cast<double>(std::max<std::uint64_t>(1, a.unpacked)));
        for (const ImportStep& s : b.run.steps) {
            const std::string generic =
                s.name.rfind("part ", 0) == 0 ? s.name.substr(s.name.find('_') + 1) : s.name;
            for (const ImportStep& r : a.run.steps) {
                const std::string other =
                    r.name.rfind("part ", 0) == 0 ? r.name.substr(r.name.find('_') + 1) : r.name;
                if (other != generic)
                    continue;
                const double ratio = r.seconds > 0 ? s.seconds / r.seconds : 0.0;
                const double in_a = input_of(a, generic), in_b = input_of(b, generic);
                const double input = in_a > 0 ? in_b / in_a : 0.0;
                const double growth = input > 0 ? ratio / input : 0.0;
                std::printf("  %-32s %9.1f %9.1f %9.2f %s\n", generic.c_str(), ratio, input, growth,
                            growth <= 1.3 ? "" : "(above)");
            }
        }
        std::printf(
            "  whole import %.1f times its reading and parsing (target at most 5); peak %.2f times the "
            "unpacked package (target below 4)\n",
            b.parse > 0 ? b.run.total / b.parse : 0.0,
            static_cast<double>(b.run.peak_kb) * 1024.0 /
                static_cast<double>(std::max<std::uint64_t>(1, b.unpacked)));
    }
    fs::remove_all(work);
    return 0;
}
