// The runner itself: these pass only when the suite really runs as a Windows
// program (under Wine here), not when it is built or run some other way.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(WineRunner, RunsAsAWindowsProgram) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 4u);
  EXPECT_EQ(std::wstring(path + length - 4), L".exe");
  // A drive-letter path: Wine maps the Linux root to a drive.
  EXPECT_EQ(path[1], L':');
}

TEST(WineRunner, WindowsFolderIsThere) {
  wchar_t folder[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(folder, MAX_PATH), 0u);
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
}
