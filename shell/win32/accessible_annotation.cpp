#include "shell/win32/accessible_annotation.h"

#include "shell/win32/webview2_com.h"

#include <oleacc.h>

#include <iterator>

namespace orbelwick::win32 {

namespace {

// From the Active Accessibility reference: the class of the annotation service (its
// CLSID_AccPropServices), the interface and the property identifiers annotated here. Our own
// constants: MinGW's import libraries hold no data for these.
constexpr GUID class_of_services { 0xb5f8350b, 0x0548, 0x48b1,
    { 0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7 } };
constexpr GUID iid_services { 0x6e26e776, 0x04f0, 0x495d,
    { 0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69 } };
// PROPID_ACC_ROLE, PROPID_ACC_STATE and UI Automation's LiveSetting_Property_GUID
// (UIAutomationCoreApi.h), in the order of AccessibleProperty.
constexpr MSAAPROPID properties[] = {
    { 0xcb905ff2, 0x7bd1, 0x4c05, { 0xb3, 0xc8, 0xe6, 0xc2, 0x41, 0x36, 0x4d, 0x70 } },
    { 0xa8d4d5b0, 0x0a21, 0x42d0, { 0xa5, 0xc0, 0x51, 0x4e, 0x98, 0x4f, 0x45, 0x7b } },
    { 0xc12bcd8e, 0x2a8e, 0x4950, { 0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb } },
};

ComPtr<IAccPropServices> services()
{
    ComPtr<IAccPropServices> found;
    if (FAILED(CoCreateInstance(class_of_services, nullptr, CLSCTX_INPROC_SERVER, iid_services,
            reinterpret_cast<void**>(found.put()))))
        return {};
    return found;
}

}

void annotate(HWND window, AccessibleProperty property, long value)
{
    auto const annotator = services();
    if (!annotator || !window)
        return;
    VARIANT variant {};
    variant.vt = VT_I4;
    variant.lVal = value;
    annotator->SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
        properties[static_cast<int>(property)], variant);
}

void clear_annotations(HWND window)
{
    if (auto const annotator = services())
        annotator->ClearHwndProps(
            window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, std::size(properties));
}

}
