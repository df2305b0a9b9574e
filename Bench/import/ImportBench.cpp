// bench_import [--runs N] [--no-pictures] [SIZE...]
// Writes the map package of each size (default "sample" and "large"; not timed), then measures
// 1. the floor the import is held against: unpacking the archive with the system's archive tool
//    (bsdtar, as the add-on unpacks), and only reading and parsing the package's files (the seven
//    models, the base map, the outline, the local origin and the orthophoto's header), each with
//    its time (median of the runs) and the peak memory it adds;
// 2. the whole import through `hostsim import` (pictures off), step by step from hostsim's timing
//    file: unpack and scan, extents, the geocoordinate, the orthophoto and its material, each
//    library part, the objects, terrain generation with mesh creation, the 2D placement, the
//    geographic location and saving the project; each step's time split into the add-on's own
//    time and the time inside the host's slot handlers (saving the project is all the host's), and
//    its peak memory; the whole run's peak
//    from the timing file's last line;
// 3. once, the import as the README runs it, with the plan and scene pictures on: its time and
//    whole-run peak (unless --no-pictures);
// and prints the targets beside the figures measured here and the figures before the host
// streamed: the largest import at most 5 times its floor and the add-on's own time at most 2
// times; its peak memory at most 4 times the unpacked package; from one size to the next no step
// growing more than 1.1 times as fast as its input; the import with pictures within 2 GB.
#include "Package.hpp"
#include "SimpleDxf/Reader.hpp"
#include "reader3ds/LoadFile3ds.hpp"
#include "reader3ds/Parser3ds.hpp"

#include <nlohmann/json.hpp>
#include <turbojpeg.h>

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

// Unpacks the archive under `into` with the system's archive tool, as the add-on does.
bool unpack(const std::string& zip_path, const fs::path& into) {
    fs::create_directories(into);
    const std::string cmd = "/usr/bin/bsdtar -xf '" + zip_path + "' -C '" + into.string() + "'";
    return std::system(cmd.c_str()) == 0;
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
    double host = 0; // of the seconds, inside the host's slot handlers
    long peak_kb = 0;
};

struct ImportRun {
    std::vector<ImportStep> steps;
    double total = 0;
    double host = 0;
    double process = 0;     // the whole hostsim process, start to exit
    long peak_kb = 0;       // the highest of the steps' peaks
    long whole_peak_kb = 0; // the whole run's, from the timing file's last line
    bool ok = false;
};

// One timing line: "<seconds> <host-call seconds> <peak kB or -> <channel>: <text>".
struct Mark {
    double t = 0;
    double host = 0;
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
        m.host = std::strtod(end + 1, &end);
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
ImportRun run_import(const std::string& zip, const fs::path& home, bool pictures = false) {
    ImportRun run;
    fs::remove_all(home);
    fs::create_directories(home);
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const std::string cmd = "'" + (bin / "hostsim").string() + "' --home '" + home.string() + "' --timing '" +
                            (home / "timing.txt").string() + "' --stdout /dev/null " +
                            (pictures ? "" : "--set plan.picture= --set scene= ") + "'" +
                            (bin / "TIBROVA_27_x64_int.apx").string() + "' import '" + zip + "' > '" +
                            (home / "summary.txt").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return run;
    const std::vector<Mark> marks = read_timing(home / "timing.txt");
    // A step runs from the mark that ends the one before it to the first mark after it that matches.
    std::size_t at = 0;
    double last = 0, last_host = 0;
    auto step = [&](const std::string& name, const std::string& until) {
        long peak = 0;
        for (std::size_t k = at; k < marks.size(); ++k) {
            peak = std::max(peak, marks[k].peak);
            if (marks[k].text.find(until) != std::string::npos) {
                run.steps.push_back({name, marks[k].t - last, marks[k].host - last_host, peak});
                last = marks[k].t;
                last_host = marks[k].host;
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
                last_host = marks[k].host;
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
    // Saving the project is the host's own work after the command, outside any slot handler.
    for (ImportStep& st : run.steps)
        if (st.name == "saving the project")
            st.host = st.seconds;
    for (const Mark& m : marks) {
        run.peak_kb = std::max(run.peak_kb, m.peak);
        if (m.text.rfind("timing: whole run peak ", 0) == 0) {
            run.whole_peak_kb = std::strtol(m.text.c_str() + 23, nullptr, 10);
            run.process = m.t;
        }
    }
    run.total = 0;
    for (const ImportStep& s : run.steps) {
        run.total += s.seconds;
        run.host += s.host;
    }
    return run;
}

} // namespace

// The figures of the large package before the host streamed what it is given (medians of 5,
// alternated with the floor commands), for the targets' table.
struct Before {
    const char* what;
    const char* figure;
};
constexpr Before BeforeFigures[] = {
    {"import / floor", "16 to 18 times"},
    {"add-on's own time / floor", "7.6 times (7.2 s of 0.95 s)"},
    {"peak memory / unpacked package", "11.2 times (763 MB)"},
    {"worst step growth / input growth", "1.50 (objects)"},
    {"import with pictures", "did not finish: 240 s, 17.6 GB, then std::bad_alloc"},
};

double median_of(const std::vector<ImportRun>& runs, double ImportRun::*field) {
    std::vector<double> v;
    for (const ImportRun& r : runs)
        v.push_back(r.*field);
    return median(v);
}

int main(int argc, char** argv) {
    int runs = 3;
    bool pictures = true;
    std::vector<std::string> sizes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-pictures")
            pictures = false;
        else
            sizes.push_back(a);
    }
    if (sizes.empty())
        sizes = {"sample", "large"};
    const fs::path work = fs::temp_directory_path() / ("bench_import-" + std::to_string(::getpid()));
    struct SizeResult {
        std::string size;
        std::uint64_t unpacked;
        double floor; // unpacking + reading and parsing
        ImportRun run;
        std::map<std::string, std::uint64_t> files; // bytes of each file of "3D-modell", by name
        ImportRun with_pictures;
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
        std::vector<ImportRun> runs_of_size;
        for (int run = 0; run < runs; ++run) {
            // The floor and the import alternate, so that both see the same machine.
            const fs::path into = work / (size + "-unpacked");
            fs::remove_all(into);
            time_step(steps, "unpack (bsdtar)", [&] {
                if (!unpack(zip_path, into))
                    std::fprintf(stderr, "cannot unpack %s\n", zip_path.c_str());
            });
            unpacked = folder_bytes(into);
            files.clear();
            for (const auto& e : fs::recursive_directory_iterator(into))
                if (e.is_regular_file())
                    files[e.path().filename().string()] = e.file_size();
            read_and_parse(steps, into / "3D-modell");
            runs_of_size.push_back(run_import(zip_path, work / (size + "-home")));
        }
        double floor_total = 0;
        std::printf("\n%s: archive %.1f MB, unpacked %.1f MB, %d runs (median)\n", size.c_str(),
                    static_cast<double>(fs::file_size(zip_path)) / 1e6, static_cast<double>(unpacked) / 1e6,
                    runs);
        std::printf("  the floor:\n  %-44s %10s %12s\n", "step", "time", "peak added");
        for (const Step& st : steps) {
            const double t = median(st.seconds);
            floor_total += t;
            std::printf("  %-44s %9.4fs %9.1f MB\n", st.name.c_str(), t,
                        static_cast<double>(st.added_kb) / 1024.0);
        }
        std::printf("  %-44s %9.4fs\n", "the floor: unpacking, reading and parsing", floor_total);

        if (runs_of_size.empty() || !runs_of_size.front().ok) {
            std::printf("  the import through hostsim did not run to its end (see %s)\n",
                        (work / (size + "-home") / "summary.txt").c_str());
            continue;
        }
        // Medians per step.
        ImportRun med = runs_of_size.front();
        for (std::size_t k = 0; k < med.steps.size(); ++k) {
            std::vector<double> t, h;
            for (const ImportRun& r : runs_of_size)
                if (k < r.steps.size()) {
                    t.push_back(r.steps[k].seconds);
                    h.push_back(r.steps[k].host);
                }
            med.steps[k].seconds = median(t);
            med.steps[k].host = median(h);
        }
        med.total = median_of(runs_of_size, &ImportRun::total);
        med.host = median_of(runs_of_size, &ImportRun::host);
        med.process = median_of(runs_of_size, &ImportRun::process);
        std::printf("  whole import through hostsim, pictures off (median of %d):\n", runs);
        std::printf("  %-44s %10s %10s %10s %12s\n", "step", "time", "add-on", "host calls", "step peak");
        for (const ImportStep& st : med.steps)
            std::printf("  %-44s %9.4fs %9.4fs %9.4fs %9.1f MB\n", st.name.c_str(), st.seconds,
                        st.seconds - st.host, st.host, static_cast<double>(st.peak_kb) / 1024.0);
        std::printf("  %-44s %9.4fs %9.4fs %9.4fs\n", "the whole import", med.total, med.total - med.host,
                    med.host);
        std::printf("  %-44s %9.4fs\n", "the hostsim process, start to exit", med.process);
        std::printf(
            "  %-44s %9.1f MB, %.2f times the unpacked package\n",
            "peak memory of the whole run (timing file)", static_cast<double>(med.whole_peak_kb) / 1024.0,
            unpacked > 0 ? static_cast<double>(med.whole_peak_kb) * 1024.0 / static_cast<double>(unpacked)
                         : 0.0);
        SizeResult result{size, unpacked, floor_total, med, files, {}};
        if (pictures) {
            result.with_pictures = run_import(zip_path, work / (size + "-pictures"), true);
            std::printf("  %-44s %9.4fs, %s, whole-run peak %.1f MB\n", "the import with pictures (once)",
                        result.with_pictures.process, result.with_pictures.ok ? "ran to its end" : "FAILED",
                        static_cast<double>(result.with_pictures.whole_peak_kb) / 1024.0);
        }
        results.push_back(std::move(result));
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
    double worst_growth = 0;
    std::string worst_step;
    for (std::size_t k = 1; k < results.size(); ++k) {
        const SizeResult& a = results[k - 1];
        const SizeResult& b = results[k];
        std::printf(
            "\n%s -> %s: the package grows %.1f times; per step its time ratio, its input's ratio and "
            "time ratio / input ratio (target at most 1.1):\n",
            a.size.c_str(), b.size.c_str(),
            static_cast<double>(b.unpacked) / static_cast<double>(std::max<std::uint64_t>(1, a.unpacked)));
        for (const ImportStep& st : b.run.steps) {
            const std::string generic =
                st.name.rfind("part ", 0) == 0 ? st.name.substr(st.name.find('_') + 1) : st.name;
            for (const ImportStep& r : a.run.steps) {
                const std::string other =
                    r.name.rfind("part ", 0) == 0 ? r.name.substr(r.name.find('_') + 1) : r.name;
                if (other != generic)
                    continue;
                const double ratio = r.seconds > 0 ? st.seconds / r.seconds : 0.0;
                const double in_a = input_of(a, generic), in_b = input_of(b, generic);
                const double input = in_a > 0 ? in_b / in_a : 0.0;
                const double growth = input > 0 ? ratio / input : 0.0;
                if (growth > worst_growth) {
                    worst_growth = growth;
                    worst_step = generic;
                }
                std::printf("  %-32s %9.1f %9.1f %9.2f %s\n", generic.c_str(), ratio, input, growth,
                            growth <= 1.1 ? "" : "(above)");
            }
        }
    }
    if (!results.empty()) {
        const SizeResult& b = results.back();
        const double own = b.run.total - b.run.host;
        const double peak_ratio = static_cast<double>(b.run.whole_peak_kb) * 1024.0 /
                                  static_cast<double>(std::max<std::uint64_t>(1, b.unpacked));
        char measured[5][128];
        std::snprintf(measured[0], sizeof measured[0], "%.1f times (%.2f s of %.2f s)",
                      b.floor > 0 ? b.run.total / b.floor : 0.0, b.run.total, b.floor);
        std::snprintf(measured[1], sizeof measured[1], "%.1f times (%.2f s; host calls %.2f s)",
                      b.floor > 0 ? own / b.floor : 0.0, own, b.run.host);
        std::snprintf(measured[2], sizeof measured[2], "%.2f times (%.1f MB)", peak_ratio,
                      static_cast<double>(b.run.whole_peak_kb) / 1024.0);
        if (results.size() > 1)
            std::snprintf(measured[3], sizeof measured[3], "%.2f (%s)", worst_growth, worst_step.c_str());
        else
            std::snprintf(measured[3], sizeof measured[3], "one size only");
        if (pictures)
            std::snprintf(measured[4], sizeof measured[4], "%s: %.1f s, %.1f MB",
                          b.with_pictures.ok ? "finished" : "FAILED", b.with_pictures.process,
                          static_cast<double>(b.with_pictures.whole_peak_kb) / 1024.0);
        else
            std::snprintf(measured[4], sizeof measured[4], "not run (--no-pictures)");
        const bool met[5] = {b.floor > 0 && b.run.total <= 5 * b.floor, b.floor > 0 && own <= 2 * b.floor,
                             peak_ratio <= 4.0, results.size() > 1 && worst_growth <= 1.1,
                             pictures && b.with_pictures.ok &&
                                 b.with_pictures.whole_peak_kb <= 2 * 1024 * 1024};
        const char* targets[5] = {"at most 5 times", "at most 2 times", "at most 4 times", "at most 1.1",
                                  "finishes within 2 GB"};
        std::printf("\ntargets on %s (before: the large package before the host streamed):\n",
                    b.size.c_str());
        std::printf("  %-34s %-22s %-44s %s\n", "measure", "target", "now", "before");
        for (int k = 0; k < 5; ++k)
            std::printf("  %-34s %-22s %-44s %s%s\n", BeforeFigures[k].what, targets[k], measured[k],
                        BeforeFigures[k].figure, met[k] ? "" : "   (not met)");
    }
    fs::remove_all(work);
    return 0;
}
