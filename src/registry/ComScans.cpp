#include "registry/ComScans.h"

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "registry/ScanReport.h"
#include "shell/RegUnit.h"

namespace Unit2a {

using RegUnit::RegGetKeyNames;
using RegUnit::RegKeyExists;
using RegUnit::RegReadString;

void ScanInterfaces() {
    static const struct {
        const wchar_t* Subkey;
        const wchar_t* Branch;
    } references[] = {
        {L"\\TypeLib", L"TypeLib\\"},
        {L"\\ProxyStubClsid", L"CLSID\\"},
        {L"\\ProxyStubClsid32", L"CLSID\\"},
    };
    base::StringList names;
    RegGetKeyNames(HKEY_CLASSES_ROOT, L"\\Interface", names);
    ForEachName(names, [](const std::wstring& name) {
        for (const auto& reference : references) {
            const std::wstring key = L"\\Interface\\" + name + reference.Subkey;
            const std::wstring identifier = RegReadString(HKEY_CLASSES_ROOT, key, L"");
            if (identifier.empty() || ClassesKeyExists(reference.Branch + identifier)) continue;
            ReportKey(ComCount, HKEY_CLASSES_ROOT, key, WritableTest | ExclusionTest);
        }
    });
}

void ScanTypeLibs() {
    base::StringList libraries;
    base::StringList versions;
    RegGetKeyNames(HKEY_CLASSES_ROOT, L"\\Typelib", libraries);
    ForEachName(libraries, [&versions](const std::wstring& library) {
        if (RegGetKeyNames(HKEY_CLASSES_ROOT, L"\\Typelib\\" + library, versions) == 0) return;
        // Only the first version the registry lists is judged.
        const std::wstring version = L"\\Typelib\\" + library + L"\\" + versions[0];
        for (const wchar_t* platform : {L"\\0\\win32", L"\\0\\win64"}) {
            const std::wstring key = version + platform;
            if (!RegKeyExists(HKEY_CLASSES_ROOT, key)) continue;
            const std::wstring path = RegReadString(HKEY_CLASSES_ROOT, key, L"");
            if (path.empty() || FileExistsUnredirected(Env, path)) continue;
            if (FileFound(ExtractCommandFile(Env, path))) continue;
            ReportKey(ComCount, HKEY_CLASSES_ROOT, key, WritableTest | ExclusionTest);
        }
    });
}

void ScanApplications() {
    base::StringList names;
    RegGetKeyNames(HKEY_CLASSES_ROOT, L"\\Applications", names);
    ForEachName(names, [](const std::wstring& name) {
        for (const wchar_t* command : {L"\\shell\\open\\command", L"\\shell\\edit\\command"}) {
            const std::wstring key = L"\\Applications\\" + name + command;
            if (!RegKeyExists(HKEY_CLASSES_ROOT, key)) continue;
            const std::wstring path = ExtractCommandFile(Env, RegReadString(HKEY_CLASSES_ROOT, key, L""));
            // The system's own library starter, as Windows writes it, is trusted without a look.
            if (base::Contains(path, L"RUNDLL32")) continue;
            // A command that starts whatever file the shell hands it names no file of its own.
            if (IsPlaceholder(path) || FileFound(path)) continue;
            ReportKey(ProgramPathCount, HKEY_CLASSES_ROOT, key, WritableTest | ExclusionTest);
        }
    });
}

}  // namespace Unit2a
