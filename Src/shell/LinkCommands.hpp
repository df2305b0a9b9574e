// The four link commands: the web shop, support, the Help dialog (32503, Norwegian 32523) with
// its three actions, and the About dialog (32504, Norwegian 32524).
#pragma once

#include "DG/DG.hpp"
#include "shell/UrlIni.hpp"

constexpr Int16 kHelpDialogId = 32503;
constexpr Int16 kAboutDialogId = 32504;

// The user data is the url_ini; only clicks do something, and only OK closes.
Int16 HelpDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData, DGMessageData msgData);
// Closes on a click on item 1.
Int16 CloseOnOkDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                              DGMessageData msgData);

void MenuHelpOpen_UserGuide(const url_ini& links);
void MenuHelpOpen_TutorialVideos(const url_ini& links);
void MenuHelpOpen_TerrainDataWeb(const url_ini& links);

// Hands a link (UTF-8 bytes) to the system's default handler; an empty link is not handed on.
void OpenLink(const char* link);
