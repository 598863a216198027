#include "shell/desktop/loading_backdrop.h"

#include <gtest/gtest.h>

namespace orbelwick {
namespace {

TEST(LoadingBackdrop, TheLoadingScreensColourUnlessTheRecordAsksForItsOwn)
{
    WindowRecord plain;
    EXPECT_EQ(loading_backdrop_for(plain), (Color { 0x0F, 0x17, 0x2A, 0xFF }));

    WindowRecord coloured;
    coloured.background_color = Color { 1, 2, 3, 4 };
    EXPECT_EQ(loading_backdrop_for(coloured), std::nullopt);

    WindowRecord transparent;
    transparent.transparent = true;
    EXPECT_EQ(loading_backdrop_for(transparent), std::nullopt);
}

}
}
