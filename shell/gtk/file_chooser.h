// The file chooser a page opens (an <input type="file">), run by the program so that its
// title and buttons speak the user's language like the program's other dialogs, rather
// than being the engine's.
#pragma once

#include <webkit2/webkit2.h>

namespace orbelwick {

// From now on, `view`'s pages choose files through the program's file chooser.
void connect_file_chooser(WebKitWebView* view);

}
