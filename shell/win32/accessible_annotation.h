// What a screen reader is told about a child window of the program's own drawing (the site
// bar, the progress bar), beyond the name its window text gives it: its role and its state,
// through Microsoft Active Accessibility's Dynamic Annotation ("Direct annotation" of an HWND's
// client object, IAccPropServices::SetHwndProp; UI Automation's proxy for such windows takes
// its ControlType and states from there). The window's own class keeps drawing it.
//   https://learn.microsoft.com/en-us/windows/win32/winauto/dynamic-annotation-api
//   https://learn.microsoft.com/en-us/windows/win32/api/oleacc/nf-oleacc-iaccpropservices-sethwndprop
#pragma once

#include <windows.h>

namespace orbelwick::win32 {

// The annotations of one window, cleared again when it goes (ClearHwndProps). Calls that the
// system refuses leave the window as the standard proxy shows it: a client area named by its
// window text. Call on the window's thread, with COM started there.
class AccessibleAnnotation {
public:
    AccessibleAnnotation() = default;
    ~AccessibleAnnotation() { clear(); }
    AccessibleAnnotation(AccessibleAnnotation const&) = delete;
    AccessibleAnnotation& operator=(AccessibleAnnotation const&) = delete;

    // `role` is a ROLE_SYSTEM_* value; `state` STATE_SYSTEM_* flags, which replace the
    // proxy's own (INVISIBLE included: pass it while the window is hidden).
    void set_role(HWND window, long role);
    void set_state(HWND window, long state);
    // Takes the annotations away (before the window is destroyed).
    void clear();

private:
    HWND m_window { nullptr };
};

}
