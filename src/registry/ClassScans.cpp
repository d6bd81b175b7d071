#include "registry/ClassScans.h"

#include <windows.h>

#include <string>

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "registry/ProgramScans.h"
#include "registry/ScanReport.h"
#include "shell/RegUnit.h"

namespace Unit2a {

namespace {

const HKEY Root = HKEY_CLASSES_ROOT;

std::wstring DefaultValue(const std::wstring& key) { return RegUnit::RegReadString(Root, key, std::wstring()); }

// Commands that start a system host (rundll32, explorer) name no program of their own, and a
// command naming neither a program nor a library has no file to test.
bool IsTestableCommand(const std::wstring& upperCommand) {
    if (base::Contains(upperCommand, L"RUNDLL32") || base::Contains(upperCommand, L"EXPLOR")) return false;
    return base::Contains(upperCommand, L"EXE") || base::Contains(upperCommand, L"DLL");
}

// An icon of "%1" is the file itself, and a command may start whatever file the shell hands it:
// only a path that names a file can be missing.
bool NamesMissingFile(const std::wstring& path) { return !IsPlaceholder(path) && !FileFound(path); }

// Runs the tests of one top key in their order; returns early where a test ends the work on it.
void TestClassesRootKey(const std::wstring& name) {
    const std::wstring key = L"\\" + name;

    TotalCount = 0;
    CountRegValues(Root, name);
    if (!Busy) return;
    if (TotalCount == 0 && !ReportKey(ExtensionCount, Root, key, WritableTest | ExclusionTest)) return;

    if (!base::Contains(name, L".")) return;

    const std::wstring iconKey = key + L"\\DefaultIcon";
    if (RegUnit::RegKeyExists(Root, iconKey)) {
        const std::wstring icon = DefaultValue(iconKey);
        if (icon.empty())
            ReportKey(ExtensionCount, Root, iconKey, WritableTest | ExclusionTest);
        else if (NamesMissingFile(ExtractCommandFile(Env, icon)))
            ReportKey(RegProgramCount, Root, iconKey, ExclusionTest);
    }

    if (name.front() == L'.') {
        const std::wstring className = DefaultValue(key);
        if (!className.empty() && !RegUnit::RegKeyExists(Root, className)) {
            // A persistent handler lets the system read files of the extension without a class.
            const std::wstring handler = DefaultValue(key + L"\\PersistentHandler");
            if (!handler.empty() && RegUnit::RegKeyExists(Root, L"CLSID\\" + handler)) return;
            if (!ReportKey(ExtensionCount, Root, key, WritableTest | ExclusionTest)) return;
        }
    }

    const std::wstring classRefKey = key + L"\\CLSID";
    const std::wstring classRef = DefaultValue(classRefKey);
    if (!classRef.empty() && !ClassesKeyExists(L"CLSID\\" + classRef))
        ReportKey(ExtensionCount, Root, classRefKey, WritableTest | ExclusionTest);

    for (const wchar_t* verb : {L"\\shell\\open\\command", L"\\shell\\edit\\command"}) {
        const std::wstring commandKey = key + verb;
        const std::wstring command = base::UpperAscii(DefaultValue(commandKey));
        if (command.empty() || !IsTestableCommand(command)) continue;
        const std::wstring file = ExtractCommandFile(Env, command);
        if (!file.empty() && NamesMissingFile(file)) ReportKey(RegProgramCount, Root, commandKey, ExclusionTest);
    }
}

// A server subkey (InprocServer32, LocalServer32) is dead when it names no file or a missing one.
void TestServer(const std::wstring& serverKey) {
    if (!RegUnit::RegKeyExists(Root, serverKey)) return;
    const std::wstring server = DefaultValue(serverKey);
    if (server.empty() || !FileFound(ExtractCommandFile(Env, server)))
        ReportKey(RegProgramCount, Root, serverKey, WritableTest | ExclusionTest);
}

void TestClassIdentifier(const std::wstring& name) {
    const std::wstring key = L"\\CLSID\\" + name;

    // The registry matches value names in any letter case: the item says AppId, the script AppID.
    const std::wstring appId = RegUnit::RegReadString(Root, key, L"AppId");
    if (!appId.empty() && !ClassesKeyExists(L"AppID\\" + appId))
        ReportValue(RegProgramCount, Root, key, L"AppId", WritableTest | ExclusionTest, L"AppID");

    const std::wstring typeLibKey = key + L"\\TypeLib";
    const std::wstring typeLib = DefaultValue(typeLibKey);
    if (!typeLib.empty() && !ClassesKeyExists(L"TypeLib\\" + typeLib))
        ReportKey(ComCount, Root, typeLibKey, WritableTest | ExclusionTest);

    TestServer(key + L"\\InprocServer32");
    TestServer(key + L"\\LocalServer32");

    // Only a bitmap subkey that names nothing is dead; the file it names is not looked for.
    const std::wstring bitmapKey = key + L"\\ToolboxBitmap32";
    if (RegUnit::RegKeyExists(Root, bitmapKey) && DefaultValue(bitmapKey).empty())
        ReportKey(RegProgramCount, Root, bitmapKey, WritableTest | ExclusionTest);
}

}  // namespace

void ScanClassesRoot() {
    base::StringList names;
    RegUnit::RegGetKeyNames(Root, L"\\", names);
    ForEachName(names, TestClassesRootKey, 2);
}

void ScanClsid() {
    base::StringList names;
    RegUnit::RegGetKeyNames(Root, L"\\CLSID", names);
    ForEachName(names, TestClassIdentifier);
}

}  // namespace Unit2a
