// The scans of the top keys of HKEY_CLASSES_ROOT and of its class identifiers, against the
// registry and files of the test prefix.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "base/Handle.h"
#include "base/Text.h"
#include "registry/ClassScans.h"
#include "registry/FoundItems.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::CounterChanges;
using scantest::Finding;
using scantest::Findings;

namespace {

const HKEY CR = HKEY_CLASSES_ROOT;

Finding KeyFinding(const std::wstring& keyPath) { return {KeyItem(CR, keyPath), KeyDeletionBlock(CR, keyPath)}; }

class ClassScans : public scantest::ScanFixture {
protected:
    // A key of HKEY_CLASSES_ROOT with its default value.
    void Plant(const std::wstring& key, const std::wstring& value) { PlantString(CR, key, L"", value); }

    // A key that a 32-bit program registered: the 64-bit view shows it below WOW6432Node only.
    void PlantFor32Bit(const std::wstring& key) {
        Owns(CR, L"WOW6432Node\\" + key);
        testsupport::WriteString(CR, key, L"", L"32-bit", REG_SZ, KEY_WOW64_32KEY);
        ASSERT_TRUE(RegUnit::RegKeyExists(CR, L"WOW6432Node\\" + key));
        ASSERT_FALSE(RegUnit::RegKeyExists(CR, key));
    }

    // Runs the scan from a fresh state with the WoW64 flag as given and tells whether both registry
    // views count: with the flag clear a 32-bit build plays 32-bit Windows, where WOW6432Node means
    // nothing, while a 64-bit build runs on 64-bit Windows whatever the flag says.
    bool ScanWithWow64Flag(const scantest::Scan& scan, bool wow64) {
        ResetState();
        state.Env.IsWow64 = wow64;
        scan(state);
        return wow64 || sizeof(void*) == 8;
    }
};

// Windows and Wine share the application identifiers and the type libraries between the two
// registry views: WOW6432Node\AppID and WOW6432Node\TypeLib are links to AppID and TypeLib. For
// its lifetime this puts a key of its own in place of such a link, so that an entry can exist for
// 32-bit programs only, and then puts the link back.
class SeparateWow64Key {
public:
    explicit SeparateWow64Key(const std::wstring& name) : path_(L"Software\\Classes\\Wow6432Node\\" + name) {
        HKEY link = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), REG_OPTION_OPEN_LINK,
                            KEY_QUERY_VALUE | DELETE | KEY_WOW64_64KEY, &link) != ERROR_SUCCESS)
            return;
        base::UniqueKey owner(link);
        DWORD type = 0;
        wchar_t target[512] = {};
        DWORD size = sizeof target - sizeof(wchar_t);
        if (::RegQueryValueExW(link, L"SymbolicLinkValue", nullptr, &type, reinterpret_cast<BYTE*>(target), &size) !=
                ERROR_SUCCESS ||
            type != REG_LINK)
            return;
        // Only the link itself may go, never the key it leads to.
        using NtDeleteKeyFn = LONG(NTAPI*)(HANDLE);
        auto ntDeleteKey = reinterpret_cast<NtDeleteKeyFn>(
            reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
        if (!ntDeleteKey || ntDeleteKey(link) != 0) return;
        target_.assign(target, size / sizeof(wchar_t));
        testsupport::CreateKey(HKEY_LOCAL_MACHINE, path_);
    }
    ~SeparateWow64Key() {
        if (target_.empty()) return;
        testsupport::DeleteKeyTree(HKEY_LOCAL_MACHINE, path_);
        HKEY link = nullptr;
        if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path_.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK | KEY_WOW64_64KEY, nullptr, &link,
                              nullptr) != ERROR_SUCCESS) {
            ADD_FAILURE() << "the link could not be put back";
            return;
        }
        base::UniqueKey owner(link);
        ::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target_.data()),
                         static_cast<DWORD>(target_.size() * sizeof(wchar_t)));
    }
    bool Separate() const { return !target_.empty(); }

private:
    std::wstring path_;
    std::wstring target_;
};

}  // namespace

TEST_F(ClassScans, ClassesRootRunsItsTestsInOrder) {
    testsupport::ScratchDir dir;
    const std::wstring program = dir.MakeFile(L"app.exe");
    const std::wstring icon = dir.MakeFile(L"app.ico");
    RunBaseline(ScanClassesRoot);

    const std::wstring handlerClass = L"{zt_handler_" + u + L"}";
    Plant(L"CLSID\\" + handlerClass, L"persistent handler");
    Plant(L"zt_class_" + u, L"a class that exists");

    // No value anywhere below: the key, and for a name with a dot its empty icon too.
    PlantKey(CR, L"zt_empty_" + u + L"\\a\\b");
    PlantKey(CR, L".zt_bare_" + u + L"\\DefaultIcon");
    // Icons: a name without a dot gets no icon test.
    PlantKey(CR, L"zt_nodot_" + u + L"\\DefaultIcon");
    Plant(L"zt_nodot_" + u + L"\\x", L"v");
    PlantKey(CR, L"zt.iconempty_" + u + L"\\DefaultIcon");
    Plant(L"zt.iconempty_" + u + L"\\x", L"v");
    Plant(L"zt.iconfile_" + u + L"\\DefaultIcon", L"\"" + gone + L"x.ico\",0");
    Plant(L"zt.iconok_" + u + L"\\DefaultIcon", icon + L",1");
    // An extension whose class is gone, with a dead class reference and a dead open command.
    Plant(L".zt_orphan_" + u, L"zt_noclass_" + u);
    Plant(L".zt_orphan_" + u + L"\\CLSID", L"{zt_noclass_" + u + L"}");
    Plant(L".zt_orphan_" + u + L"\\shell\\open\\command", gone + L"app.exe \"%1\"");
    // The same, but a persistent handler names a class that exists: no test after it runs.
    Plant(L".zt_handled_" + u, L"zt_noclass_" + u);
    Plant(L".zt_handled_" + u + L"\\PersistentHandler", handlerClass);
    Plant(L".zt_handled_" + u + L"\\CLSID", L"{zt_noclass_" + u + L"}");
    Plant(L".zt_handled_" + u + L"\\shell\\open\\command", gone + L"app.exe");
    // The same, excluded: no test after it runs either.
    Plant(L".zt_excluded_" + u, L"zt_noclass_" + u);
    Plant(L".zt_excluded_" + u + L"\\CLSID", L"{zt_noclass_" + u + L"}");
    Plant(L".zt_excluded_" + u + L"\\shell\\open\\command", gone + L"app.exe");
    Exclude(base::LowerAscii(KeyItem(CR, L"\\.zt_excluded_" + u)));
    // Commands: system hosts and texts without a program or library are never tested.
    Plant(L".zt_cmds_" + u + L"\\shell\\open\\command", L"RunDll32.exe " + gone + L"x.dll,Entry");
    Plant(L".zt_cmds_" + u + L"\\shell\\edit\\command", gone + L"explorer.exe /e");
    Plant(L".zt_cmds2_" + u, L"zt_class_" + u);
    Plant(L".zt_cmds2_" + u + L"\\shell\\open\\command", gone + L"viewer.com %1");
    Plant(L".zt_cmds2_" + u + L"\\shell\\edit\\command", L"\"" + gone + L"Edit.Exe\" \"%1\"");
    Plant(L".zt_cmdok_" + u + L"\\shell\\open\\command", L"\"" + program + L"\" \"%1\"");
    Plant(L".zt_cmdok_" + u + L"\\shell\\edit\\command", L"notepad.exe %1");
    // A key path with "=" cannot be named in an item.
    PlantKey(CR, L"zt=equals_" + u + L"\\a");

    ScanClassesRoot(state);

    EXPECT_EQ(FindingsWith(u), (Findings{
                                   KeyFinding(L"\\.zt_bare_" + u),
                                   KeyFinding(L"\\.zt_bare_" + u + L"\\DefaultIcon"),
                                   KeyFinding(L"\\.zt_cmds2_" + u + L"\\shell\\edit\\command"),
                                   KeyFinding(L"\\.zt_orphan_" + u),
                                   KeyFinding(L"\\.zt_orphan_" + u + L"\\CLSID"),
                                   KeyFinding(L"\\.zt_orphan_" + u + L"\\shell\\open\\command"),
                                   KeyFinding(L"\\zt.iconempty_" + u + L"\\DefaultIcon"),
                                   KeyFinding(L"\\zt.iconfile_" + u + L"\\DefaultIcon"),
                                   KeyFinding(L"\\zt_empty_" + u),
                               }));
    EXPECT_EQ(FindingsWith(u)[0],
              (Finding{L"[HKCR]\\.zt_bare_" + u, {L"[-HKEY_CLASSES_ROOT\\.zt_bare_" + u + L"]"}}));
    // Empty keys and icons, orphans and class references count for the extensions; icon files
    // and commands for the registered programs.
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"ExtensionCount", 6}, {"RegProgramCount", 3}}));
}

TEST_F(ClassScans, ClassesRootCountsClassesOf32BitProgramsOn64BitWindowsInBothBuilds) {
    // A class reference and a persistent handler that name classes of the 32-bit view only.
    const std::wstring classId = L"{zt_wow_" + u + L"}";
    const std::wstring handler = L"{zt_wowhandler_" + u + L"}";
    PlantFor32Bit(L"CLSID\\" + classId);
    PlantFor32Bit(L"CLSID\\" + handler);
    Plant(L".zt_wowa_" + u + L"\\CLSID", classId);
    Plant(L".zt_wowb_" + u, L"zt_noclass_" + u);
    Plant(L".zt_wowb_" + u + L"\\PersistentHandler", handler);

    for (bool wow64 : {true, false}) {
        SCOPED_TRACE(wow64 ? "IsWow64 set" : "IsWow64 clear");
        const bool bothViews = ScanWithWow64Flag(ScanClassesRoot, wow64);
        const Findings lost = {KeyFinding(L"\\.zt_wowa_" + u + L"\\CLSID"), KeyFinding(L"\\.zt_wowb_" + u)};
        EXPECT_EQ(FindingsWith(u), bothViews ? Findings{} : lost);
    }
}

TEST_F(ClassScans, ClassesRootStopDuringTheValueCountLeavesTheKeyUnreported) {
    PlantKey(CR, L"zt_" + u + L"\\a\\b\\c");
    const std::wstring item = KeyItem(CR, L"\\zt_" + u);

    // The count visits the key, a, a\b and a\b\c: the last four steps before the report.
    const int lastCountStep = LastStepBeforeReport(ScanClassesRoot, item);
    ASSERT_GT(lastCountStep, 4);
    RunWithSteps(ScanClassesRoot, lastCountStep - 2);
    EXPECT_LT(state.FoundList.IndexOf(item), 0);
}

TEST_F(ClassScans, ClsidTestsEveryClassInOrder) {
    RunBaseline(ScanClsid);
    const std::wstring a = L"\\CLSID\\{zt_a_" + u + L"}";
    const std::wstring b = L"\\CLSID\\{zt_b_" + u + L"}";
    const std::wstring c = L"\\CLSID\\{zt_c_" + u + L"}";
    const std::wstring e = L"\\CLSID\\{zt_e_" + u + L"}";
    auto plant = [&](const std::wstring& key, const std::wstring& name, const std::wstring& value) {
        PlantString(CR, key.substr(1), name, value);
    };
    // A dead application identifier, type library and in-process server.
    plant(a, L"AppID", L"{zt_noapp_" + u + L"}");
    plant(a + L"\\TypeLib", L"", L"{zt_notlb_" + u + L"}");
    plant(a + L"\\InprocServer32", L"", gone + L"server.dll");
    // A server naming nothing, a dead local server and an empty toolbox bitmap.
    PlantKey(CR, b.substr(1) + L"\\InprocServer32");
    plant(b + L"\\LocalServer32", L"", L"\"" + gone + L"server.exe\" /automation");
    plant(b + L"\\ToolboxBitmap32", L"", L"");
    // Sound entries; a toolbox bitmap naming a missing file is not looked at.
    Plant(L"AppID\\{zt_app_" + u + L"}", L"app");
    Plant(L"TypeLib\\{zt_tlb_" + u + L"}", L"library");
    plant(c, L"AppId", L"{zt_app_" + u + L"}");
    plant(c + L"\\TypeLib", L"", L"{zt_tlb_" + u + L"}");
    plant(c + L"\\InprocServer32", L"", L"%SystemRoot%\\system32\\ole32.dll");
    plant(c + L"\\LocalServer32", L"", L"notepad.exe /x");
    plant(c + L"\\ToolboxBitmap32", L"", gone + L"bitmaps.dll, 3");
    // An excluded test leaves the other tests of the class running.
    plant(e + L"\\InprocServer32", L"", gone + L"x.dll");
    plant(e + L"\\LocalServer32", L"", gone + L"y.exe");
    Exclude(base::UpperAscii(KeyItem(CR, e + L"\\InprocServer32")));

    ScanClsid(state);

    EXPECT_EQ(FindingsWith(u), (Findings{
                                   {L"[HKCR]\\CLSID\\{zt_a_" + u + L"}=AppId",
                                    {L"[HKEY_CLASSES_ROOT\\CLSID\\{zt_a_" + u + L"}]", L"\"AppID\"=-"}},
                                   KeyFinding(a + L"\\TypeLib"),
                                   KeyFinding(a + L"\\InprocServer32"),
                                   KeyFinding(b + L"\\InprocServer32"),
                                   KeyFinding(b + L"\\LocalServer32"),
                                   KeyFinding(b + L"\\ToolboxBitmap32"),
                                   KeyFinding(e + L"\\LocalServer32"),
                               }));
    EXPECT_EQ(ChangesSinceBaseline(), (CounterChanges{{"RegProgramCount", 6}, {"ComCount", 1}}));
}

TEST_F(ClassScans, ClsidCountsIdentifiersOf32BitProgramsOn64BitWindowsInBothBuilds) {
    const std::wstring key = L"\\CLSID\\{zt_w_" + u + L"}";
    PlantString(CR, key.substr(1), L"AppID", L"{zt_wapp_" + u + L"}");
    Plant(key.substr(1) + L"\\TypeLib", L"{zt_wtlb_" + u + L"}");
    {
        SeparateWow64Key appIds(L"AppId"), typeLibs(L"TypeLib");
        ASSERT_TRUE(appIds.Separate() && typeLibs.Separate());
        Plant(L"WOW6432Node\\AppID\\{zt_wapp_" + u + L"}", L"app");
        Plant(L"WOW6432Node\\TypeLib\\{zt_wtlb_" + u + L"}", L"library");
        ASSERT_FALSE(RegUnit::RegKeyExists(CR, L"AppID\\{zt_wapp_" + u + L"}"));
        ASSERT_FALSE(RegUnit::RegKeyExists(CR, L"TypeLib\\{zt_wtlb_" + u + L"}"));

        for (bool wow64 : {true, false}) {
            SCOPED_TRACE(wow64 ? "IsWow64 set" : "IsWow64 clear");
            const bool bothViews = ScanWithWow64Flag(ScanClsid, wow64);
            const Findings lost = {{ValueItem(CR, key, L"AppId"), ValueDeletionBlock(CR, key, L"AppID")},
                                   KeyFinding(key + L"\\TypeLib")};
            EXPECT_EQ(FindingsWith(u), bothViews ? Findings{} : lost);
        }
    }
    Plant(L"AppID\\{zt_probe_" + u + L"}", L"probe");
    EXPECT_TRUE(RegUnit::RegKeyExists(CR, L"WOW6432Node\\AppID\\{zt_probe_" + u + L"}")) << "the link is back";
}

TEST_F(ClassScans, KeysTheUserMayNotChangeAreNotReported) {
    // An orphan extension whose key may not be changed: its later tests do not run either.
    Plant(L".zt_locked_" + u, L"zt_noclass_" + u);
    Plant(L".zt_locked_" + u + L"\\CLSID", L"{zt_noclass_" + u + L"}");
    Plant(L".zt_locked_" + u + L"\\shell\\open\\command", gone + L"app.exe");
    ASSERT_TRUE(Lock(CR, L".zt_locked_" + u));
    ASSERT_FALSE(RegUnit::RegKeyWritable(CR, L".zt_locked_" + u));
    // A class whose in-process server key may not be changed: its other tests still run.
    const std::wstring classKey = L"CLSID\\{zt_locked_" + u + L"}";
    Plant(classKey + L"\\InprocServer32", gone + L"x.dll");
    Plant(classKey + L"\\LocalServer32", gone + L"y.exe");
    ASSERT_TRUE(Lock(CR, classKey + L"\\InprocServer32"));

    ScanClassesRoot(state);
    EXPECT_EQ(FindingsWith(u), Findings{});
    ScanClsid(state);
    EXPECT_EQ(FindingsWith(u), (Findings{KeyFinding(L"\\" + classKey + L"\\LocalServer32")}));
}

TEST_F(ClassScans, ClsidStopPassesOverTheRemainingClasses) {
    const std::wstring first = L"\\CLSID\\{zt_a_" + u + L"}\\ToolboxBitmap32";
    const std::wstring second = L"\\CLSID\\{zt_b_" + u + L"}\\ToolboxBitmap32";
    PlantKey(CR, first.substr(1));
    PlantKey(CR, second.substr(1));

    const int stepOfSecond = LastStepBeforeReport(ScanClsid, KeyItem(CR, second));
    ASSERT_GT(stepOfSecond, 0);
    RunWithSteps(ScanClsid, stepOfSecond);
    EXPECT_EQ(FindingsWith(u), (Findings{KeyFinding(first)}));
}
