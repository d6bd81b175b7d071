// The shipped 32-bit program under WoW64, driven from outside through its windows: the meters of
// the main window, and the registry cleaner working in the 64-bit registry view while the classes
// that 32-bit programs registered stay sound. Runs where this test program is itself a 32-bit
// process on 64-bit Windows, as zentrova.exe beside it then is.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ProgramDriver.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/Fix.h"
#include "shell/Unit1a.h"
#include "support/TestSupport.h"

using namespace e2e;
using namespace testsupport;

namespace {

const wchar_t* const SharedDlls = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const wchar_t* const Uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

bool RunsUnderWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

std::wstring UserDataDir() {
    wchar_t buffer[MAX_PATH] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer);
    return base::IncludeTrailingBackslash(buffer) + L"Zentrova\\";
}

std::set<std::wstring> UndoFiles() {
    std::set<std::wstring> files;
    WIN32_FIND_DATAW data;
    base::UniqueFind find(::FindFirstFileW((UserDataDir() + L"Zentrova_Undo_*.reg").c_str(), &data));
    if (!find) return files;
    do files.insert(UserDataDir() + data.cFileName);
    while (::FindNextFileW(find.Get(), &data));
    return files;
}

// Moves the pointer as the mouse does, to a point of the screen.
void MovePointerTo(int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &input, sizeof input);
}

// The free-memory figure as the main window shows it on the screen, on its circle: the figure from
// 0 to 100 whose painting by a main window of this process (same code, pictures and fonts) matches
// the pixels there; -1 when none does.
int FreeMemoryShown(HWND main) {
    Unit1a::TForm1a* model = new Unit1a::TForm1a();
    const RECT label = model->InfoLabel3b->BoundsRect();
    const int width = label.right - label.left, height = label.bottom - label.top;
    RECT window{};
    ::GetWindowRect(main, &window);
    // Over the window's background, which gives every button its normal face (the circle's hover
    // face would hide the figure), then away from the window.
    MovePointerTo(window.left + 250, window.bottom - 12);
    ::Sleep(300);
    MovePointerTo(window.right + 20, window.bottom + 20);
    ::Sleep(300);
    ui::Bitmap shown;
    shown.Create(width, height);
    HDC screen = ::GetDC(nullptr);
    ::BitBlt(shown.DC(), 0, 0, width, height, screen, window.left + label.left, window.top + label.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::GdiFlush();

    int figure = -1;
    ui::Bitmap painted;
    for (int candidate = 0; candidate <= 100 && figure < 0; ++candidate) {
        model->InfoLabel3b->SetCaption(base::IntToStr(candidate));
        model->PaintTo(painted);
        bool same = true;
        for (int y = 0; y < height && same; ++y)
            for (int x = 0; x < width && same; ++x)
                same = painted.Pixel(label.left + x, label.top + y) == shown.Pixel(x, y);
        if (same) figure = candidate;
    }
    model->Free();
    return figure;
}

}  // namespace

TEST(Wow64EndToEnd, TheShippedProgramShowsSaneMetersAndCleansThe64BitView) {
    if (!RunsUnderWow64()) GTEST_SKIP() << "needs a 32-bit test program on 64-bit Windows";
    const std::wstring mark = UniqueName(L"zt_wow");
    // A dead shared library in the 64-bit view, which 32-bit programs do not see by default.
    const std::wstring dead = L"C:\\" + mark + L"\\gone.dll";
    WriteDword(HKEY_LOCAL_MACHINE, SharedDlls, dead, 1);
    // An interface whose proxy class only a 32-bit program registered: sound under WoW64.
    const std::wstring cls = L"{" + mark + L"-cls32}";
    const std::wstring iface = L"Interface\\{" + mark + L"-iface}";
    CreateKey(HKEY_CLASSES_ROOT, L"CLSID\\" + cls, KEY_WOW64_32KEY);
    WriteString(HKEY_CLASSES_ROOT, iface + L"\\ProxyStubClsid32", L"", cls);
    ASSERT_FALSE(KeyExists(HKEY_CLASSES_ROOT, L"CLSID\\" + cls)) << "the class is only in the 32-bit view";
    // A 32-bit program's uninstall entry without an uninstall command, in the branch that only a
    // 32-bit program on 64-bit Windows scans.
    const std::wstring product = std::wstring(Uninstall) + L"\\" + mark;
    WriteString(HKEY_LOCAL_MACHINE, product, L"DisplayName", mark, REG_SZ, KEY_WOW64_32KEY);
    const std::set<std::wstring> undoBefore = UndoFiles();
    const std::set<HWND> iconsBefore = TrayIcons();

    Zentrova program;
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(main) != FALSE; }));
    const HWND icon = NewTrayIcon(iconsBefore);
    ASSERT_NE(icon, nullptr) << "the icon in the notification area";

    // The free-memory figure as the main window shows it: a percentage of the whole memory.
    EXPECT_TRUE(WaitUntil([&] { return FreeMemoryShown(main) >= 0; })) << "the circle shows a figure from 0 to 100";

    // "Fix registry problems" from the icon's menu.
    ::PostMessageW(icon, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
    ::PostMessageW(icon, WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
    HWND menu = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (menu = VisibleWindowOf(L"#32768", program.Id())) != nullptr; }));
    ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    HWND cleaner = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (cleaner = VisibleWindowOf(L"TForm2a", program.Id())) != nullptr; }, 30000));

    // "Scan", then "Fix" until the fix has run: a click on "Fix" does nothing while the scan runs.
    ClickAt(cleaner, 83, 376);
    HWND information = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ClickAt(cleaner, 207, 376);
            return WaitUntil([&] { return (information = VisibleWindowOf(L"TForm5a", program.Id())) != nullptr; },
                             3000);
        },
        900000))
        << "the fix's result";
    const std::set<std::wstring> undoAfter = UndoFiles();
    ::PostMessageW(information, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(information); }));
    ClickAt(cleaner, 323, 376);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(cleaner) || !::IsWindowVisible(cleaner); }));
    EXPECT_TRUE(program.End());

    EXPECT_FALSE(ValueExists(HKEY_LOCAL_MACHINE, SharedDlls, dead)) << "fixed in the 64-bit view";
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, product, KEY_WOW64_32KEY)) << "the 32-bit uninstall entry is fixed";
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, iface + L"\\ProxyStubClsid32")) << "the 32-bit class is not reported";

    // The undo file of this fix brings the entry back, into the 64-bit view.
    std::vector<std::wstring> added;
    for (const std::wstring& file : undoAfter)
        if (!undoBefore.count(file)) added.push_back(file);
    ASSERT_EQ(added.size(), 1u);
    base::StringList undo;
    ASSERT_TRUE(undo.LoadFromFile(added.front()));
    EXPECT_EQ(undo.Text().find(mark + L"-iface"), std::wstring::npos);
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    ASSERT_TRUE(Unit2a::StartRegistryEditor(base::IncludeTrailingBackslash(windows), true,
                                            L"/s " + Unit2a::QuoteArgument(added.front()))
                    .Finished);
    DWORD data = 0, size = sizeof data;
    base::UniqueKey key;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, SharedDlls, 0, KEY_READ | KEY_WOW64_64KEY, key.Receive()),
              ERROR_SUCCESS);
    EXPECT_EQ(::RegQueryValueExW(key.Get(), dead.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size),
              ERROR_SUCCESS)
        << "restored by the undo file";
    EXPECT_EQ(data, 1u);
    EXPECT_TRUE(ValueExists(HKEY_LOCAL_MACHINE, product, L"DisplayName", KEY_WOW64_32KEY)) << "restored too";

    DeleteKeyTree(HKEY_CLASSES_ROOT, iface);
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, product.c_str(), KEY_WOW64_32KEY, 0);
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\CLSID\\" + cls).c_str(), KEY_WOW64_32KEY, 0);
    base::UniqueKey shared;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, SharedDlls, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, shared.Receive()) ==
        ERROR_SUCCESS)
        ::RegDeleteValueW(shared.Get(), dead.c_str());
}
