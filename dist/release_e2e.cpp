// The release as a user gets it: the zip unpacked into a fresh folder (tools/release_check.sh),
// and quorvane.exe started from there, with its test hooks off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/control_ids.h"
#include "app/test_hooks.h"
#include "e2e/driver.h"

using namespace e2e;

namespace {


std::wstring ProductVersionOf(const std::wstring& exe) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> data(size);
  if (!GetFileVersionInfoW(exe.c_str(), 0, size, data.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\StringFileInfo\\080404b0\\ProductVersion", reinterpret_cast<void**>(&value), &length)) return {};
  return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(ReleaseTest, UnpackedProgramStartsFromItsFolderAndShowsItsVersion) {
  const wchar_t* folder = _wgetenv(L"QV_RELEASE_FOLDER");
  ASSERT_TRUE(folder && *folder) << "run through tools/release_check.sh";
  const std::wstring exe = std::wstring(folder) + L"\\quorvane.exe";
  const std::wstring engine = std::wstring(folder) + L"\\SkinH_EL.dll";
  ASSERT_NE(GetFileAttributesW(exe.c_str()), INVALID_FILE_ATTRIBUTES);
  ASSERT_EQ(GetFileAttributesW(engine.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ProductVersionOf(exe), QUORVANE_VERSION);

  // Settings that only a build with test hooks reads: the released program ignores them.
  TempFolder scratch;
  const std::wstring trace = scratch.file(L"trace.txt"), skinTrace = scratch.file(L"skin-trace.txt");
  Program program(LaunchOptions{folder, {L"QUORVANE_TRACE=" + trace, L"QUORVANE_SKIN_TRACE=" + skinTrace}});
  ASSERT_TRUE(program.mainWindow());
  ASSERT_TRUE(program.running());
  // A build with hooks has written the skin trace before it shows the window, and takes the request
  // to drop the focus; this one does neither.
  EXPECT_EQ(GetFileAttributesW(skinTrace.c_str()), INVALID_FILE_ATTRIBUTES) << "the skin trace hook is on";
  COPYDATASTRUCT request = {kTestHookDropFocus, 0, nullptr};
  DWORD_PTR taken = TRUE;
  ASSERT_TRUE(SendMessageTimeoutW(program.mainWindow(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request),
                                  SMTO_NORMAL, 10000, &taken));
  EXPECT_EQ(taken, static_cast<DWORD_PTR>(FALSE)) << "the test hook requests are taken";
  // The first start wrote the skin engine beside the program, hidden.
  const DWORD attributes = GetFileAttributesW(engine.c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);

  Bring(program.mainWindow());
  ClickWindow(program.control(kHelpButton2));
  const std::wstring version = std::wstring(L"版本 ") + QUORVANE_VERSION;
  EXPECT_TRUE(WaitUntil([&] { return WindowText(program.control(kWebView1)).find(version) != std::wstring::npos; }))
      << WindowText(program.control(kWebView1)).substr(0, 200);

  PressKey(VK_ESCAPE);
  ASSERT_TRUE(program.waitForExit(10000));
  EXPECT_EQ(program.exitCode(), 0u);
  EXPECT_EQ(GetFileAttributesW(trace.c_str()), INVALID_FILE_ATTRIBUTES) << "the shutdown trace hook is on";
}

}  // namespace
