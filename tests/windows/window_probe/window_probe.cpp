// What a screen reader and a keyboard user meet in another process's window, for the Windows
// scenarios: every window under the top-level windows titled `<title>` (or starting with it
// and " — "), one JSON object a line, with its class, its parent's class, text, visibility,
// whether it has the
// keyboard focus, and what accessibility reports for it: the name, role, state and default
// action that Microsoft Active Accessibility gives (AccessibleObjectFromWindow, OBJID_CLIENT).
// UI Automation's proxy for windows without a provider of their own takes its Name and
// ControlType from these.
//
//     window_probe.exe <title>
#include "base/utf16.h"

#include <oleacc.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string quoted(std::wstring_view text)
{
    std::string out = "\"";
    for (char c : orbelwick::utf8_from_wide(text)) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::wstring text_of(HWND window)
{
    // WM_GETTEXT reaches a window of another process, as GetWindowTextW does not for controls.
    LRESULT const length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    LRESULT const copied
        = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring class_of(HWND window)
{
    wchar_t name[256] {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string msaa_of(HWND window)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
            reinterpret_cast<void**>(&accessible)))
        || !accessible)
        return "null";
    VARIANT self {};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    std::string out = "{";
    BSTR name = nullptr;
    out += "\"name\":";
    out += SUCCEEDED(accessible->get_accName(self, &name)) && name ? quoted(name) : "null";
    SysFreeString(name);
    VARIANT role {};
    out += ",\"role\":";
    out += SUCCEEDED(accessible->get_accRole(self, &role)) && role.vt == VT_I4 ? std::to_string(role.lVal)
                                                                               : "null";
    VARIANT state {};
    out += ",\"state\":";
    out += SUCCEEDED(accessible->get_accState(self, &state)) && state.vt == VT_I4 ? std::to_string(state.lVal)
                                                                                  : "null";
    BSTR action = nullptr;
    out += ",\"default_action\":";
    out += SUCCEEDED(accessible->get_accDefaultAction(self, &action)) && action ? quoted(action) : "null";
    SysFreeString(action);
    accessible->Release();
    return out + "}";
}

struct Probe {
    std::wstring title;
    std::vector<HWND> tops;
};

BOOL CALLBACK collect_top(HWND window, LPARAM data)
{
    auto* probe = reinterpret_cast<Probe*>(data);
    std::wstring const text = text_of(window);
    if (IsWindowVisible(window) && (text == probe->title || text.rfind(probe->title + L" \u2014 ", 0) == 0))
        probe->tops.push_back(window);
    return TRUE;
}

void print(HWND window, HWND focus, int depth)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    std::string line = "{\"depth\":" + std::to_string(depth);
    line += ",\"class\":" + quoted(class_of(window));
    line += ",\"parent\":"
        + (depth > 0 ? quoted(class_of(GetAncestor(window, GA_PARENT))) : std::string("null"));
    line += ",\"text\":" + quoted(text_of(window));
    line += ",\"visible\":" + std::string(IsWindowVisible(window) ? "true" : "false");
    line += ",\"enabled\":" + std::string(IsWindowEnabled(window) ? "true" : "false");
    line += ",\"focus\":" + std::string(window == focus ? "true" : "false");
    line += ",\"rect\":[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ","
        + std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
    line += ",\"msaa\":" + msaa_of(window);
    std::printf("%s}\n", line.c_str());
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        print(child, focus, depth + 1);
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_probe.exe <title>\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Probe probe { argv[1], {} };
    EnumWindows(collect_top, reinterpret_cast<LPARAM>(&probe));
    for (HWND top : probe.tops) {
        GUITHREADINFO thread {};
        thread.cbSize = sizeof thread;
        GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &thread);
        print(top, thread.hwndFocus, 0);
    }
    CoUninitialize();
    std::fflush(stdout);
    return probe.tops.empty() ? 1 : 0;
}
