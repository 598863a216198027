#include "shell/win32/loading_backdrop.h"

#include "shell/desktop/history_rule.h"
#include "shell/win32/ui_tasks.h"
#include "shell/win32/wide_text.h"

namespace orbelwick::win32 {

namespace {

using namespace webview2;

using ContentLoadingHandler = Callback<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*,
    ICoreWebView2ContentLoadingEventArgs*>;

// The engine's own default background.
constexpr Colour engine_default { .a = 0xFF, .r = 0xFF, .g = 0xFF, .b = 0xFF };

}

LoadingBackdrop::LoadingBackdrop(std::optional<Color> colour, std::function<void()> ended)
    : m_colour(colour)
    , m_ended(std::move(ended))
    , m_self(std::make_shared<LoadingBackdrop*>(this))
{
}

LoadingBackdrop::~LoadingBackdrop()
{
    detach();
    m_self.reset();
}

void LoadingBackdrop::hold(ComPtr<ICoreWebView2Controller> controller, ComPtr<ICoreWebView2> webview)
{
    detach();
    if (!m_colour || !webview)
        return;
    // Without the runtime's colour the window's own backdrop still shows until the web view
    // paints.
    m_controller2 = controller.query<ICoreWebView2Controller2>(iid_controller2);
    if (m_controller2)
        m_controller2->put_DefaultBackgroundColor(
            Colour { .a = 0xFF, .r = m_colour->r, .g = m_colour->g, .b = m_colour->b });
    std::weak_ptr<LoadingBackdrop*> self = m_self;
    auto handler = ContentLoadingHandler::make(
        iid_content_loading_handler, [self](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs* args) {
            auto alive = self.lock();
            return alive ? (*alive)->on_content_loading(args) : S_OK;
        });
    EventToken token {};
    if (SUCCEEDED(webview->add_ContentLoading(handler.get(), &token))) {
        m_token = token;
        m_webview = std::move(webview);
    }
}

void LoadingBackdrop::detach()
{
    if (m_webview && m_token)
        m_webview->remove_ContentLoading(*m_token);
    m_token.reset();
    m_webview.reset();
    m_controller2.reset();
}

HRESULT LoadingBackdrop::on_content_loading(ICoreWebView2ContentLoadingEventArgs* args)
{
    if (!m_webview || !m_colour)
        return S_OK;
    // The runtime's error page is no site page: the program's own page takes its place.
    BOOL error_page = FALSE;
    if (args && SUCCEEDED(args->get_IsErrorPage(&error_page)) && error_page)
        return S_OK;
    TaskMemString source;
    if (FAILED(m_webview->get_Source(source.put())))
        return S_OK;
    if (history_entry_kind(to_utf8(source.text())) != HistoryEntryKind::StartPage)
        end();
    return S_OK;
}

void LoadingBackdrop::end()
{
    if (m_controller2)
        m_controller2->put_DefaultBackgroundColor(engine_default);
    // Once: the handler goes, from the message loop (not inside its own event).
    std::weak_ptr<LoadingBackdrop*> self = m_self;
    post_task([self] {
        if (auto alive = self.lock()) {
            (*alive)->detach();
            if (auto ended = std::move((*alive)->m_ended))
                ended();
        }
    });
    m_colour.reset();
}

}
