// The Import command: the import folder's projects in the Import Map dialog, unpacking and
// deleting projects, the choice of one project and its categories, the import's own attribute
// sets, and the hand-over to the placement and to the geographic location.
#include "import/GeoLocation.hpp"
#include "import/ImportDialogs.hpp"
#include "import/ImportFolderScan.hpp"
#include "import/PackageFiles.hpp"
#include "import/ProjectName.hpp"
#include "import/UnpackArchive.hpp"
#include "placement/ImportModels.hpp"
#include "placement/Placement.hpp"
#include "shell/CommandSet.hpp"
#include "shell/FileChoosers.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/Language.hpp"
#include "shell/LinkCommands.hpp"
#include "shell/Report.hpp"
#include "shell/TerrainImportIni.hpp"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

namespace {

// Runs one pass of the command. The dialog callbacks reach its state through data_, which points
// at members of this same object, so the object must stay in place while a dialog is open.
class ImportCommand {
public:
    // folder_ is built from importFolder_ and so must stay declared after it. The selected_row and
    // config pointers of data_ are filled in later, by Run.
    ImportCommand(const terrain_import_ini& config, terrain_import_ini& minor, import_folder_scan& scan)
        : minor_(minor), scan_(scan), importFolder_(config.user_import_folder),
          folder_(importFolder_, IO::Folder::Fail), norwegian_(IsNorwegianLanguage()) {
        data_.scan = &scan_;
        data_.dialog_id = &dialogId_;
        data_.result = &result_;
    }

    void Run();

private:
    // The localized id is stored in dialogId_ before the dialog opens, because data_ exposes that
    // member to the callbacks. Callers ignore the return value and read the answer from result_.
    Int16 Show(Int16 englishId, DGDialCallBack callback, DGUserData userData) {
        dialogId_ = static_cast<Int16>(LocalizedId(englishId, norwegian_));
        GSResModule module = InvalidResModule;
        HostApi::GetOwnResModule(&module);
        return DGModalDialog(module, dialogId_, callback, userData);
    }
    DGUserData Data() { return reinterpret_cast<DGUserData>(&data_); }
    void ImportZip();
    void DeleteMarked();
    void ApplyAttributeSets();

    terrain_import_ini& minor_;
    import_folder_scan& scan_;
    IO::Location importFolder_;
    IO::Folder folder_;
    bool norwegian_;
    Int16 dialogId_ = 0;
    // Shared by several dialogs with different meanings: the button chosen in the map dialog, 1
    // for a confirmed question, and the number of failed deletions for the error dialog. It is
    // therefore set anew before each dialog that gets data_.
    Int32 result_ = 0;
    Int16 selectedRow_ = 0;
    ImportDialogData data_;
};

// A package unpacks, yet without its "3D-modell" folder at the top (or that folder without its
// "3ds" folder) the list shows nothing to import: the user is told what the archive lacks.
void ReportMissingPackageFolders(const IO::Location& zip, IO::Location project) {
    const std::string shown = zip.ToDisplayText().ToUtf8();
    // The by-value location grows step by step, first to "3D-modell" and then to "3ds" below it.
    // The early return keeps a missing outer folder from being reported twice.
    if (project.AppendToLocal(IO::Name(GS::UniString("3D-modell"))) != NoError ||
        !IO::fileSystem.IsFolder(project)) {
        ReportMessage(
            "The map package (%s) holds no \"3D-modell\" folder at its top: there is nothing to import!",
            shown.c_str());
        return;
    }
    if (project.AppendToLocal(IO::Name(GS::UniString("3ds"))) != NoError || !IO::fileSystem.IsFolder(project))
        ReportMessage(
            "The map package (%s) holds no \"3D-modell/3ds\" folder: only its base map can be imported!",
            shown.c_str());
}

void ImportCommand::ImportZip() {
    IO::Location zip;
    ChooseZipDialog(zip);
    if (zip.IsEmpty())
        return;
    IO::Name zipName;
    if (zip.GetLastLocalName(&zipName) != NoError)
        return;
    const GS::UniString projectName = ProjectNameOfArchive(zipName.ToString());
    // A name that cannot be a folder is refused with its reason: no delete would help.
    if (const ProjectNameFault fault = ProjectNameFaultOf(projectName); fault != ProjectNameFault::None) {
        const GS::UniString text = UnusableNameText(projectName, fault, norwegian_);
        Show(kImportErrorDialogId, &UnusableNameDialogCallback, reinterpret_cast<DGUserData>(&text));
        return;
    }
    bool refused = false;
    for (const import_project* p = scan_.first_project; p != nullptr && !refused; p = p->next)
        refused = p->name == projectName;
    IO::Location destination = importFolder_;
    // A file or folder of that name that is no listed project refuses it too: on a file system
    // that ignores case, it would otherwise merge two projects.
    refused = refused || destination.AppendToLocal(IO::Name(projectName)) != NoError ||
              IO::fileSystem.IsFolder(destination) || IO::fileSystem.IsFile(destination) ||
              IO::fileSystem.IsLink(destination);
    if (refused) {
        Show(kImportErrorDialogId, &CloseOnOkDialogCallback, 0);
        return;
    }
    const UnpackOutcome outcome = UnpackArchive(zip, importFolder_, projectName);
    if (outcome.status == 0) {
        ReportMissingPackageFolders(zip, destination);
        return;
    }
    std::string value = zip.ToDisplayText().ToUtf8();
    if (!outcome.reason.IsEmpty())
        value += ": " + outcome.reason.ToUtf8();
    // Only a tool that ran has a status; what the add-on refused or could not do has none.
    if (outcome.stop == UnpackStop::tool)
        ReportMessage("Error point: TIBROVA / MenuImportMap() / unpack / exit status %d: %s", outcome.status,
                      value.c_str());
    else if (outcome.stop == UnpackStop::refused)
        ReportMessage("Error point: TIBROVA / MenuImportMap() / unpack / refused before unpacking: %s",
                      value.c_str());
    else
        ReportMessage("Error point: TIBROVA / MenuImportMap() / unpack: %s", value.c_str());
}

void ImportCommand::DeleteMarked() {
    // Still holds the map dialog's button code at this point. Cleared, it lets only an explicit
    // confirmation, which sets 1, start the deletion.
    result_ = 0;
    Show(kDeleteConfirmDialogId, &DeleteConfirmDialogCallback, Data());
    if (result_ != 1)
        return;
    Int32 failures = 0;
    // The list itself is not changed here: nodes of deleted projects stay until Run scans again.
    // One failure does not stop the loop, so the remaining marked projects are still tried.
    for (const import_project* p = scan_.first_project; p != nullptr; p = p->next) {
        if (p->remove_mark == 0)
            continue;
        // Only a direct sub-folder of the import folder, never a link, is deleted.
        if (!IsDeletableProject(importFolder_, p->name) ||
            folder_.Delete(IO::Name(p->name), 0, IO::AcceptEmptyAccessRights) != NoError)
            ++failures;
    }
    // Hands the count to the error dialog through data_: with five projects marked and two not
    // deleted, it is 2.
    result_ = failures;
    if (failures > 0)
        Show(kDeleteErrorDialogId, &DeleteErrorDialogCallback, Data());
}

// Copies the settings into the selected items, which the placement then reads. A drawing takes
// only a pen and a layer; its other attributes stay as they were.
void ImportCommand::ApplyAttributeSets() {
    for (UInt32 i = 0; i < scan_.user_selection_count; ++i) {
        import_file_item& item = *scan_.user_selection[i];
        // Must come before the range test: the drawing's category is 100, far beyond the seven
        // entries of the model tables, and would otherwise be skipped.
        if (item.category == kCategoryDrawing2d) {
            item.pen = static_cast<UInt16>(minor_.customs_2d_pen);
            item.layer = static_cast<UInt16>(minor_.customs_2d_layer);
            continue;
        }
        if (item.category >= kModelCategoryCount)
            continue;
        const UInt32 c = item.category;
        item.pen = static_cast<UInt16>(minor_.ini_pen[c]);
        item.fill_type = static_cast<UInt16>(minor_.ini_fill[c]);
        item.fill_pen = static_cast<UInt16>(minor_.ini_fillpen[c]);
        item.background_pen = static_cast<UInt16>(minor_.ini_bckgrnd[c]);
        item.surface = static_cast<UInt16>(minor_.ini_surface[c]);
        item.layer = static_cast<UInt16>(minor_.ini_layer[c]);
    }
}

void ImportCommand::Run() {
    while (true) {
        scan_.scan();
        result_ = kImportMapCancel;
        selectedRow_ = 0;
        data_.selected_row = &selectedRow_;
        Show(kImportMapDialogId, &ImportMapDialogCallback, Data());
        if (result_ == kImportMapImport) {
            ImportZip();
            continue;
        }
        if (result_ == kImportMapDelete) {
            DeleteMarked();
            continue;
        }
        if (result_ != kImportMapOk || selectedRow_ <= 0)
            return;
        break;
    }

    for (import_project* p = scan_.first_project; p != nullptr; p = p->next)
        p->remove_mark = 0;
    if (!scan_.filter_user_selection()) {
        ReportMessage("Error point: TIBROVA / MenuImportMap() / filter_user_selection() / %s",
                      static_cast<const char*>(scan_.error_text));
        return;
    }
    if (scan_.chosen_project == nullptr)
        return;
    if (scan_.user_selection_count == 0) {
        // A project with none of the package's files would otherwise end the command unheard.
        const import_project& p = *scan_.chosen_project;
        if (std::all_of(std::begin(p.available), std::end(p.available), [](UInt8 a) { return a == 0; }))
            ReportMessage("The project \"%s\" holds no models and no base map: nothing was imported.",
                          p.name.ToUtf8().c_str());
        return;
    }
    const import_project& chosen = *scan_.chosen_project;

    ImportPackageLocations package;
    package.project_name = chosen.name;
    FindPackageFiles(scan_.user_selection[0]->location, package);

    // Each model is read and parsed once: for the placement box, and kept for its library part.
    ImportModels models;
    if (SetPlacementOrigin(scan_.user_selection, scan_.user_selection_count, package, &models) != NoError)
        return;

    for (int c = 0; c < kImportCategoryCount; ++c)
        minor_.ini_import[c] = chosen.selected[c] != 0;
    minor_.include_customs_2d = chosen.selected[kDrawingMark] != 0;
    result_ = 0;
    data_.config = &minor_;
    Show(kProjectImportSettingsDialogId, &ProjectImportSettingsDialogCallback, Data());
    if (result_ != 1)
        return;

    ApplyAttributeSets();
    PlaceImportedElements(scan_.user_selection, scan_.user_selection_count, package, &models);
    if (!package.local_origin_location.IsEmpty())
        ImportGeoLocation(package.local_origin_location);
}

// Declaration order matters: the command holds references to the three heap objects, and being
// declared last it is destroyed first. An init() result of 0 means failure and ends the command
// with its error text.
void RunImport() {
    HostHeapObject<terrain_import_ini> t_config;
    if (t_config->init() == 0) {
        ReportMessage("Error point: TIBROVA / MenuImportMap() / t_config->init() / %s",
                      static_cast<const char*>(t_config->error_text));
        return;
    }
    HostHeapObject<terrain_import_ini> t_config_minor;
    // The import works on this merged second object, so the dialog's choices and the import flags
    // are written here and not into t_config.
    t_config_minor->merge(*t_config, true);
    HostHeapObject<import_folder_scan> t_scan;
    t_scan->settings = t_config.get();
    ImportCommand command(*t_config, *t_config_minor, *t_scan);
    command.Run();
}

} // namespace

void CommandSet::MenuImportMap() {
    // The objects are released on the way out; what was placed before an exception stays.
    try {
        RunImport();
    } catch (const std::exception& e) {
        ReportMessage("Tibrova / MenuImportMap# exception: %s", e.what());
    } catch (...) {
        ReportMessage("Tibrova / MenuImportMap# exception: %s", "unknown exception");
    }
}
