// hostsim ... import ZIP: the Import command with the answers a user usually gives, and what it made.
#include "Host.hpp"
#include "Text.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace HostSim {

namespace {

namespace fs = std::filesystem;

// A word of the dialog script: quoted, with \" and \\ inside.
std::string ScriptWord(const std::string& text) {
    // Only the quote and the backslash need escaping, each with a backslash in front: a"b\c
    // becomes "a\"b\\c" with its outer quotes.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

// Takes the name from the ZIP's file name, not from its contents, and cuts it at the last dot
// only: "maps/Town.v2.zip" gives "Town.v2". A name without a dot is kept whole.
std::string ImportProjectName(const std::string& zipPath) {
    const std::string name = fs::path(zipPath).filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The steps stand in the order in which the command is expected to ask. Both the path and the
// project's row go through ScriptWord, so blanks, quotes and backslashes in a file name stay
// inside one word.
std::string ImportScript(const std::string& zipPath) {
    const std::string project = ImportProjectName(zipPath);
    return "# The answers a user usually gives to the Import command (hostsim import).\n"
           "# Import Map: Import, then the package in the file chooser.\n"
           "dialog 32501/32521\n"
           "click 15\n"
           "chooser file " +
           ScriptWord(zipPath) +
           "\n"
           "# A project of that name exists already: its Import Error, then that project is imported.\n"
           "dialog 32509/32529 optional\n"
           "click 1\n"
           "# Import Map again: the new project's row, with the ticks the settings give, and OK.\n"
           "dialog 32501/32521\n"
           "click 14 " +
           ScriptWord("@" + project) +
           " 1\n"
           "click 1\n"
           "# Project Import Settings as they are.\n"
           "dialog 32508/32528\n"
           "click 1\n"
           "# Yes when the project's geographic location is to be overwritten.\n"
           "dialog 32510/32530 optional\n"
           "click 1\n";
}

// Fills in options_ and the paths that RunImport and PrintImportSummary use later, so it has to
// succeed before they run. On false, *error holds the reason.
bool Host::PrepareImport(std::string* error) {
    if (options_.args.size() != 1) {
        *error = "import needs the map package's ZIP file";
        return false;
    }
    // The script carries this path, so it is made absolute and no longer depends on the current
    // folder.
    importZip_ = fs::absolute(options_.args[0]).lexically_normal().string();
    if (!fs::is_regular_file(importZip_)) {
        *error = "no such file: " + importZip_;
        return false;
    }
    // The pictures of the result, unless the user chose their folders.
    picturesDir_ = options_.home + "/pictures";
    std::error_code ec;
    fs::create_directories(picturesDir_, ec);
    // Only keys without a value are added, so a folder set by the user wins.
    for (const ModuleDef& m : modules_)
        if (m.picturesKey != nullptr && !Setting(m.picturesKey))
            options_.sets.push_back(std::string(m.picturesKey) + "=" + picturesDir_);
    // A user's own script answers instead of the usual answers.
    if (options_.script.empty()) {
        // Unlike the call for the pictures folder, this one takes no error code, so a home folder
        // that cannot be made ends in an exception.
        fs::create_directories(options_.home);
        options_.script = options_.home + "/import-script.txt";
        std::ofstream out(options_.script, std::ios::binary | std::ios::trunc);
        out << ImportScript(importZip_);
        if (!out) {
            *error = "cannot write " + options_.script;
            return false;
        }
    }
    return true;
}

int Host::RunImport() {
    // A copy, since Doc() returns a reference to the document that the command is about to change.
    const nlohmann::json before = project_.Doc();
    // The menu command by the language the host reports, as the user would choose it.
    const bool norwegian = !options_.languages.empty() && options_.languages.front() == "NOR";
    // Only the first reported language counts; any other, or an empty list, selects 32502. The
    // summary follows whatever the command returns.
    const int rc = RunMenuCommand(norwegian ? 32522 : 32502);
    PrintImportSummary(before, Out());
    return rc;
}

void Host::PrintImportSummary(const nlohmann::json& before, std::FILE* out) {
    std::fprintf(out, "import: %s (project \"%s\")\n", importZip_.c_str(),
                 ImportProjectName(importZip_).c_str());
    // Each module tells what the command made in its own area.
    std::vector<const ModuleDef*> order;
    // Modules named in summaryOrder_ come first, in that order; names that match no module are
    // passed over.
    for (const std::string& name : summaryOrder_)
        for (const ModuleDef& m : modules_)
            if (m.name == name)
                order.push_back(&m);
    // The rest follow in the order of modules_, so no module's summary is lost for want of a place
    // in the list.
    for (const ModuleDef& m : modules_)
        if (std::find(summaryOrder_.begin(), summaryOrder_.end(), m.name) == summaryOrder_.end())
            order.push_back(&m);
    for (const ModuleDef* m : order)
        if (m->summary != nullptr)
            m->summary(*this, before, out);
    std::fprintf(out, "add-on faults: %d\n", faults_);
    if (!picturesDir_.empty()) {
        std::fprintf(out, "pictures:\n");
        // A module lists all files it may write, so only those present are printed.
        for (const ModuleDef& m : modules_)
            for (const std::string& file : m.pictureFiles)
                if (fs::exists(picturesDir_ + "/" + file))
                    std::fprintf(out, "  %s/%s\n", picturesDir_.c_str(), file.c_str());
    }
}

} // namespace HostSim
