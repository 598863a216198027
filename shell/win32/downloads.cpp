#include "shell/win32/downloads.h"

#include "shell/desktop/download_name.h"
#include "shell/win32/handles.h"
#include "shell/win32/module_path.h"
#include "shell/win32/wide_text.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <array>
#include <cctype>

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using StateChangedHandler
    = Callback<ICoreWebView2StateChangedEventHandler, ICoreWebView2DownloadOperation*, IUnknown*>;

// More numbered alternatives than anyone keeps of one file.
constexpr unsigned most_alternatives = 10000;

// Follows the download to its end: the file reserved for it goes again when it is
// interrupted with nothing written into it (whatever the runtime wrote there stays, and a
// download that is resumed later writes its file anew), and `ended` hears each end.
void follow_download(ICoreWebView2DownloadStartingEventArgs* args, std::wstring reserved, DownloadEnded ended)
{
    ComPtr<ICoreWebView2DownloadOperation> operation;
    if (FAILED(args->get_DownloadOperation(operation.put())) || !operation)
        return;
    auto watch = StateChangedHandler::make(iid_state_changed_handler,
        [reserved = std::move(reserved), ended = std::move(ended), last = DownloadState::InProgress](
            ICoreWebView2DownloadOperation* sender, IUnknown*) mutable {
            DownloadState state = DownloadState::InProgress;
            if (!sender || FAILED(sender->get_State(&state)) || state == last)
                return S_OK;
            last = state;
            switch (state) {
            case DownloadState::InProgress:
                return S_OK;
            case DownloadState::Completed:
                if (ended)
                    ended(DownloadOutcome::Saved, reserved, std::nullopt);
                return S_OK;
            case DownloadState::Interrupted: {
                remove_empty_file(reserved);
                DownloadInterruptReason reason = DownloadInterruptReason::None;
                sender->get_InterruptReason(&reason);
                if (auto const failure = failure_of_interruption(reason); failure && ended)
                    ended(DownloadOutcome::Failed, reserved, failure);
                return S_OK;
            }
            }
            return S_OK;
        });
    // The operation keeps the handler for as long as the download lasts.
    EventToken token {};
    operation->add_StateChanged(watch.get(), &token);
}

}

std::optional<DownloadFailure> failure_of_interruption(DownloadInterruptReason reason)
{
    switch (reason) {
    case DownloadInterruptReason::NetworkFailed:
    case DownloadInterruptReason::NetworkTimeout:
    case DownloadInterruptReason::NetworkDisconnected:
    case DownloadInterruptReason::NetworkServerDown:
    case DownloadInterruptReason::NetworkInvalidRequest:
    // The server's errors: WebKit reports them as network errors too.
    case DownloadInterruptReason::ServerFailed:
    case DownloadInterruptReason::ServerNoRange:
    case DownloadInterruptReason::ServerBadContent:
    case DownloadInterruptReason::ServerUnauthorized:
    case DownloadInterruptReason::ServerCertificateProblem:
    case DownloadInterruptReason::ServerForbidden:
    case DownloadInterruptReason::ServerUnexpectedResponse:
    case DownloadInterruptReason::ServerContentLengthMismatch:
    case DownloadInterruptReason::ServerCrossOriginRedirect:
        return DownloadFailure::Connection;
    case DownloadInterruptReason::UserCanceled:
    case DownloadInterruptReason::UserShutdown:
        return DownloadFailure::Stopped;
    case DownloadInterruptReason::FileFailed:
    case DownloadInterruptReason::FileAccessDenied:
    case DownloadInterruptReason::FileNoSpace:
    case DownloadInterruptReason::FileTooLarge:
    case DownloadInterruptReason::FileTransientError:
        return DownloadFailure::NotWritten;
    case DownloadInterruptReason::FileNameTooLong:
        return DownloadFailure::BadName;
    case DownloadInterruptReason::FileMalicious:
    case DownloadInterruptReason::FileBlockedByPolicy:
    case DownloadInterruptReason::FileSecurityCheckFailed:
    case DownloadInterruptReason::DownloadProcessCrashed:
    case DownloadInterruptReason::None:
        return DownloadFailure::NotSaved;
    case DownloadInterruptReason::FileTooShort:
    case DownloadInterruptReason::FileHashMismatch:
    case DownloadInterruptReason::UserPaused:
        return std::nullopt;
    }
    // A value newer than this program: it ended the download all the same.
    return DownloadFailure::NotSaved;
}

std::string windows_download_name(std::string_view name)
{
    std::string fitted;
    fitted.reserve(name.size() + 1);
    for (char c : name)
        fitted += std::string_view("<>:\"|?*").find(c) == std::string_view::npos ? c : '_';
    // Windows drops trailing dots and blanks from names, which could make two names one.
    while (!fitted.empty() && (fitted.back() == '.' || fitted.back() == ' '))
        fitted.pop_back();
    if (fitted.empty())
        return "download";
    if (is_reserved_device_name(fitted))
        fitted.insert(fitted.begin(), '_');
    return fitted;
}

std::optional<std::wstring> downloads_folder()
{
    PWSTR folder = nullptr;
    std::optional<std::wstring> found;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &folder)) && folder
        && *folder)
        found = folder;
    CoTaskMemFree(folder);
    return found;
}

std::optional<std::wstring> reserve_download_file(std::wstring const& folder, std::string const& name)
{
    for (unsigned number = 0; number < most_alternatives; ++number) {
        std::wstring const candidate = joined_path(folder, to_wide(numbered_download_name(name, number)));
        HANDLE const file = CreateFileW(
            candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return candidate;
        }
        DWORD const error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return std::nullopt;
    }
    return std::nullopt;
}

bool remove_empty_file(std::wstring const& path)
{
    // The size is read and the file removed through one handle, so a file that gets content
    // in between is not the one removed. A link is removed itself, never what it points to;
    // a folder does not open without backup semantics.
    HANDLE const opened = CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    KernelHandle const file(opened);
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart != 0)
        return false;
    FILE_DISPOSITION_INFO disposition { TRUE };
    return SetFileInformationByHandle(file.get(), FileDispositionInfo, &disposition, sizeof disposition)
        != FALSE;
}

std::string download_file_name(ICoreWebView2DownloadStartingEventArgs* args)
{
    TaskMemString suggested;
    args->get_ResultFilePath(suggested.put());
    return windows_download_name(safe_download_name(to_utf8(file_name_of(suggested.text()))));
}

HRESULT answer_download_starting(ICoreWebView2DownloadStartingEventArgs* args, DownloadEnded ended)
{
    if (!args)
        return E_INVALIDARG;
    // The program's notice tells how it ends, in the user's language, not the runtime's dialog.
    args->put_Handled(TRUE);
    std::string const name = download_file_name(args);
    auto const folder = downloads_folder();
    auto const reserved = folder ? reserve_download_file(*folder, name) : std::nullopt;
    if (!reserved) {
        if (ended)
            ended(DownloadOutcome::Failed, folder ? joined_path(*folder, to_wide(name)) : to_wide(name),
                DownloadFailure::NotWritten);
        return args->put_Cancel(TRUE);
    }
    // The runtime writes over the empty file just made for this download, and only that.
    if (HRESULT const set = args->put_ResultFilePath(reserved->c_str()); FAILED(set)) {
        DeleteFileW(reserved->c_str());
        if (ended)
            ended(DownloadOutcome::Failed, *reserved, DownloadFailure::BadName);
        return args->put_Cancel(TRUE);
    }
    follow_download(args, *reserved, std::move(ended));
    return S_OK;
}

}
