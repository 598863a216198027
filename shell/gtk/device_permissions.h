// Pages' requests for devices (camera, microphone, location) and for showing notifications:
// asked of the user in a dialog for the hosted application's pages, refused for all others;
// the answers kept per web context in the file of its data folder (shell/desktop/
// permission_record.h), and the notification answers given to WebKit as each page process
// starts, so that a page finds them without asking.
#pragma once

#include "shell/desktop/device_permissions_policy.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbelwick {

// Keeps the answers of the pages of `context` in `file` (nullopt: a private context, whose
// answers last for the run), read now. Call once, before the context's first page.
void keep_device_answers(WebKitWebContext* context, std::optional<std::filesystem::path> file);

// Forgets every answer kept for the pages of `context` (the user's Reset permissions): each
// question is asked again. A page process already running keeps the notification answer it
// started with until it ends (WebKit takes them only as a process starts).
void reset_device_answers(WebKitWebContext* context);

// Answers the pages of `view` that ask what a permission's state is (the Permissions API's
// query()) from the answers kept, for the origin that asks (a frame's own, which WebKit names
// here): "granted" or "denied" where the user answered, "prompt" where a request would be
// asked, "denied" where it would be refused.
void answer_permission_queries(WebKitWebView* view);

// Whether any answer is kept (or was given in this run) for the pages of `context`.
bool has_device_answers(WebKitWebContext* context);

class DevicePermissions {
public:
    DevicePermissions() = default;
    ~DevicePermissions();
    DevicePermissions(DevicePermissions const&) = delete;
    DevicePermissions& operator=(DevicePermissions const&) = delete;

    // Answers `request` from the top-level document `view` has committed (see
    // shell/gtk/committed_document.h; WebKit names no frame in a request, so a frame's
    // request is its document's): at once when the decision is known (the page is not the
    // hosted application's, the request is for anything but the devices above, or the user
    // has already answered for every device it names); otherwise after the user answers a
    // modal dialog (the decision and the texts are every backend's:
    // shell/desktop/device_permissions_policy.h).
    void decide(WebKitWebView* view, WebKitPermissionRequest* request);

private:
    struct Prompt;
    friend struct Prompt;
    static void on_response(GtkDialog* dialog, int response, gpointer prompt);
    // Settles every request of `prompt` and closes its dialog; deletes `prompt`.
    void answer(Prompt& prompt, DeviceAnswer answer);

    // Open dialogs, each with the requests waiting for it.
    std::vector<Prompt*> m_prompts;
};

}
