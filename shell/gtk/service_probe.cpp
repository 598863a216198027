#include "shell/gtk/service_probe.h"

#include "shell/gtk/failed_loads.h"

#include <libsoup/soup.h>

#include <memory>

namespace orbelwick {

namespace {

// A server that takes the connection and never answers is "not answering" after this long.
constexpr guint probe_timeout_seconds = 20;

// One try: its message and where its answer goes (null once the try was cancelled).
struct Try {
    SoupMessage* message;
    ServiceProbe* probe;
    GCancellable* cancellable;
};

}

ServiceProbe::ServiceProbe()
    : m_session(soup_session_new_with_options(
        "timeout", probe_timeout_seconds, "idle-timeout", probe_timeout_seconds, nullptr))
{
}

ServiceProbe::~ServiceProbe()
{
    cancel();
    g_object_unref(m_session);
}

void ServiceProbe::start(std::string const& url, std::function<void(ProbeAnswer)> on_answer)
{
    cancel();
    SoupMessage* message = soup_message_new(SOUP_METHOD_GET, url.c_str());
    if (!message) {
        on_answer(ProbeAnswer { .kind = LoadFailureKind::NotANetworkFailure });
        return;
    }
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    m_on_answer = std::move(on_answer);
    m_cancellable = g_cancellable_new();
    auto* attempt = new Try { message, this, G_CANCELLABLE(g_object_ref(m_cancellable)) };
    soup_session_send_async(m_session, message, G_PRIORITY_DEFAULT, m_cancellable, on_sent, attempt);
}

void ServiceProbe::cancel()
{
    if (!m_cancellable)
        return;
    g_cancellable_cancel(m_cancellable);
    g_object_unref(m_cancellable);
    m_cancellable = nullptr;
    m_on_answer = nullptr;
}

void ServiceProbe::on_sent(GObject* session, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<Try> attempt(static_cast<Try*>(data));
    GError* error = nullptr;
    GInputStream* body = soup_session_send_finish(SOUP_SESSION(session), result, &error);
    bool const cancelled = g_cancellable_is_cancelled(attempt->cancellable);
    ProbeAnswer answer;
    if (body) {
        // The status and the headers are all that a try needs; the body is left unread.
        answer.kind = load_failure_kind_of_answer(
            static_cast<int>(soup_message_get_status(attempt->message)), AnswerBody::NotEmpty);
        if (char const* retry_after = soup_message_headers_get_one(
                soup_message_get_response_headers(attempt->message), "Retry-After"))
            answer.retry_after = retry_after;
        g_input_stream_close(body, nullptr, nullptr);
        g_object_unref(body);
    } else {
        answer.kind = load_failure_kind_of(error);
    }
    if (error)
        g_error_free(error);
    g_object_unref(attempt->message);
    g_object_unref(attempt->cancellable);
    if (cancelled)
        return;
    ServiceProbe* probe = attempt->probe;
    std::function<void(ProbeAnswer)> on_answer = std::move(probe->m_on_answer);
    g_object_unref(probe->m_cancellable);
    probe->m_cancellable = nullptr;
    try {
        if (on_answer)
            on_answer(std::move(answer));
    } catch (...) {
    }
}

}
