#include "src/assembly_thread.h"

#include <memory>
#include <string>

#ifdef _WIN32
#    include <windows.h>
#else
#    include <cstring>
#    include <pthread.h>
#endif

namespace orbelwick {

namespace {

struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

#ifdef _WIN32

std::string windows_error_text(DWORD code)
{
    char* buffer = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length ? std::string(buffer, length) : "error " + std::to_string(code);
    if (buffer)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text + " (os error " + std::to_string(code) + ")";
}

void set_current_thread_name(std::string const& name)
{
    // SetThreadDescription exists from Windows 10 1607 on; look it up so older systems still start.
    using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    auto set_description = reinterpret_cast<SetThreadDescriptionFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (!set_description)
        return;
    std::wstring wide(name.begin(), name.end());
    set_description(GetCurrentThread(), wide.c_str());
}

DWORD WINAPI thread_entry(void* raw)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    set_current_thread_name(start->name);
    start->work();
    return 0;
}

#else

void* thread_entry(void* raw)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    // The kernel keeps 15 bytes of a thread's name.
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    start->work();
    return nullptr;
}

#endif

}

Result<void> run_on_thread_and_wait(
    std::string_view name, std::size_t stack_bytes, std::function<void()> work)
{
    auto start = std::make_unique<ThreadStart>(ThreadStart { std::string(name), std::move(work) });

#ifdef _WIN32
    HANDLE thread = CreateThread(
        nullptr, stack_bytes, thread_entry, start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return Error { windows_error_text(GetLastError()) };
    start.release();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return {};
#else
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread {};
    if (error == 0)
        error = pthread_create(&thread, &attributes, thread_entry, start.get());
    pthread_attr_destroy(&attributes);
    if (error != 0)
        return Error { std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")" };
    start.release();
    pthread_join(thread, nullptr);
    return {};
#endif
}

}
