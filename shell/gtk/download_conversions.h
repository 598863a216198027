// Responses that a web view turns into downloads, and what becomes of them when the page
// navigates again at once.
//
// WebKit turns a response into a download only after it has been decided on; a navigation
// of the same frame that the page starts meanwhile (a page that downloads one file twice in
// quick succession, say) makes WebKit drop that decision, and the download never starts:
// no file and no failure, although the server served the file. So while a response of a
// view is on its way to becoming a download, the view's navigations wait; should the
// download not have started after a short while, it is asked for anew by its address (a
// GET request can be repeated), or, for any other request, reported as failed.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>

namespace orbelwick {

// From now on, decides the main-frame responses of `view` that are downloads (attachments,
// and what the view cannot show) and sees each of them through to its start as above.
// Connect it after the view's other "decide-policy" handlers.
void watch_download_responses(WebKitWebView* view);

// How many times the user has pressed a mouse button or a key in `view` so far (counted
// from watch_download_responses() on; 0 for a view it does not watch): downloads go ahead
// at once one per press (shell/desktop/download_gestures.h).
std::uint64_t user_presses_in(WebKitWebView* view);

// `download` has started: it is no longer waited for.
void download_has_started(WebKitDownload* download);

}
