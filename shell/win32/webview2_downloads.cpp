#include "shell/win32/webview2_downloads.h"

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

// The file reserved for a download goes again when the download is interrupted with nothing
// written into it; whatever the runtime wrote there stays, and a download that is resumed
// later writes its file anew.
void forget_reserved_file_when_interrupted(
    ICoreWebView2DownloadStartingEventArgs* args, std::wstring reserved)
{
    ComPtr<ICoreWebView2DownloadOperation> operation;
    if (FAILED(args->get_DownloadOperation(operation.put())) || !operation)
        return;
    auto watch = StateChangedHandler::make(iid_state_changed_handler,
        [reserved = std::move(reserved)](ICoreWebView2DownloadOperation* sender, IUnknown*) {
            DownloadState state = DownloadState::InProgress;
            if (sender && SUCCEEDED(sender->get_State(&state)) && state == DownloadState::Interrupted)
                remove_empty_file(reserved);
            return S_OK;
        });
    // The operation keeps the handler for as long as the download lasts.
    EventToken token {};
    operation->add_StateChanged(watch.get(), &token);
}

bool is_reserved_device_name(std::string_view name)
{
    // The part before the first dot decides ("nul.txt" is NUL too).
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (char& c : stem)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    constexpr std::array<std::string_view, 4> plain { "CON", "PRN", "AUX", "NUL" };
    for (auto reserved : plain) {
        if (stem == reserved)
            return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1'
        && stem[3] <= '9';
}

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

HRESULT answer_download_starting(ICoreWebView2DownloadStartingEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    std::string const name = download_file_name(args);
    auto const folder = downloads_folder();
    auto const reserved = folder ? reserve_download_file(*folder, name) : std::nullopt;
    if (!reserved)
        return args->put_Cancel(TRUE);
    // The runtime writes over the empty file just made for this download, and only that.
    if (HRESULT const set = args->put_ResultFilePath(reserved->c_str()); FAILED(set)) {
        DeleteFileW(reserved->c_str());
        return args->put_Cancel(TRUE);
    }
    forget_reserved_file_when_interrupted(args, *reserved);
    return S_OK;
}

}
