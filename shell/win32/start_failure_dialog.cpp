#include "shell/win32/start_failure_dialog.h"

#include "shell/win32/task_dialog.h"
#include "shell/win32/user_language.h"
#include "shell/win32/wide_text.h"

#include <cstdio>

namespace orbelwick::win32 {

std::wstring start_failure_dialog_text(std::string_view program_name, StartFailureReport const& report)
{
    StartFailureText const text = start_failure_text(report.failure, user_ui_language());
    char code[12];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(report.code));
    std::string const program = isolated(program_name);
    std::string const folder = isolated(to_utf8(report.data_folder));
    std::initializer_list<TextValue> const values {
        { "program", program },
        { "folder", folder },
        { "code", code },
    };
    return to_wide(fill_in(text.summary, values) + "\n\n" + fill_in(text.reason, values) + "\n\n"
        + fill_in(text.advice, values));
}

void show_start_failure_dialog(std::string_view program_name, StartFailureReport const& report)
{
    std::wstring const title = to_wide(program_name);
    std::wstring const content = start_failure_dialog_text(program_name, report);
    TaskDialogConfig config {};
    config.size = sizeof config;
    config.flags = task_dialog_allow_cancellation
        | (user_ui_language() == UiLanguage::Arabic ? task_dialog_right_to_left : 0);
    config.common_buttons = task_dialog_ok_button;
    config.window_title = title.c_str();
    config.main_icon.resource = task_dialog_error_icon;
    config.content = content.c_str();
    int button = 0;
    TaskDialogIndirect(&config, &button, nullptr, nullptr);
}

}
