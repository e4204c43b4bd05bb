// The tray where no notification area exists (Wine's display-less driver
// here; on Windows, a start before Explorer is up): building the icon is no
// error, it tells the core the icon is not shown, and its window stays for
// the TaskbarCreated broadcast that adds the icon later.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/shell.hpp"
#include "platform/win32/tray.hpp"

namespace quillpad::platform::win32 {
namespace {

TEST(WinTrayWithoutArea, BuildingSucceedsAndTellsTheIconIsNotShown) {
    ASSERT_EQ(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr) << "this prefix has a notification area";
    Tray tray;
    TrayIcon icon;
    icon.tooltip = "Tacklo Quillpad — 双击托盘新建便签";
    icon.menu = {{"new", "新建便签"}, {"", ""}, {"quit", "退出"}};
    EXPECT_FALSE(tray.build(std::move(icon)));
    EXPECT_TRUE(IsWindow(tray.window()));
    tray.set_visible(false);
    tray.set_visible(true);
    EXPECT_TRUE(IsWindow(tray.window()));
}

}  // namespace
}  // namespace quillpad::platform::win32
