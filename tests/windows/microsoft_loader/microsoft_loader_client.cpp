// A small WebView2 application of our own, driven through Microsoft's loader (WebView2Loader.dll
// of the Microsoft.Web.WebView2 SDK) as a real application drives it, to let Microsoft's code
// judge the test runtime: the loader must find the runtime registered as its installer
// registers it, enter it and hand back an environment; then a controller in a window, a
// navigation, NavigationCompleted, and closing.
//
//   microsoft_loader_client.exe <WebView2Loader.dll> <URL>
//
// One fact a line: "environment <HRESULT>", "controller <HRESULT>", "off_thread <HRESULT>" (a
// call from another thread), "navigation_completed <success 1|0>", "closed". Status 0 when all four came, 2
// when the loader or its export is missing, 3 when no environment or controller came, 4 when the navigation
// never completed (the wait is a limit only: the client ends as soon as it has its answer). It uses the
// program's own declarations of the WebView2 interfaces, never Microsoft's header.
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using namespace orbelwick::win32;
using namespace orbelwick::webview2;

// CreateCoreWebView2EnvironmentWithOptions, as Microsoft's reference documents the loader's
// export: browser executable folder, user data folder, options, completion handler.
using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

struct Run {
    HWND window { nullptr };
    std::wstring url;
    ComPtr<ICoreWebView2Environment> environment;
    ComPtr<ICoreWebView2Controller> controller;
    ComPtr<ICoreWebView2> webview;
    int status { 3 };
};

void say(char const* name, long value)
{
    std::printf("%s 0x%08lX\n", name, static_cast<unsigned long>(value));
    std::fflush(stdout);
}

void finish(Run& run, int status)
{
    run.status = status;
    PostQuitMessage(0);
}

void on_controller(Run& run, HRESULT result, ICoreWebView2Controller* controller)
{
    say("controller", result);
    if (FAILED(result) || !controller)
        return finish(run, 3);
    run.controller = ComPtr<ICoreWebView2Controller>::retain(controller);
    if (FAILED(run.controller->get_CoreWebView2(run.webview.put())) || !run.webview)
        return finish(run, 3);
    RECT bounds {};
    GetClientRect(run.window, &bounds);
    run.controller->put_Bounds(bounds);
    EventToken token {};
    auto completed = Callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
        ICoreWebView2NavigationCompletedEventArgs*>::make(iid_navigation_completed_handler,
        [&run](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
            BOOL success = FALSE;
            if (args)
                args->get_IsSuccess(&success);
            std::printf("navigation_completed %d\n", success ? 1 : 0);
            std::fflush(stdout);
            run.controller->Close();
            std::printf("closed\n");
            std::fflush(stdout);
            finish(run, 0);
            return S_OK;
        });
    run.webview->add_NavigationCompleted(completed.get(), &token);
    // A call from another thread than the one that made the web view, which the runtime refuses.
    HANDLE const other = CreateThread(
        nullptr, 0,
        [](void* webview) -> DWORD {
            say("off_thread", static_cast<ICoreWebView2*>(webview)->Navigate(L"about:blank"));
            return 0;
        },
        run.webview.get(), 0, nullptr);
    if (other) {
        WaitForSingleObject(other, INFINITE);
        CloseHandle(other);
    }
    run.status = 4;
    run.webview->Navigate(run.url.c_str());
}

void on_environment(Run& run, HRESULT result, ICoreWebView2Environment* environment)
{
    say("environment", result);
    if (FAILED(result) || !environment)
        return finish(run, 3);
    run.environment = ComPtr<ICoreWebView2Environment>::retain(environment);
    auto made = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
        ICoreWebView2Controller*>::make(iid_controller_completed_handler,
        [&run](HRESULT result, ICoreWebView2Controller* controller) {
            on_controller(run, result, controller);
            return S_OK;
        });
    if (HRESULT started = run.environment->CreateCoreWebView2Controller(run.window, made.get());
        FAILED(started)) {
        say("controller", started);
        finish(run, 3);
    }
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 2;
    HMODULE const loader = LoadLibraryW(argv[1]);
    auto const create = loader ? reinterpret_cast<CreateEnvironment>(reinterpret_cast<void*>(
                            GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions")))
                               : nullptr;
    if (!create) {
        std::printf("no loader\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 2;
    Run run;
    run.url = argv[2];
    run.window = CreateWindowExW(0, L"STATIC", L"Loader client", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
        480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    auto created = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
        ICoreWebView2Environment*>::make(iid_environment_completed_handler,
        [&run](HRESULT result, ICoreWebView2Environment* environment) {
            on_environment(run, result, environment);
            return S_OK;
        });
    // As a plain application calls it: the installed runtime, the loader's own data folder
    // (beside the executable) and its default options.
    if (HRESULT started = create(nullptr, nullptr, nullptr, created.get()); FAILED(started)) {
        say("environment", started);
        return 3;
    }
    // A limit, not a measure: the answer ends the loop long before.
    SetTimer(nullptr, 0, 120000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    int const status = run.status;
    run.webview.reset();
    run.controller.reset();
    run.environment.reset();
    DestroyWindow(run.window);
    return status;
}
