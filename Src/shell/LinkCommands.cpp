#include "shell/LinkCommands.hpp"

#include "shell/CommandSet.hpp"
#include "shell/ErrorNames.hpp"
#include "shell/HostHeapObject.hpp"
#include "shell/Language.hpp"
#include "shell/Report.hpp"
#include "shell/ShellCommands.hpp"

#include <cstdio>

namespace {

constexpr std::size_t kMessageSize = 4096;

void ReportStep(const char* step, GSErrCode code) {
    char text[kMessageSize];
    std::snprintf(text, sizeof text, "MenuHelpOpen_UserGuide# %s *%d:%s:%s*", step, static_cast<int>(code),
                  ErrorName(code), ErrorDescription(code));
    // The finished text goes in as an argument, not as the format, so a percent sign inside it is
    // not interpreted.
    ReportMessage("%s", static_cast<const char*>(text));
}

GSResModule OwnModule() {
    GSResModule module = InvalidResModule;
    HostApi::GetOwnResModule(&module);
    return module;
}

// Reads the links; a failure is reported with the command's name and nothing else happens.
bool LoadLinks(url_ini& links, const char* command) {
    if (links.init())
        return true;
    // Sized for the reader's error text plus the words around it; snprintf cuts off whatever still
    // does not fit.
    char text[kMessageSize + kIniTextSize];
    std::snprintf(text, sizeof text, "Error point: TIBROVA / %s() / t_url->init() / %s", command,
                  links.error_text);
    ReportMessage("%s", static_cast<const char*>(text));
    return false;
}

} // namespace

void OpenLink(const char* link) {
    if (link == nullptr || link[0] == '\0')
        return;
    OpenWithDefaultHandler(GS::UniString::FromUtf8(link)); // the result is not examined
}

void MenuHelpOpen_TutorialVideos(const url_ini& links) {
    OpenLink(links.help_youtube_videos);
}
void MenuHelpOpen_TerrainDataWeb(const url_ini& links) {
    OpenLink(links.help_terrain_data_web_url);
}

// Builds the guide's path from the add-on's own location: the last name is removed to get the
// folder, then the name from the link file is appended. Each failing step is reported and ends the
// action; an illegal name ends it silently.
void MenuHelpOpen_UserGuide(const url_ini& links) {
    IO::Location guide;
    if (GSErrCode err = HostApi::GetOwnLocation(&guide); err != NoError) {
        ReportStep("query IO::FileSystem::ApplicationFilePath", err);
        return;
    }
    if (GSErrCode err = guide.DeleteLastLocalName(); err != NoError) {
        ReportStep("query IO::FileSystem::ApplicationFolder", err);
        return;
    }
    // Only one plain name of the add-on's own folder is opened: no empty name, no separator,
    // no "." or "..", so that the link file cannot point anywhere else.
    const IO::Name name(GS::UniString::FromUtf8(links.help_userguide_file_name));
    if (!name.IsLegal())
        return;
    if (GSErrCode err = guide.AppendToLocal(name); err != NoError) {
        ReportStep("IO::FileSystem::ApplicationFolder + path3", err);
        return;
    }
    OpenWithDefaultHandler(guide.ToDisplayText());
}

// Returning 1 closes the dialog and 0 keeps it open, so the three link items leave it open for
// another click.
Int16 HelpDialogCallback(Int16 message, Int16, Int16 item, DGUserData userData, DGMessageData) {
    if (message != DG_MSG_CLICK)
        return 0;
    // Tested before the user data, so OK still closes the dialog when no links were passed.
    if (item == 1)
        return 1;
    const auto* links = reinterpret_cast<const url_ini*>(userData);
    if (links == nullptr)
        return 0;
    try {
        if (item == 3)
            MenuHelpOpen_UserGuide(*links);
        else if (item == 5)
            MenuHelpOpen_TutorialVideos(*links);
        else if (item == 7)
            MenuHelpOpen_TerrainDataWeb(*links);
    } catch (...) {
        // Nothing may reach the dialog manager; the dialog stays open.
    }
    return 0;
}

Int16 CloseOnOkDialogCallback(Int16 message, Int16, Int16 item, DGUserData, DGMessageData) {
    return message == DG_MSG_CLICK && item == 1 ? 1 : 0;
}

void CommandSet::MenuWebsiteLogin() {
    HostHeapObject<url_ini> t_url;
    if (LoadLinks(*t_url, "MenuWebsiteLogin"))
        OpenLink(t_url->open_main);
}

void CommandSet::MenuSupportOpen() {
    HostHeapObject<url_ini> t_url;
    if (LoadLinks(*t_url, "MenuSupportOpen"))
        OpenLink(t_url->support_main);
}

void CommandSet::MenuHelpOpen() {
    HostHeapObject<url_ini> t_url;
    if (!LoadLinks(*t_url, "MenuHelpOpen"))
        return;
    // Dialog ids are separate from menu list ids: 32503 is the Help dialog here but the settings
    // command in the menu. The Norwegian 32523 still fits an Int16.
    const auto id = static_cast<Int16>(LocalizedId(kHelpDialogId, IsNorwegianLanguage()));
    // The dialog is modal, so t_url outlives every callback that uses the pointer.
    DGModalDialog(OwnModule(), id, &HelpDialogCallback, reinterpret_cast<DGUserData>(t_url.get()));
}

void CommandSet::MenuAboutOpen() {
    const auto id = static_cast<Int16>(LocalizedId(kAboutDialogId, IsNorwegianLanguage()));
    DGModalDialog(OwnModule(), id, &CloseOnOkDialogCallback, 0);
}
