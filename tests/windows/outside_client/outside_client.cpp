// A small host of our own for an outside WebView2 client library: it loads that library
// (a DLL written by others, handed in by path), drives it through its C API as the library's
// own documentation describes it (create a window with a web view, navigate, run the loop,
// end the loop from the loop itself, destroy) and reports what happened, one fact a line:
//
//   outside_client.exe <client DLL> <test runtime's record.txt> <URL>
//
//   created window=<1|0>        the library made its window
//   navigated                   the test runtime recorded our address as navigated to
//   ended                       the library's loop returned after we asked it to end
//
// Status 0 when all three happened; 2 when the library or its API is missing, 3 when no web
// view came, 4 when the runtime never saw the navigation. The wait for the runtime is
// generous and only a limit: the program ends as soon as the navigation is seen.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The library's C API, as its package documents it: a handle, and functions that take it.
using Handle = void*;
using Create = Handle(__cdecl*)(int debug, void* window);
using WithText = int(__cdecl*)(Handle, char const*);
using OnHandle = int(__cdecl*)(Handle);
using GetWindow = void*(__cdecl*)(Handle);
using Work = void(__cdecl*)(Handle, void*);
using Dispatch = int(__cdecl*)(Handle, Work, void*);

struct Api {
    Create create;
    WithText navigate;
    OnHandle run;
    OnHandle terminate;
    OnHandle destroy;
    GetWindow get_window;
    Dispatch dispatch;
};

template<typename Function> bool find(HMODULE library, char const* name, Function& function)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    if (!function)
        std::printf("missing %s\n", name);
    return function != nullptr;
}

// Everything the navigation thread needs.
struct Run {
    Api api;
    Handle webview;
    std::wstring record;
    std::string expected_line;
    bool navigated { false };
};

bool recorded(Run const& run)
{
    HANDLE const file = CreateFileW(run.record.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text.find(run.expected_line) != std::string::npos;
}

void __cdecl end_loop(Handle webview, void* argument) { static_cast<Run*>(argument)->api.terminate(webview); }

// Waits for the runtime to record the navigation, then asks the library's loop to end, from
// the loop's own thread (dispatch).
DWORD WINAPI watch(void* argument)
{
    auto* run = static_cast<Run*>(argument);
    for (int tries = 0; tries < 1200 && !run->navigated; ++tries) {
        if (recorded(*run))
            run->navigated = true;
        else
            Sleep(100);
    }
    run->api.dispatch(run->webview, end_loop, run);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        std::printf("usage: outside_client <client DLL> <record.txt> <URL>\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    HMODULE const library = LoadLibraryW(argv[1]);
    if (!library) {
        std::printf("cannot load the client library (error %lu)\n", GetLastError());
        return 2;
    }
    static Run run;
    Api& api = run.api;
    if (!find(library, "webview_create", api.create) || !find(library, "webview_navigate", api.navigate)
        || !find(library, "webview_run", api.run) || !find(library, "webview_terminate", api.terminate)
        || !find(library, "webview_destroy", api.destroy)
        || !find(library, "webview_get_window", api.get_window)
        || !find(library, "webview_dispatch", api.dispatch))
        return 2;

    char url[2048] {};
    WideCharToMultiByte(CP_UTF8, 0, argv[3], -1, url, sizeof url, nullptr, nullptr);
    run.record = argv[2];
    run.expected_line = std::string("navigate\t") + url + "\n";

    run.webview = api.create(0, nullptr);
    if (!run.webview) {
        std::printf("created none\n");
        return 3;
    }
    HWND const window = static_cast<HWND>(api.get_window(run.webview));
    std::printf("created window=%d\n", window && IsWindow(window) ? 1 : 0);
    api.navigate(run.webview, url);

    HANDLE const watcher = CreateThread(nullptr, 0, watch, &run, 0, nullptr);
    api.run(run.webview);
    if (watcher) {
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
    }
    if (run.navigated)
        std::printf("navigated\n");
    api.destroy(run.webview);
    std::printf("ended\n");
    return run.navigated ? 0 : 4;
}
