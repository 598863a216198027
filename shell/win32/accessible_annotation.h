// What a screen reader is told about a child window of the program's own drawing (the site
// bar, the progress bar, the download notice), beyond the name its window text gives it: its
// role, its state and whether it is a live region,
// through Microsoft Active Accessibility's Dynamic Annotation ("Direct annotation" of an HWND's
// client object, IAccPropServices::SetHwndProp; UI Automation's proxy for such windows takes
// its ControlType and states from there). The window's own class keeps drawing it.
//   https://learn.microsoft.com/en-us/windows/win32/winauto/dynamic-annotation-api
//   https://learn.microsoft.com/en-us/windows/win32/api/oleacc/nf-oleacc-iaccpropservices-sethwndprop
// Calls the system refuses leave the window as the standard proxy shows it: a client area
// named by its window text. Call on the window's thread, with COM started there.
#pragma once

#include <windows.h>

namespace orbelwick::win32 {

enum class AccessibleProperty {
    // A ROLE_SYSTEM_* value.
    Role,
    // STATE_SYSTEM_* flags, which replace the proxy's own (INVISIBLE included: give it while
    // the window is hidden).
    State,
    // UI Automation's LiveSetting (a LiveSetting value, Windows 8 and later; earlier systems
    // ignore it): a live region announces a change of its name when the window raises
    // EVENT_OBJECT_LIVEREGIONCHANGED ("Event Constants", winuser.h).
    LiveSetting,
};

// LiveSetting's Polite ("LiveSetting enumeration", uiautomationcore.h).
inline constexpr long live_setting_polite = 1;

void annotate(HWND window, AccessibleProperty property, long value);

// Takes the window's annotations away: from its WM_NCDESTROY.
void clear_annotations(HWND window);

}
