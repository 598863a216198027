#include "shell/desktop/page_window.h"

#include <string>

namespace orbelwick {

WindowRecord page_window_record(WindowRecord const& opener, unsigned number)
{
    WindowRecord record = opener;
    record.label = "popup-" + std::to_string(number);
    record.parent.reset();
    record.x.reset();
    record.y.reset();
    record.center = false;
    record.maximized = false;
    record.fullscreen = false;
    record.visible = true;
    return record;
}

}
