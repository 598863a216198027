#include "shell/desktop/context_menu_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace orbelwick {
namespace {

using Item = EngineMenuItem;
using Source = MenuEntry::Source;

MenuEntry engine(std::size_t index) { return { .source = Source::Engine, .engine_index = index }; }
MenuEntry own(OwnMenuItem item) { return { .source = Source::Own, .own = item }; }
MenuEntry const separator { .source = Source::Separator };

TEST(ContextMenuRule, ALinkOffersCopyLinkAndNothingThatOpensOrDownloads)
{
    std::vector<Item> const offered {
        Item::OpenLink,
        Item::OpenLinkInNewWindow,
        Item::DownloadLink,
        Item::CopyLink,
        Item::Separator,
        Item::Other, // "Copy Link with Highlight" and the like
        Item::Separator,
        Item::Inspect,
    };
    EXPECT_EQ(compose_context_menu(offered, {}), std::vector<MenuEntry> { engine(3) });
}

TEST(ContextMenuRule, AnImageOffersCopyImageOnly)
{
    std::vector<Item> const offered { Item::OpenImageInNewWindow, Item::DownloadImage, Item::CopyImage,
        Item::CopyImageAddress, Item::Inspect };
    EXPECT_EQ(compose_context_menu(offered, {}), std::vector<MenuEntry> { engine(2) });
}

TEST(ContextMenuRule, ThePageGetsTheProgramsItemsWithBackAndForwardOnlyWhereTheyLead)
{
    std::vector<Item> const offered { Item::Back, Item::Forward, Item::Stop, Item::Reload, Item::Separator,
        Item::Inspect };
    struct Case {
        HistoryChoices history;
        std::vector<MenuEntry> expected;
    };
    Case const cases[] = {
        // The first hosted page: Back would lead onto the start page.
        { {}, { own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
        { { .can_go_back = true },
            { own(OwnMenuItem::Back), separator, own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
        { { .can_go_back = true, .can_go_forward = true },
            { own(OwnMenuItem::Back), own(OwnMenuItem::Forward), separator, own(OwnMenuItem::Reload),
                own(OwnMenuItem::Print) } },
        { { .can_go_forward = true },
            { own(OwnMenuItem::Forward), separator, own(OwnMenuItem::Reload), own(OwnMenuItem::Print) } },
    };
    for (Case const& c : cases)
        EXPECT_EQ(compose_context_menu(offered, c.history), c.expected);
}

TEST(ContextMenuRule, EditingItemsStayInTheirOrderWithSeparatorsOnlyBetweenItems)
{
    std::vector<Item> const offered {
        Item::Separator,
        Item::SpellingGuess,
        Item::Separator,
        Item::InsertEmoji,
        Item::Separator,
        Item::Separator,
        Item::Undo,
        Item::Redo,
        Item::Separator,
        Item::Cut,
        Item::Copy,
        Item::Paste,
        Item::Delete,
        Item::Separator,
        Item::SelectAll,
        Item::Separator,
        Item::Inspect,
        Item::Separator,
    };
    EXPECT_EQ(compose_context_menu(offered, {}),
        (std::vector<MenuEntry> { engine(1), separator, engine(3), separator, engine(6), engine(7), separator,
            engine(9), engine(10), engine(11), engine(12), separator, engine(14) }));
}

TEST(ContextMenuRule, NothingKeptMeansNoMenu)
{
    std::vector<Item> const offered { Item::Inspect, Item::Separator, Item::MediaControls,
        Item::DownloadMedia, Item::OpenFrameInNewWindow };
    EXPECT_TRUE(compose_context_menu(offered, {}).empty());
}

}
}
