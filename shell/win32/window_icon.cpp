#include "shell/win32/window_icon.h"

#include <cstring>
#include <string>
#include <vector>

namespace orbelwick::win32 {

Result<IconHandle> create_window_icon(WindowIcon const& icon)
{
    if (icon.width == 0 || icon.height == 0 || icon.width > 1024 || icon.height > 1024
        || icon.pixels.size() != static_cast<std::size_t>(icon.width) * icon.height * 4)
        return Error { "the window icon's size does not match its pixels" };

    BITMAPV5HEADER header {};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(icon.width);
    // Negative height: rows top first, as the pixels are stored.
    header.bV5Height = -static_cast<LONG>(icon.height);
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;

    void* bits = nullptr;
    ScreenDc screen;
    BitmapHandle color(CreateDIBSection(
        screen.get(), reinterpret_cast<BITMAPINFO const*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!color || !bits)
        return Error { "CreateDIBSection failed (error " + std::to_string(GetLastError()) + ")" };
    auto* out = static_cast<std::uint8_t*>(bits);
    for (std::size_t i = 0; i < icon.pixels.size(); i += 4) {
        out[i + 0] = icon.pixels[i + 2]; // blue
        out[i + 1] = icon.pixels[i + 1]; // green
        out[i + 2] = icon.pixels[i + 0]; // red
        out[i + 3] = icon.pixels[i + 3]; // alpha, not premultiplied
    }
    GdiFlush();

    // The AND mask is unused for a 32-bit icon with alpha, but CreateIconIndirect needs one.
    std::vector<std::uint8_t> mask_bits(
        static_cast<std::size_t>((icon.width + 15) / 16 * 2) * icon.height, 0);
    BitmapHandle mask(
        CreateBitmap(static_cast<int>(icon.width), static_cast<int>(icon.height), 1, 1, mask_bits.data()));
    if (!mask)
        return Error { "CreateBitmap failed (error " + std::to_string(GetLastError()) + ")" };

    ICONINFO info {};
    info.fIcon = TRUE;
    info.hbmMask = mask.get();
    info.hbmColor = color.get();
    IconHandle handle(CreateIconIndirect(&info));
    if (!handle)
        return Error { "CreateIconIndirect failed (error " + std::to_string(GetLastError()) + ")" };
    // The icon holds copies of both bitmaps; ours go when this function returns.
    return handle;
}

}
