// The window's keys on WebView2 (see shell/desktop/window_shortcuts.h), from the controller's
// AcceleratorKeyPressed: the runtime reports there every key pressed with Ctrl or Alt held and
// every key that types no character, before it acts on the key itself. The keys of the
// table are taken from it and carried out by the window; zoom keys stay the runtime's, which
// obeys the window's zoom setting (IsZoomControlEnabled).
//
// The extra mouse buttons (XBUTTON1, XBUTTON2) never reach the host: the runtime turns them
// into Back and Forward itself, and those navigations are judged where every history
// navigation is (NavigationStarting).
#pragma once

#include "shell/desktop/window_shortcuts.h"
#include "shell/win32/webview2_api.h"
#include "shell/win32/webview2_com.h"

#include <functional>
#include <memory>
#include <optional>

namespace orbelwick::win32 {

// The shortcut key of a virtual-key code. Letters come as their Latin virtual keys on every
// keyboard layout, so Ctrl+R is found on an Arabic layout too.
std::optional<ShortcutKey> shortcut_key_of(UINT virtual_key);

// The modifiers of the calling thread's keyboard state (GetKeyState), which the runtime keeps
// in step with the key it reports.
ShortcutModifier held_modifiers();

// Whether the window carries `action` out itself (the runtime is kept from it), rather than
// leaving it to the runtime.
bool window_takes(WindowAction action);

class Accelerators {
public:
    using Perform = std::function<void(WindowAction)>;
    // Asked first of every key pressed in the page (F6 into the download notice): true when
    // the key is taken, and then the runtime never acts on it. `repeated`: held down.
    using TakeKey = std::function<bool(UINT virtual_key, bool repeated)>;

    Accelerators();
    ~Accelerators();
    Accelerators(Accelerators const&) = delete;
    Accelerators& operator=(Accelerators const&) = delete;

    // Takes the table's keys of `controller`'s web view from now on; `perform` runs from the
    // message loop, after the runtime's event.
    void attach(ComPtr<webview2::ICoreWebView2Controller> controller, ShortcutPermissions permissions,
        Perform perform, TakeKey take_key = nullptr);
    void detach();

private:
    HRESULT on_key(webview2::ICoreWebView2AcceleratorKeyPressedEventArgs* args);

    ComPtr<webview2::ICoreWebView2Controller> m_controller;
    std::optional<webview2::EventToken> m_token;
    ShortcutPermissions m_permissions;
    Perform m_perform;
    TakeKey m_take_key;
    std::shared_ptr<Accelerators*> m_self;
};

}
