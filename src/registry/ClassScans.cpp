#include "registry/ClassScans.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/ProgramScans.h"
#include "registry/ScanReport.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"

namespace Unit2a {

namespace {

const HKEY Root = HKEY_CLASSES_ROOT;

// Commands that start a system host (rundll32, explorer) name no program of their own, and a
// command naming neither a program nor a library has no file to test.
bool IsTestableCommand(const std::wstring& upperCommand) {
    if (base::Contains(upperCommand, L"RUNDLL32") || base::Contains(upperCommand, L"EXPLOR")) return false;
    return base::Contains(upperCommand, L"EXE") || base::Contains(upperCommand, L"DLL");
}

// An icon of "%1" is the file itself, and a command may start whatever file the shell hands it:
// only a path that names a file can be missing.
bool NamesMissingFile(CleanerState& state, const std::wstring& path) {
    return !IsPlaceholder(path) && !FileFound(state, path);
}

// Runs the tests of one top key in their order; returns early where a test ends the work on it.
// The key is opened once for all its tests, the CLSID branch once for the routine.
void TestClassesRootKey(CleanerState& state, const RegUnit::KeyReader& classesRoot, const std::wstring& name,
                        const ClassesBranch& classIds, KeyLookups& classNames) {
    const RegUnit::KeyReader key(classesRoot, name);

    state.TotalCount = 0;
    CountRegValues(state, key);
    if (!state.Busy) return;
    if (state.TotalCount == 0 &&
        !ReportKey(state, state.ExtensionCount, key, std::wstring(), WritableTest | ExclusionTest))
        return;

    if (!base::Contains(name, L".")) return;

    const std::wstring iconKey = L"DefaultIcon";
    if (const std::optional<std::wstring> icon = key.ReadStringIfKeyExists(iconKey, std::wstring())) {
        if (icon->empty())
            ReportKey(state, state.ExtensionCount, key, iconKey, WritableTest | ExclusionTest);
        else if (NamesMissingFile(state, ExtractCommandFile(state.Env, *icon)))
            ReportKey(state, state.RegProgramCount, key, iconKey, ExclusionTest);
    }

    if (name.front() == L'.') {
        const std::wstring className = key.ReadString(std::wstring(), std::wstring());
        if (!className.empty() &&
            !classNames.Answer(className, [&className] { return RegUnit::RegKeyExists(Root, className); })) {
            // A persistent handler lets the system read files of the extension without a class.
            const std::wstring handler = key.ReadString(L"PersistentHandler", std::wstring());
            if (!handler.empty() && classIds.Holds(handler)) return;
            if (!ReportKey(state, state.ExtensionCount, key, std::wstring(), WritableTest | ExclusionTest)) return;
        }
    }

    const std::wstring classRefKey = L"CLSID";
    const std::wstring classRef = key.ReadString(classRefKey, std::wstring());
    if (!classRef.empty() && !classIds.Holds(classRef))
        ReportKey(state, state.ExtensionCount, key, classRefKey, WritableTest | ExclusionTest);

    for (const wchar_t* verb : {L"shell\\open\\command", L"shell\\edit\\command"}) {
        const std::wstring command = base::UpperAscii(key.ReadString(verb, std::wstring()));
        if (command.empty() || !IsTestableCommand(command)) continue;
        const std::wstring file = ExtractCommandFile(state.Env, command);
        if (!file.empty() && NamesMissingFile(state, file))
            ReportKey(state, state.RegProgramCount, key, verb, ExclusionTest);
    }
}

// A server subkey (InprocServer32, LocalServer32), read as server, is dead when it names no file or
// a missing one.
void TestServer(CleanerState& state, const RegUnit::KeyReader& classKey, const wchar_t* serverKey,
                const std::optional<std::wstring>& server) {
    if (!server) return;
    if (server->empty() || !FileFound(state, ExtractCommandFile(state.Env, *server)))
        ReportKey(state, state.RegProgramCount, classKey, serverKey, WritableTest | ExclusionTest);
}

// The class is opened once for its five tests; its subkeys are opened from it.
void TestClassIdentifier(CleanerState& state, const RegUnit::KeyReader& classes, const std::wstring& name,
                         const ClassesBranch& appIds, const ClassesBranch& typeLibs) {
    const RegUnit::KeyReader key(classes, name);
    // Most classes hold their in-process server alone: read first, it tells with the class's count
    // of subkeys that there is no other, so the tests of the others ask the registry nothing.
    const wchar_t* const inprocServerKey = L"InprocServer32";
    const std::optional<std::wstring> inprocServer = key.ReadStringIfKeyExists(inprocServerKey, std::wstring());

    // The registry matches value names in any letter case: the item says AppId, the script AppID.
    const std::wstring appId = key.ReadString(std::wstring(), L"AppId");
    if (!appId.empty() && !appIds.Holds(appId))
        ReportValue(state, state.RegProgramCount, key, L"AppId", WritableTest | ExclusionTest, L"AppID");

    const std::wstring typeLibKey = L"TypeLib";
    const std::wstring typeLib = key.ReadString(typeLibKey, std::wstring());
    if (!typeLib.empty() && !typeLibs.Holds(typeLib))
        ReportKey(state, state.ComCount, key, typeLibKey, WritableTest | ExclusionTest);

    TestServer(state, key, inprocServerKey, inprocServer);
    const wchar_t* const localServerKey = L"LocalServer32";
    TestServer(state, key, localServerKey, key.ReadStringIfKeyExists(localServerKey, std::wstring()));

    // Only a bitmap subkey that names nothing is dead; the file it names is not looked for.
    const std::wstring bitmapKey = L"ToolboxBitmap32";
    const std::optional<std::wstring> bitmap = key.ReadStringIfKeyExists(bitmapKey, std::wstring());
    if (bitmap && bitmap->empty())
        ReportKey(state, state.RegProgramCount, key, bitmapKey, WritableTest | ExclusionTest);
}

}  // namespace

void ScanClassesRoot(CleanerState& state) {
    const ClassesBranch classIds(state, L"CLSID");
    KeyLookups classNames(state);
    // The top keys are opened from the root held open: each open from the root's own name costs
    // the system more than one from a key.
    const RegUnit::KeyReader classesRoot(Root, std::wstring());
    base::StringList names;
    classesRoot.GetKeyNames(names);
    ForEachName(
        state, names,
        [&](const std::wstring& name) { TestClassesRootKey(state, classesRoot, name, classIds, classNames); }, 2);
}

void ScanClsid(CleanerState& state) {
    const RegUnit::KeyReader classes(Root, L"\\CLSID");
    const ClassesBranch appIds(state, L"AppID"), typeLibs(state, L"TypeLib");
    base::StringList names;
    classes.GetKeyNames(names);
    ForEachName(state, names,
                [&](const std::wstring& name) { TestClassIdentifier(state, classes, name, appIds, typeLibs); });
}

}  // namespace Unit2a
