// Pages' requests for devices (camera, microphone, location) and for showing notifications:
// asked of the user in a dialog for the hosted application's pages, refused for all others.
#pragma once

#include "shell/desktop/device_permissions_policy.h"

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace orbelwick {

class DevicePermissions {
public:
    DevicePermissions() = default;
    ~DevicePermissions();
    DevicePermissions(DevicePermissions const&) = delete;
    DevicePermissions& operator=(DevicePermissions const&) = delete;

    // Answers `request` from the top-level document `view` has committed (see
    // shell/gtk/committed_document.h): at once when the page is not the
    // hosted application's, when the request is for anything but the devices above, or when
    // the user has already answered for every device it names; otherwise after the user
    // answers a modal dialog. Answers are kept per (origin, device) until the process ends
    // (the decision and the texts are every backend's: shell/desktop/device_permissions_policy.h).
    void decide(WebKitWebView* view, WebKitPermissionRequest* request);

private:
    struct Prompt;
    friend struct Prompt;
    static void on_response(GtkDialog* dialog, int response, gpointer prompt);

public:
    // Settles every request of `prompt` and closes its dialog; deletes `prompt`.
    void answer(Prompt& prompt, bool allowed);

    DeviceAnswers m_answers;
    // Open dialogs, each with the requests waiting for it.
    std::vector<Prompt*> m_prompts;
};

}
