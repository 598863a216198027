// The dialog shown before start-up gives up because the web view could not be made: titled
// with the program's name, in the user's language, it says why in words a user and their IT
// can act on and what to try (shell/desktop/web_view_start.h chooses them).
#pragma once

#include "shell/desktop/web_view_start.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace orbelwick::win32 {

struct StartFailureReport {
    StartFailure failure { StartFailure::Other };
    // The data folder the web view was made with (empty: the engine's default).
    std::wstring data_folder;
    // What the engine answered (S_OK for a step that never completed).
    HRESULT code { S_OK };
};

// The dialog's sentences, its names and codes filled in.
std::wstring start_failure_dialog_text(std::string_view program_name, StartFailureReport const& report);

// Shows the task dialog with no owner: the error icon, one OK button; Escape and the close box
// act as OK. Returns when it is closed, or at once when it cannot be shown.
void show_start_failure_dialog(std::string_view program_name, StartFailureReport const& report);

}
