// The loading backdrop on WebView2 (see shell/desktop/loading_backdrop.h): the controller's default
// background colour (ICoreWebView2Controller2, on the runtimes that have it), set before the
// web view is first shown, holds the loading screen's colour until the content of the first
// page that is not the start page begins to load (ContentLoading; the runtime's own error page
// does not count); then the web view gets the engine's own background back (white, as pages
// expect) and the window ends its backdrop.
#pragma once

#include "settings/window_record.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <memory>
#include <optional>

namespace orbelwick::win32 {

class LoadingBackdrop {
public:
    // `colour` is the backdrop for the window (nothing: the record has its own background);
    // `ended` tells the window.
    LoadingBackdrop(std::optional<Color> colour, std::function<void()> ended);
    ~LoadingBackdrop();
    LoadingBackdrop(LoadingBackdrop const&) = delete;
    LoadingBackdrop& operator=(LoadingBackdrop const&) = delete;

    // Paints `controller`'s web view in the backdrop until its first site page.
    void hold(ComPtr<webview2::ICoreWebView2Controller> controller, ComPtr<webview2::ICoreWebView2> webview);
    void detach();

private:
    HRESULT on_content_loading(webview2::ICoreWebView2ContentLoadingEventArgs* args);
    void end();

    std::optional<Color> m_colour;
    std::function<void()> m_ended;
    ComPtr<webview2::ICoreWebView2Controller2> m_controller2;
    ComPtr<webview2::ICoreWebView2> m_webview;
    std::optional<webview2::EventToken> m_token;
    std::shared_ptr<LoadingBackdrop*> m_self;
};

}
