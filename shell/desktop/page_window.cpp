#include "shell/desktop/page_window.h"

#include <utility>

namespace orbelwick {

WindowRecord page_window_record(WindowRecord const& opener, std::string label)
{
    WindowRecord record = opener;
    record.label = std::move(label);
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
