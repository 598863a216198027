#include "shell/gtk/device_permissions.h"

#include "shell/desktop/permission_record.h"
#include "shell/gtk/accessibility.h"
#include "shell/gtk/committed_document.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/user_language.h"
#include "shell/gtk/web_origin.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace orbelwick {

namespace {

constexpr char const* answers_key = "orbelwick-device-answers";

// The answers of one web context, and where they are kept.
struct ContextAnswers {
    DeviceAnswers answers;
    std::optional<std::filesystem::path> file;

    void save() const
    {
        if (!file)
            return;
        std::string const text = serialize_permission_record(answers.kept());
        // A temporary file renamed over the old one: a crash never leaves half a file.
        GError* error = nullptr;
        if (!g_file_set_contents(file->c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
            g_log("orbelwick", G_LOG_LEVEL_WARNING, "could not keep the permission answers in %s: %s",
                file->c_str(), error ? error->message : "unknown error");
            if (error)
                g_error_free(error);
        }
    }
};

ContextAnswers* answers_of(WebKitWebContext* context)
{
    return context ? static_cast<ContextAnswers*>(g_object_get_data(G_OBJECT(context), answers_key))
                   : nullptr;
}

std::vector<KeptDeviceAnswer> read_record(std::filesystem::path const& file)
{
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr))
        return {};
    std::unique_ptr<gchar, decltype(&g_free)> held(contents, &g_free);
    return parse_permission_record(std::string_view(contents, length));
}

// WebKit's security origins for `origins`, as the list its notification answers take.
struct OriginList {
    GList* list { nullptr };
    explicit OriginList(std::vector<std::string> const& origins)
    {
        for (std::string const& origin : origins) {
            if (WebKitSecurityOrigin* security = webkit_security_origin_new_for_uri(origin.c_str()))
                list = g_list_append(list, security);
        }
    }
    ~OriginList() { g_list_free_full(list, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref)); }
    OriginList(OriginList const&) = delete;
    OriginList& operator=(OriginList const&) = delete;
};

void give_notification_answers(WebKitWebContext* context)
{
    ContextAnswers const* answers = answers_of(context);
    if (!answers)
        return;
    OriginList const allowed(answers->answers.origins_answered(Device::Notifications, true));
    OriginList const blocked(answers->answers.origins_answered(Device::Notifications, false));
    webkit_web_context_initialize_notification_permissions(context, allowed.list, blocked.list);
}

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

constexpr std::pair<Device, std::string_view> query_names[] = {
    { Device::Camera, "camera" },
    { Device::Microphone, "microphone" },
    { Device::Location, "geolocation" },
    { Device::Notifications, "notifications" },
};

gboolean on_permission_query(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer)
{
    try {
        std::string_view const name = webkit_permission_state_query_get_name(query);
        std::optional<Device> device;
        for (auto const& [known, word] : query_names) {
            if (name == word)
                device = known;
        }
        ContextAnswers const* answers = answers_of(webkit_web_view_get_context(view));
        // Other permissions are WebKit's own to answer.
        if (!device || !answers)
            return FALSE;
        WebKitSecurityOrigin* asking = webkit_permission_state_query_get_security_origin(query);
        std::unique_ptr<char, GFreeDeleter> const asking_text(
            asking ? webkit_security_origin_to_string(asking) : nullptr);
        DeviceRequester const requester {
            .asking_origin = asking_text ? origin_of_uri(asking_text.get()) : std::nullopt,
            .document_origin = origin_of_uri(committed_document_uri(view)),
        };
        switch (answers->answers.decide(requester, hosted_origin(), { *device })) {
        case DeviceDecision::Allow:
            webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
            break;
        case DeviceDecision::Deny:
            webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
            break;
        case DeviceDecision::Ask:
            webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_PROMPT);
            break;
        }
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

}

void keep_device_answers(WebKitWebContext* context, std::optional<std::filesystem::path> file)
{
    auto* answers
        = new ContextAnswers { DeviceAnswers(file ? read_record(*file) : std::vector<KeptDeviceAnswer> {}),
              std::move(file) };
    g_object_set_data_full(
        G_OBJECT(context), answers_key, answers,
        +[](gpointer data) { delete static_cast<ContextAnswers*>(data); });
    g_signal_connect(context, "initialize-notification-permissions",
        G_CALLBACK(+[](WebKitWebContext* context, gpointer) {
            try {
                give_notification_answers(context);
            } catch (...) {
            }
        }),
        nullptr);
}

void answer_permission_queries(WebKitWebView* view)
{
    g_signal_connect(view, "query-permission-state", G_CALLBACK(on_permission_query), nullptr);
}

bool has_device_answers(WebKitWebContext* context)
{
    ContextAnswers const* answers = answers_of(context);
    return answers && answers->answers.any();
}

void reset_device_answers(WebKitWebContext* context)
{
    ContextAnswers* answers = answers_of(context);
    if (!answers)
        return;
    answers->answers.forget_all();
    answers->save();
    give_notification_answers(context);
}

struct DevicePermissions::Prompt {
    DevicePermissions* owner { nullptr };
    GObjectPtr<WebKitWebContext> context;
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
    WebKitWebContext* context = webkit_web_view_get_context(view);
    ContextAnswers const* answers = answers_of(context);
    std::vector<Device> const devices = devices_of(request);
    // The document that asked is the one committed: the view's active URI may already be
    // the target of a navigation while that document still runs.
    std::optional<std::string> const origin = origin_of_uri(committed_document_uri(view));
    DeviceDecision const decision = answers
        ? answers->answers.decide({ origin, origin }, hosted_origin(), devices)
        : DeviceDecision::Deny;
    switch (decision) {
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
        if (prompt->context.get() == context && prompt->origin == *origin && prompt->devices == devices) {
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
    // Enter without a choice refuses.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    prepare_dialog_for_access(dialog);

    auto* prompt
        = new Prompt { this, GObjectPtr<WebKitWebContext>::retain(context), *origin, devices, {}, dialog };
    prompt->requests.push_back(GObjectPtr<WebKitPermissionRequest>::retain(request));
    m_prompts.push_back(prompt);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), prompt);
    // A dialog closed with its window refuses, for this run.
    g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        auto* prompt = static_cast<Prompt*>(data);
        prompt->dialog = nullptr;
        prompt->owner->answer(*prompt, DeviceAnswer::Dismissed);
    }),
        prompt);
    gtk_widget_show(dialog);
}

void DevicePermissions::on_response(GtkDialog*, int response, gpointer data)
{
    try {
        auto* prompt = static_cast<Prompt*>(data);
        // Escape and the window's close button answer nothing.
        DeviceAnswer const answer = response == GTK_RESPONSE_ACCEPT ? DeviceAnswer::Allow
            : response == GTK_RESPONSE_REJECT                       ? DeviceAnswer::Block
                                                                    : DeviceAnswer::Dismissed;
        prompt->owner->answer(*prompt, answer);
    } catch (...) {
    }
}

void DevicePermissions::answer(Prompt& prompt, DeviceAnswer answer)
{
    if (ContextAnswers* answers = answers_of(prompt.context.get())) {
        if (answers->answers.remember(prompt.origin, prompt.devices, answer))
            answers->save();
    }
    for (auto& request : prompt.requests) {
        if (answer == DeviceAnswer::Allow)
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
