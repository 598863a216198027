#include "shell/gtk/app_scheme.h"

#include "content/app_origin.h"
#include "shell/gtk/gobject_ptr.h"

#include <libsoup/soup.h>

#include <memory>
#include <string_view>

namespace orbelwick {

namespace {

// What one request carries to its worker thread and back.
struct SchemeJob {
    AppScheme* scheme;
    SchemeServer const* server;
    std::string url;
    std::string origin;
    SchemeResponse response;
};

SchemeResponse internal_error_response(std::string const& origin)
{
    return SchemeResponse {
        .status = 500,
        .reason = "Internal Server Error",
        .headers = { { "Content-Type", "text/plain" }, { "Access-Control-Allow-Origin", origin } },
        .body = "internal error",
    };
}

void serve_on_worker(GTask* task, gpointer, gpointer task_data, GCancellable*)
{
    auto* job = static_cast<SchemeJob*>(task_data);
    try {
        job->response = (*job->server)(job->url, job->origin);
    } catch (...) {
        job->response = internal_error_response(job->origin);
    }
    g_task_return_boolean(task, TRUE);
}

// The MIME type part of a Content-Type value ("text/html; charset=utf-8" -> "text/html").
std::string mime_type_of(std::string_view content_type)
{
    auto const end = content_type.find(';');
    auto type = content_type.substr(0, end);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    return std::string(type);
}

void complete(WebKitURISchemeRequest* request, SchemeResponse response)
{
    auto* body = new std::string(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer owned) { delete static_cast<std::string*>(owned); }, body);
    auto const length = static_cast<gint64>(g_bytes_get_size(bytes));
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);

    auto answer
        = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
    webkit_uri_scheme_response_set_status(
        answer.get(), response.status, response.reason.empty() ? nullptr : response.reason.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (auto const& [name, value] : response.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(answer.get(), mime_type_of(value).c_str());
    }
    // The response takes ownership of the headers.
    webkit_uri_scheme_response_set_http_headers(answer.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

void finish_with_error(WebKitURISchemeRequest* request)
{
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "internal error");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Back on the main thread: hands the served answer to WebKit.
void on_served(GObject* source, GAsyncResult* result, gpointer)
{
    auto* job = static_cast<SchemeJob*>(g_task_get_task_data(G_TASK(result)));
    auto* request = WEBKIT_URI_SCHEME_REQUEST(source);
    try {
        complete(request, std::move(job->response));
    } catch (...) {
        finish_with_error(request);
    }
    job->scheme->finished();
}

}

AppScheme::AppScheme(SchemeServer server)
    : m_server(std::move(server))
{
}

AppScheme::~AppScheme() { wait_until_idle(); }

void AppScheme::register_on(WebKitWebContext* context)
{
    std::string const scheme(app_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, scheme.c_str());
}

void AppScheme::wait_until_idle()
{
    while (m_in_service.load() > 0)
        g_main_context_iteration(nullptr, TRUE);
}

void AppScheme::on_request(WebKitURISchemeRequest* request, gpointer self)
{
    try {
        static_cast<AppScheme*>(self)->start(request);
    } catch (...) {
        finish_with_error(request);
    }
}

void AppScheme::start(WebKitURISchemeRequest* request)
{
    auto job = std::make_unique<SchemeJob>();
    job->scheme = this;
    job->server = &m_server;
    job->url = webkit_uri_scheme_request_get_uri(request);
    job->origin = linux_app_origin();

    // The task keeps the request alive until on_served() has completed it on this thread.
    auto task = GObjectPtr<GTask>::adopt(g_task_new(request, nullptr, on_served, nullptr));
    g_task_set_task_data(
        task.get(), job.release(), [](gpointer data) { delete static_cast<SchemeJob*>(data); });
    m_in_service.fetch_add(1);
    g_task_run_in_thread(task.get(), serve_on_worker);
}

void AppScheme::finished() { m_in_service.fetch_sub(1); }

}
