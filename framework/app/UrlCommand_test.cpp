#include "framework/app/UrlCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlCommand, HandlesItsSchemesAndLeavesTheRestToTheBrowser) {
    struct Case {
        const char* address;
        BOOL handled;
    } cases[] = {
        {"about:blank", FALSE},
        {"http://x.y/a", FALSE},
        {"zorapp://memberclose/", TRUE},
        {"ZORAPP://CHANGECLOTHING/", TRUE},
        {"zorapp://becomemember/", TRUE},
        {"zorapp://changeclothing", FALSE},  // without its final '/' it is no command
        {"zorapp://other/", FALSE},
        {"zorold://x.y/a", FALSE},  // a page, but no owner to post it to
    };
    for (const Case& c : cases) {
        CUrlCommand command(nullptr, c.address);
        EXPECT_EQ(command.HandleUrl(), c.handled) << c.address;
    }
}

}  // namespace
