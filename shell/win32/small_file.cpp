#include "shell/win32/small_file.h"

#include "shell/win32/handles.h"

namespace orbelwick::win32 {

std::string read_small_file(std::wstring const& path, DWORD limit)
{
    HANDLE const opened = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return {};
    KernelHandle const file(opened);
    std::string text(limit, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), text.data(), limit, &read, nullptr))
        return {};
    text.resize(read);
    return text;
}

bool write_file_safely(std::wstring const& path, std::string const& text)
{
    // The web engine makes the data folder, but a window closed before it did still keeps
    // its place.
    if (std::size_t const slash = path.find_last_of(L"\\/"); slash != std::wstring::npos)
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    std::wstring const temporary = path + L".new";
    {
        HANDLE const opened = CreateFileW(
            temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return false;
        KernelHandle const file(opened);
        DWORD written = 0;
        if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)
            || written != text.size() || !FlushFileBuffers(file.get()))
            return false;
    }
    return MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}
