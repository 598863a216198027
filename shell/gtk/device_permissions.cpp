#include "shell/gtk/device_permissions.h"

#include "shell/gtk/accessibility.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace orbelwick {

namespace {

// The devices a request names; nothing for a request this program always refuses.
std::vector<Device> devices_of(WebKitPermissionRequest* request)
{
    std::vector<Device> devices;
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Screen sharing is not offered.
        if (webkit_user_media_permission_is_for_display_device(media))
            return {};
        if (webkit_user_media_permission_is_for_video_device(media))
            devices.push_back(Device::Camera);
        if (webkit_user_media_permission_is_for_audio_device(media))
            devices.push_back(Device::Microphone);
    } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        devices.push_back(Device::Location);
    } else if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        devices.push_back(Device::Notifications);
    }
    return devices;
}

}

struct DevicePermissions::Prompt {
    DevicePermissions* owner { nullptr };
    std::string origin;
    std::vector<Device> devices;
    std::vector<GObjectPtr<WebKitPermissionRequest>> requests;
    GtkWidget* dialog { nullptr };
};

DevicePermissions::~DevicePermissions()
{
    // Unanswered requests are refused as the dialogs go.
    for (Prompt* prompt : std::exchange(m_prompts, {})) {
        for (auto& request : prompt->requests)
            webkit_permission_request_deny(request.get());
        g_signal_handlers_disconnect_by_data(prompt->dialog, prompt);
        gtk_widget_destroy(prompt->dialog);
        delete prompt;
    }
}

void DevicePermissions::decide(WebKitWebView* view, WebKitPermissionRequest* request)
{
    std::vector<Device> const devices = devices_of(request);
    // The document that asked is the one committed: the view's active URI may already be
    // the target of a navigation while that document still runs.
    std::optional<std::string> const origin = origin_of_uri(committed_document_uri(view));
    switch (m_answers.decide(origin, hosted_origin(), devices)) {
    case DeviceDecision::Allow:
        webkit_permission_request_allow(request);
        return;
    case DeviceDecision::Deny:
        webkit_permission_request_deny(request);
        return;
    case DeviceDecision::Ask:
        break;
    }

    // The same question already on screen takes this request too.
    for (Prompt* prompt : m_prompts) {
        if (prompt->origin == *origin && prompt->devices == devices) {
            prompt->requests.push_back(GObjectPtr<WebKitPermissionRequest>::retain(request));
            return;
        }
    }

    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    UiTexts const& texts = ui_texts(system_ui_language());
    DevicePrompt const text = device_prompt(*origin, devices, texts);
    GtkWidget* dialog = gtk_message_dialog_new(parent,
        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, "%s", text.question.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.detail.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), text.title.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), std::string(texts.deny).c_str(), GTK_RESPONSE_REJECT,
        std::string(texts.allow).c_str(), GTK_RESPONSE_ACCEPT, nullptr);
    // Enter or Escape without a choice refuses.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    prepare_dialog_for_access(dialog);

    auto* prompt = new Prompt { this, *origin, devices, {}, dialog };
    prompt->requests.push_back(GObjectPtr<WebKitPermissionRequest>::retain(request));
    m_prompts.push_back(prompt);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), prompt);
    // A dialog closed with its window refuses.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* prompt = static_cast<Prompt*>(data);
        prompt->dialog = nullptr;
        prompt->owner->answer(*prompt, false);
    }),
        prompt);
    gtk_widget_show(dialog);
}

void DevicePermissions::on_response(GtkDialog*, int response, gpointer data)
{
    try {
        auto* prompt = static_cast<Prompt*>(data);
        prompt->owner->answer(*prompt, response == GTK_RESPONSE_ACCEPT);
    } catch (...) {
    }
}

void DevicePermissions::answer(Prompt& prompt, bool allowed)
{
    m_answers.remember(prompt.origin, prompt.devices, allowed);
    for (auto& request : prompt.requests) {
        if (allowed)
            webkit_permission_request_allow(request.get());
        else
            webkit_permission_request_deny(request.get());
    }
    m_prompts.erase(std::remove(m_prompts.begin(), m_prompts.end(), &prompt), m_prompts.end());
    if (prompt.dialog) {
        g_signal_handlers_disconnect_by_data(prompt.dialog, &prompt);
        gtk_widget_destroy(prompt.dialog);
    }
    delete &prompt;
}

}
