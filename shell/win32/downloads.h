// Downloads started by pages: saved into the user's Downloads folder under a safe name that
// is not in use yet (the same names as on every backend, shell/desktop/download_name.h, made fit
// for Windows file names). The runtime's own download dialog is hidden for them: how each
// one ended goes to the program's notice (download_notice.h).
#pragma once

#include "shell/desktop/download_notice_text.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orbelwick::win32 {

// `name` (from safe_download_name()) made a valid Windows file name: the characters
// Windows does not allow in names (< > : " | ? *) become "_", trailing dots and blanks go,
// and the reserved device names (CON, PRN, AUX, NUL, COM0-9, LPT0-9 and their superscript forms,
// with any extension; see is_reserved_device_name())
// get a leading "_".
std::string windows_download_name(std::string_view name);

// The user's Downloads folder (FOLDERID_Downloads), made when missing; nullopt when
// Windows cannot name it.
std::optional<std::wstring> downloads_folder();

// Creates a new, empty file in `folder` named `name` or the first of its numbered
// alternatives that does not exist yet (CREATE_NEW, so no file is ever reused or
// overwritten) and returns its path; nullopt when none could be created.
std::optional<std::wstring> reserve_download_file(std::wstring const& folder, std::string const& name);

// Removes the file at `path` if it is empty; a file with content, a folder or a missing file
// stays as it is. True when it was removed.
bool remove_empty_file(std::wstring const& path);

// The name a download is saved under (before numbering): the file the runtime suggests, made
// safe and fit for Windows.
std::string download_file_name(webview2::ICoreWebView2DownloadStartingEventArgs* args);

// What a download came to: saved at `path`, or failed there (`failure` says why).
using DownloadEnded = std::function<void(
    DownloadOutcome outcome, std::wstring const& path, std::optional<DownloadFailure> failure)>;

// Why an interrupted download failed, in the words the notice uses on every backend (GTK
// words WebKit's network, cancellation and destination errors the same way); nullopt for an
// interruption that is no end: paused, or a partial file that the runtime restarts by itself.
std::optional<DownloadFailure> failure_of_interruption(webview2::DownloadInterruptReason reason);

// DownloadStarting, for a download that may be saved: the file the runtime suggests (ResultFilePath) is saved
// instead into the Downloads folder under its safe, unused name (the empty file reserved there, which the
// runtime overwrites); the download is cancelled when no such file can be made. A download that is
// interrupted before anything was written there leaves no empty file behind. The runtime's
// default download dialog is hidden (Handled); `ended` hears how the download ended (its
// StateChanged: COMPLETED or INTERRUPTED), or at once that it could not be saved.
HRESULT answer_download_starting(webview2::ICoreWebView2DownloadStartingEventArgs* args, DownloadEnded ended);

}
