#pragma once
// Shortcut texts that neither hotkey back end can read, with the reason both
// give, and the check that a back end's reader refuses them that way.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/shell.hpp"

namespace quillpad::testing {

using UnreadableShortcut = std::pair<const char*, const char*>;  // text, reason

inline constexpr UnreadableShortcut kUnreadableShortcuts[] = {
    {"Ctrl+Bogus+N", "未知修饰键 Bogus"}, {"Ctrl+Alt+", "不完整：缺少按键"},
    {"Ctrl+Alt", "不完整：缺少按键"},     {" Ctrl + ", "不完整：缺少按键"},
    {"", "不完整：缺少按键"},             {"Ctrl+NoSuchKey", "未知按键 NoSuchKey"},
    {"N", "缺少修饰键"},
};

// `read` must throw ShortcutParseError for each text (the shared ones and
// the back end's own `more`), naming the text in quotes and giving the reason.
inline void expect_unreadable(const std::function<void(const std::string&)>& read,
                              std::initializer_list<UnreadableShortcut> more = {}) {
    auto check = [&](const UnreadableShortcut& c) {
        const auto& [text, reason] = c;
        try {
            read(text);
            ADD_FAILURE() << '"' << text << "\" was accepted";
        } catch (const platform::ShortcutParseError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(reason), std::string::npos) << text << ": " << what;
            EXPECT_NE(what.find(std::string("\"") + text + "\""), std::string::npos) << what;
        }
    };
    for (const auto& c : kUnreadableShortcuts) check(c);
    for (const auto& c : more) check(c);
}

}  // namespace quillpad::testing
