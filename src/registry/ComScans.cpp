/*
 * Scans three branches of HKEY_CLASSES_ROOT for registrations that point at nothing. Each scan
 * opens its branch once, lists its subkey names and hands each to ForEachName, whose callback
 * opens that subkey from the already open branch. Each dead reference goes to ReportKey, which
 * adds to the counter of state passed with it. The lookup branches (ClassesBranch) are built once
 * per scan, before the walk.
 */
#include "registry/ComScans.h"

#include <optional>

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/ScanReport.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"

namespace Unit2a {

void ScanInterfaces(CleanerState& state) {
    // Table of the interface subkeys to check and which branch each must be registered in.
    static const struct {
        const wchar_t* Subkey;
        bool TypeLibrary;  // names a type library, else a class
    } references[] = {
        {L"TypeLib", true},
        {L"ProxyStubClsid", false},
        {L"ProxyStubClsid32", false},
    };
    const RegUnit::KeyReader interfaces(HKEY_CLASSES_ROOT, L"\\Interface");
    const ClassesBranch typeLibs(state, L"TypeLib"), classIds(state, L"CLSID");
    base::StringList names;
    interfaces.GetKeyNames(names);
    ForEachName(state, names, [&](const std::wstring& name) {
        // The interface is opened once for its three tests.
        const RegUnit::KeyReader key(interfaces, name);
        for (const auto& reference : references) {
            const std::wstring identifier = key.ReadString(reference.Subkey, L"");
            // A reference with no default value is skipped, and the ternary picks TypeLib or CLSID
            // as the branch to look it up in.
            if (identifier.empty() || (reference.TypeLibrary ? typeLibs : classIds).Holds(identifier)) continue;
            ReportKey(state, state.ComCount, key, reference.Subkey, WritableTest | ExclusionTest);
        }
    });
}

void ScanTypeLibs(CleanerState& state) {
    const RegUnit::KeyReader libraries(HKEY_CLASSES_ROOT, L"\\Typelib");
    base::StringList names;
    // Declared outside the callback, so one list serves every library in turn.
    base::StringList versions;
    libraries.GetKeyNames(names);
    ForEachName(state, names, [&](const std::wstring& name) {
        const RegUnit::KeyReader library(libraries, name);
        // A library with no version subkey has nothing to judge.
        if (library.GetKeyNames(versions) == 0) return;
        // Only the first version the registry lists is judged.
        for (const wchar_t* platform : {L"\\0\\win32", L"\\0\\win64"}) {
            // For a first version "1.0", the keys read are "1.0\0\win32" and "1.0\0\win64".
            const std::wstring key = versions[0] + platform;
            const std::optional<std::wstring> path = library.ReadStringIfKeyExists(key, L"");
            // An absent key or empty path is skipped; the raw path is tried in both views before
            // the file extracted from it as a command.
            if (!path || path->empty() || FileInEitherView(state, *path)) continue;
            if (FileFound(state, ExtractCommandFile(state.Env, *path))) continue;
            ReportKey(state, state.ComCount, library, key, WritableTest | ExclusionTest);
        }
    });
}

void ScanApplications(CleanerState& state) {
    const RegUnit::KeyReader applications(HKEY_CLASSES_ROOT, L"\\Applications");
    base::StringList names;
    applications.GetKeyNames(names);
    ForEachName(state, names, [&state, &applications](const std::wstring& name) {
        const RegUnit::KeyReader application(applications, name);
        for (const wchar_t* command : {L"shell\\open\\command", L"shell\\edit\\command"}) {
            // Only an existing command key is tested; an empty value still goes on to extraction.
            const std::optional<std::wstring> value = application.ReadStringIfKeyExists(command, L"");
            if (!value) continue;
            const std::wstring path = ExtractCommandFile(state.Env, *value);
            // The system's own library starter, as Windows writes it, is trusted without a look.
            if (base::Contains(path, L"RUNDLL32")) continue;
            // A command that starts whatever file the shell hands it names no file of its own.
            if (IsPlaceholder(path) || FileFound(state, path)) continue;
            ReportKey(state, state.ProgramPathCount, application, command, WritableTest | ExclusionTest);
        }
    });
}

}  // namespace Unit2a
