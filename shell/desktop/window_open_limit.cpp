#include "shell/desktop/window_open_limit.h"

namespace orbelwick {

std::string_view describe(WindowOpenVerdict verdict)
{
    switch (verdict) {
    case WindowOpenVerdict::Open:
        return "opened";
    case WindowOpenVerdict::RefusedWithoutGesture:
        return "refused: the user did not ask for it";
    case WindowOpenVerdict::RefusedTooSoon:
        return "refused: one window per click";
    case WindowOpenVerdict::RefusedFamilyFull:
        return "refused: too many windows open";
    case WindowOpenVerdict::RefusedOpenerGone:
        return "refused: its window is closing";
    }
    return "refused";
}

WindowOpenAnswer WindowOpenLimit::judge(WindowOpenRequest const& request)
{
    Family& family = m_families[request.family];
    WindowOpenVerdict verdict = WindowOpenVerdict::Open;
    if (!request.user_gesture)
        verdict = WindowOpenVerdict::RefusedWithoutGesture;
    else if ((request.input_serial != 0 && request.input_serial == family.last_serial)
        || (family.last_opened && request.at - *family.last_opened < window_open_spacing))
        verdict = WindowOpenVerdict::RefusedTooSoon;
    else if (request.open_page_windows >= most_page_windows_in_family)
        verdict = WindowOpenVerdict::RefusedFamilyFull;

    if (verdict == WindowOpenVerdict::Open) {
        family.last_opened = request.at;
        family.last_serial = request.input_serial;
        family.refusal_logged = false;
        return WindowOpenAnswer { .verdict = verdict, .log = false };
    }
    bool const log = !family.refusal_logged;
    family.refusal_logged = true;
    return WindowOpenAnswer { .verdict = verdict, .log = log };
}

}
