// The Overwrite Confirmation dialog: asked before the package's latitude or longitude replaces
// the one the project already has.
#pragma once

#include "DG/DG.hpp"
#include "GS/Types.hpp"

constexpr Int16 kOverwriteConfirmDialogId = 32510; // 32530 in Norwegian

// User data: a pointer to the outcome (Int32). A click on Yes (item 1) makes it 1, any other
// click 2, and closes the dialog; every other message answers 0.
Int16 OverwriteConfirmDialogCallback(Int16 message, Int16 dialId, Int16 item, DGUserData userData,
                                     DGMessageData msgData);

// Shows the dialog modally in the host's language; 1 when the user answered Yes, 2 for No, 0 when
// the dialog was closed otherwise or could not be opened.
Int32 AskOverwriteConfirmation();
