// The program as a user and the system meet it: zentrova.exe started beside this test program,
// its main window found by class and title, requests posted to it, the registry read afterwards.
// Every test ends the programs it started. On a display without a window manager, Wine takes a few
// seconds to take the last icon out of its notification area, so a program that closes takes that
// long to end.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "support/TestSupport.h"

using namespace e2e;
using namespace testsupport;

namespace {

const wchar_t* const SettingsKey = L"SOFTWARE\\Kestrilon\\Zentrova";
const wchar_t* const RunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

bool AutostartValueExists() { return ValueExists(HKEY_CURRENT_USER, RunKey, L"Zentrova"); }

void RemoveAutostartValue() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, RunKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"Zentrova");
        ::RegCloseKey(key);
    }
}

class ProgramEntry : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MainWindows().empty()) << "no other instance may run:" << Owners(MainWindows());
        DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey);
        RemoveAutostartValue();
    }
    void TearDown() override {
        DeleteKeyTree(HKEY_CURRENT_USER, SettingsKey);
        RemoveAutostartValue();
    }
};

}  // namespace

TEST_F(ProgramEntry, AFirstStartWritesTheDefaultsAndASecondStartHandsOver) {
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
    for (const wchar_t* value : {L"ShowMinimized", L"DisableMemoryManagement"}) {
        EXPECT_TRUE(ValueExists(HKEY_CURRENT_USER, SettingsKey, value)) << value;
        DWORD data = 7, size = sizeof data;
        ::RegGetValueW(HKEY_CURRENT_USER, SettingsKey, value, RRF_RT_REG_DWORD, nullptr, &data, &size);
        EXPECT_EQ(data, 0u) << value;
    }

    Zentrova second;
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_EQ(MainWindows(), MainWindows(first.Id())) << "no second main window";
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(::IsWindowVisible(main));

    EXPECT_TRUE(first.End()) << "the close request ends an idle instance";
    EXPECT_EQ(first.ExitCode(), 0u);
}

TEST_F(ProgramEntry, UninstallInAnyCaseRemovesTheAutostartValueAndClosesTheInstance) {
    for (const wchar_t* arguments : {L"/UNINSTALL", L"/uninstall", L"\" /UnInstall \""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        WriteString(HKEY_CURRENT_USER, RunKey, L"Zentrova", L"C:\\Program Files\\Zentrova\\zentrova.exe");
        Zentrova first;
        ASSERT_NE(first.MainWindow(), nullptr);
        Zentrova second(arguments);
        ASSERT_TRUE(second.WaitForExit());
        EXPECT_EQ(second.ExitCode(), 0u);
        EXPECT_FALSE(AutostartValueExists());
        EXPECT_TRUE(first.WaitForExit(EndingTime)) << "closed without a question";
        EXPECT_EQ(first.ExitCode(), 0u);
    }

    // A parameter that only contains the switch hands over instead.
    WriteString(HKEY_CURRENT_USER, RunKey, L"Zentrova", L"C:\\Program Files\\Zentrova\\zentrova.exe");
    Zentrova first;
    ASSERT_NE(first.MainWindow(), nullptr);
    Zentrova second(L"now /UNINSTALL");
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_TRUE(AutostartValueExists());
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(first.End());

    // With no instance running the switch only removes the value.
    Zentrova alone(L"/uninstall");
    ASSERT_TRUE(alone.WaitForExit());
    EXPECT_EQ(alone.ExitCode(), 0u);
    EXPECT_FALSE(AutostartValueExists());
    EXPECT_TRUE(MainWindows().empty());
}

TEST_F(ProgramEntry, ABusyInstanceKeepsRunningOnUninstall) {
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
    // F1 without a help file: "Help file not found!" keeps the instance busy while it is open.
    ::PostMessageW(main, WM_KEYDOWN, VK_F1, 0);
    HWND information = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (HWND window : TopWindows(L"TForm5a", L"Information"))
            if (::IsWindowVisible(window)) information = window;
        return information != nullptr;
    }));

    Zentrova second(L"/UNINSTALL");
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(second.ExitCode(), 0u);
    ::Sleep(300);
    EXPECT_TRUE(first.Running()) << "the close request was refused";
    EXPECT_TRUE(::IsWindowVisible(main));

    ::PostMessageW(information, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(information); }));
    EXPECT_TRUE(first.End()) << "idle again, it closes on request";
}

TEST_F(ProgramEntry, ShowMinimizedKeepsTheWindowHiddenWhileTheIconShows) {
    WriteDword(HKEY_CURRENT_USER, SettingsKey, L"ShowMinimized", 1);
    const std::set<HWND> before = TrayIcons();
    Zentrova first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    const HWND icon = NewTrayIcon(before);
    ASSERT_NE(icon, nullptr) << "the icon in the notification area";
    ::Sleep(500);
    EXPECT_FALSE(::IsWindowVisible(main));

    // A second start finds the hidden window, and the restore request leaves it hidden.
    Zentrova second;
    ASSERT_TRUE(second.WaitForExit());
    EXPECT_EQ(MainWindows(), std::vector<HWND>{main});
    EXPECT_FALSE(::IsWindowVisible(main));

    // A left click on the icon brings the window back.
    ::PostMessageW(icon, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }, 5000));
    EXPECT_TRUE(first.End());
}

// The program file of this build carries the mark of a program aware of Remote Desktop session
// hosts: without it such a host gives the program a private Windows folder of the user, and the
// scans would judge System32 paths by that folder.
TEST(ProgramFile, IsMarkedAwareOfRemoteDesktopSessionHosts) {
    const std::string bytes = ReadFileBytes(ProgramPath());
    auto read = [&bytes](size_t offset, auto& value) {
        if (offset + sizeof value > bytes.size()) return false;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return true;
    };
    IMAGE_DOS_HEADER dos{};
    ASSERT_TRUE(read(0, dos));
    ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
    DWORD signature = 0;
    ASSERT_TRUE(read(dos.e_lfanew, signature));
    ASSERT_EQ(signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    // The optional header follows the signature and the file header; both of its forms keep the
    // characteristics at the same place.
    const size_t optional = dos.e_lfanew + sizeof signature + sizeof(IMAGE_FILE_HEADER);
    static_assert(offsetof(IMAGE_OPTIONAL_HEADER32, DllCharacteristics) ==
                  offsetof(IMAGE_OPTIONAL_HEADER64, DllCharacteristics));
    WORD magic = 0, characteristics = 0;
    ASSERT_TRUE(read(optional, magic));
    EXPECT_EQ(magic, sizeof(void*) == 8 ? IMAGE_NT_OPTIONAL_HDR64_MAGIC : IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        << "the program of this build";
    ASSERT_TRUE(read(optional + offsetof(IMAGE_OPTIONAL_HEADER32, DllCharacteristics), characteristics));
    EXPECT_NE(characteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE, 0);
}
