#include "shell/win32/window_shortcuts.h"

#include "shell/win32/ui_tasks.h"

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using KeyHandler = Callback<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
    ICoreWebView2AcceleratorKeyPressedEventArgs*>;

bool is_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }

}

std::optional<ShortcutKey> shortcut_key_of(UINT virtual_key)
{
    switch (virtual_key) {
    case VK_LEFT:
        return ShortcutKey::Left;
    case VK_RIGHT:
        return ShortcutKey::Right;
    case VK_F4:
        return ShortcutKey::F4;
    case VK_F5:
        return ShortcutKey::F5;
    case 'R':
        return ShortcutKey::R;
    case 'P':
        return ShortcutKey::P;
    case 'F':
        return ShortcutKey::F;
    // VK_OEM_PLUS is the "=" and "+" key of common layouts.
    case VK_OEM_PLUS:
    case VK_ADD:
        return ShortcutKey::Plus;
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        return ShortcutKey::Minus;
    case '0':
    case VK_NUMPAD0:
        return ShortcutKey::Zero;
    default:
        return std::nullopt;
    }
}

ShortcutModifier held_modifiers()
{
    ShortcutModifier modifiers = ShortcutModifier::None;
    if (is_down(VK_CONTROL))
        modifiers = modifiers | ShortcutModifier::Control;
    if (is_down(VK_MENU))
        modifiers = modifiers | ShortcutModifier::Alt;
    if (is_down(VK_LWIN) || is_down(VK_RWIN))
        modifiers = modifiers | ShortcutModifier::Logo;
    return modifiers;
}

bool window_takes(WindowAction action)
{
    switch (action) {
    case WindowAction::GoBack:
    case WindowAction::GoForward:
    case WindowAction::Reload:
    case WindowAction::Print:
    case WindowAction::Close:
        return true;
    case WindowAction::ZoomIn:
    case WindowAction::ZoomOut:
    case WindowAction::ZoomReset:
    // Find on page is the runtime's own (its browser accelerator keys are left on, and Ctrl+F
    // is one of them), with its own bar: next, previous, the count, Escape.
    case WindowAction::Find:
        return false;
    }
    return false;
}

Accelerators::Accelerators()
    : m_self(std::make_shared<Accelerators*>(this))
{
}

Accelerators::~Accelerators()
{
    detach();
    m_self.reset();
}

void Accelerators::attach(ComPtr<ICoreWebView2Controller> controller, ShortcutPermissions permissions,
    Perform perform, TakeKey take_key)
{
    detach();
    if (!controller)
        return;
    m_permissions = permissions;
    m_perform = std::move(perform);
    m_take_key = std::move(take_key);
    std::weak_ptr<Accelerators*> self = m_self;
    auto handler = KeyHandler::make(iid_accelerator_key_pressed_handler,
        [self](ICoreWebView2Controller*, ICoreWebView2AcceleratorKeyPressedEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_key(args) : S_OK;
        });
    EventToken token {};
    if (SUCCEEDED(controller->add_AcceleratorKeyPressed(handler.get(), &token))) {
        m_token = token;
        m_controller = std::move(controller);
    }
}

void Accelerators::detach()
{
    if (m_controller && m_token)
        m_controller->remove_AcceleratorKeyPressed(*m_token);
    m_token.reset();
    m_controller.reset();
    m_perform = nullptr;
    m_take_key = nullptr;
}

HRESULT Accelerators::on_key(ICoreWebView2AcceleratorKeyPressedEventArgs* args)
{
    if (!args)
        return E_INVALIDARG;
    KeyEventKind kind {};
    UINT virtual_key = 0;
    if (FAILED(args->get_KeyEventKind(&kind)) || FAILED(args->get_VirtualKey(&virtual_key)))
        return S_OK;
    // Alt turns a key into a "system" key; both press a shortcut.
    if (kind != KeyEventKind::KeyDown && kind != KeyEventKind::SystemKeyDown)
        return S_OK;
    PhysicalKeyStatus status {};
    bool const repeated = SUCCEEDED(args->get_PhysicalKeyStatus(&status)) && status.was_key_down;
    if (m_take_key && m_take_key(virtual_key, repeated))
        return args->put_Handled(TRUE);
    std::optional<ShortcutKey> const key = shortcut_key_of(virtual_key);
    if (!key)
        return S_OK;
    std::optional<WindowAction> const action = action_for_key(*key, held_modifiers(), m_permissions);
    if (!action || !window_takes(*action))
        return S_OK;
    // The runtime never acts on the key, held down or not; the window acts once per press.
    args->put_Handled(TRUE);
    if (repeated)
        return S_OK;
    std::weak_ptr<Accelerators*> self = m_self;
    WindowAction const chosen = *action;
    post_task([self, chosen] {
        if (auto alive = self.lock(); alive && (*alive)->m_perform)
            (*alive)->m_perform(chosen);
    });
    return S_OK;
}

}
