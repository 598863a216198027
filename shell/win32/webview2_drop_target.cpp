#include "shell/win32/webview2_drop_target.h"

#include "shell/win32/webview2_com.h"
#include "shell/win32/wide_text.h"

#include <oleidl.h>
#include <shellapi.h>

#include <vector>

namespace orbelwick::win32 {

namespace {

bool carries_files(IDataObject* data)
{
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    return data && data->QueryGetData(&format) == S_OK;
}

std::vector<std::string> dropped_paths(IDataObject* data)
{
    std::vector<std::string> paths;
    FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
    STGMEDIUM medium {};
    if (!data || FAILED(data->GetData(&format, &medium)))
        return paths;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        UINT const count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            UINT const length = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring path(length + 1, L'\0');
            DragQueryFileW(drop, i, path.data(), length + 1);
            path.resize(length);
            paths.push_back(to_utf8(path));
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return paths;
}

class DropTarget final : public ComObject<IDropTarget> {
public:
    DropTarget(HWND parent, std::string window_label, DropHandler on_drop)
        : ComObject(IID_IDropTarget)
        , m_parent(parent)
        , m_window_label(std::move(window_label))
        , m_on_drop(std::move(on_drop))
    {
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override
    {
        m_files = carries_files(data);
        return report(effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return report(effect); }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        m_files = false;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override
    {
        m_files = carries_files(data);
        report(effect);
        if (!m_files)
            return S_OK;
        try {
            DropEvent drop;
            drop.window_label = m_window_label;
            drop.paths = dropped_paths(data);
            POINT client { point.x, point.y };
            ScreenToClient(m_parent, &client);
            drop.x = client.x;
            drop.y = client.y;
            if (m_on_drop)
                m_on_drop(drop);
        } catch (...) {
        }
        m_files = false;
        return S_OK;
    }

private:
    HRESULT report(DWORD* effect) const
    {
        if (!effect)
            return E_INVALIDARG;
        *effect = m_files ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }

    HWND m_parent;
    std::string m_window_label;
    DropHandler m_on_drop;
    bool m_files { false };
};

struct TakeOver {
    HWND parent;
    std::string const* label;
    DropHandler const* on_drop;
    int count;
};

BOOL CALLBACK take_over(HWND child, LPARAM data)
{
    auto* state = reinterpret_cast<TakeOver*>(data);
    RevokeDragDrop(child);
    auto target = ComPtr<IDropTarget>::adopt(new DropTarget(state->parent, *state->label, *state->on_drop));
    // RegisterDragDrop keeps its own reference.
    if (SUCCEEDED(RegisterDragDrop(child, target.get())))
        ++state->count;
    return TRUE;
}

}

int take_over_drop_targets(HWND parent, std::string const& window_label, DropHandler const& on_drop)
{
    TakeOver state { parent, &window_label, &on_drop, 0 };
    EnumChildWindows(parent, take_over, reinterpret_cast<LPARAM>(&state));
    return state.count;
}

}
