// The shell's own drop target for the native child windows of a web view: files dragged
// in from outside are taken by the shell, never by the page.
#pragma once

#include "shell/drop_event.h"

#include <windows.h>

#include <functional>
#include <string>

namespace orbelwick::win32 {

using DropHandler = std::function<void(DropEvent const&)>;

// Replaces the drop target of every native child window of `parent` (the web view's
// windows) with the shell's: RevokeDragDrop, then RegisterDragDrop with our IDropTarget;
// the old target is not kept. The effect reported to Windows is copy for anything that
// carries files (CF_HDROP) and none otherwise. A drop of files reports their paths and the
// drop point in `parent`'s client coordinates, labelled `window_label`, to `on_drop`.
// Needs OLE on this thread (OleInitialize). Returns how many windows were taken over.
int take_over_drop_targets(HWND parent, std::string const& window_label, DropHandler const& on_drop);

}
