#include "shell/win32/question_dialog.h"

#include "shell/win32/task_dialog.h"
#include "shell/win32/wide_text.h"

#include <iterator>
#include <string>

namespace orbelwick::win32 {

namespace {

constexpr int agree_button = 100;
constexpr int refuse_button = 101;

}

bool ask_question(HWND owner, Question const& question)
{
    std::wstring const title = to_wide(question.title);
    std::wstring const instruction = to_wide(question.question);
    std::wstring const detail = to_wide(question.detail);
    TaskDialogButton const buttons[] = {
        { agree_button, question.agree },
        { refuse_button, question.refuse },
    };
    TaskDialogConfig config {};
    config.size = sizeof config;
    config.parent = owner && IsWindow(owner) ? owner : nullptr;
    // Escape and the close box refuse, as does Enter on the default button.
    config.flags
        = task_dialog_allow_cancellation | (config.parent ? task_dialog_position_relative_to_window : 0);
    config.window_title = title.c_str();
    config.main_icon.resource = task_dialog_warning_icon;
    config.main_instruction = instruction.c_str();
    config.content = detail.c_str();
    config.button_count = static_cast<UINT>(std::size(buttons));
    config.buttons = buttons;
    config.default_button = refuse_button;
    int button = 0;
    if (FAILED(TaskDialogIndirect(&config, &button, nullptr, nullptr)))
        return false;
    return button == agree_button;
}

}
