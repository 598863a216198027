// A web view whose web process dies or hangs comes back by itself: WebKit's
// `web-process-terminated` (the process crashed, went over its memory limit or was ended) and
// `is-web-process-responsive` read for plan_for_process_failure(), which decides.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace orbelwick {

// From now on, when the web process of `view` ends, the page the view last committed (its
// start page `start_url` when that was the program's own or nothing) is loaded again at once,
// or after "the page stopped" page has been on show for a while, or, after the third time
// within two minutes, that page stays with its Try-again button. A page that has not answered
// for ten seconds gets the question whether to wait or to reload it (which ends its process
// and loads it again). Every failure goes to the diagnostic log with its reason. The watch
// lasts as long as the view.
void recover_process_failures(WebKitWebView* view, std::string start_url);

}
