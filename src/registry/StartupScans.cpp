#include "registry/StartupScans.h"

#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/ScanReport.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"

namespace Unit2a {

using RegUnit::RegGetKeyNames;
using RegUnit::RegGetValueNames;
using RegUnit::RegReadString;

namespace {

const std::wstring RunKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::wstring StartupRegKey = L"\\SOFTWARE\\Microsoft\\Shared Tools\\MSConfig\\startupreg";
const std::wstring InstallerFoldersKey = L"\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders";

// Whether the program a command starts exists: the path cut out of the command, or its bare name
// in the search folders.
bool CommandProgramFound(CleanerState& state, const std::wstring& command) {
    const std::wstring path = ExtractCommandFile(state.Env, command);
    return FileInEitherView(state, path) ||
           FileExistsInPath(state.Env, base::ExtractFileName(path), &state.Answers);
}

}  // namespace

void ScanRun(CleanerState& state, HKEY root) {
    // The Run key is opened once: every value is read through it.
    const RegUnit::KeyReader run(root, RunKey);
    base::StringList names;
    run.GetValueNames(names);
    ForEachName(state, names, [&state, root, &run](const std::wstring& name) {
        const std::wstring data = run.ReadString(std::wstring(), name);
        // A value that starts nothing is reported at every scan, listed in the exclusions or not.
        if (data.empty()) {
            ReportValue(state, state.StartupCount, root, RunKey, name, NoTests);
            return;
        }
        if (IsExcluded(state, ValueItem(root, RunKey, name))) return;
        if (CommandProgramFound(state, data)) return;
        ReportValue(state, state.StartupCount, root, RunKey, name, NoTests);
    });
}

void ScanStartupReg(CleanerState& state) {
    base::StringList names;
    RegGetKeyNames(HKEY_LOCAL_MACHINE, StartupRegKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        const std::wstring key = StartupRegKey + L"\\" + name;
        const std::wstring command = RegReadString(HKEY_LOCAL_MACHINE, key, L"command");
        // An empty command is reported at every scan, listed in the exclusions or not.
        if (command.empty()) {
            ReportKey(state, state.StartupCount, HKEY_LOCAL_MACHINE, key, NoTests);
            return;
        }
        // Judged as the Run scan judges a command: by the program cut out of it, so that quotes
        // and arguments do not make a working entry look dead.
        if (CommandProgramFound(state, command)) return;
        ReportKey(state, state.StartupCount, HKEY_LOCAL_MACHINE, key, ExclusionTest);
    });
}

void ScanUninstall(CleanerState& state, HKEY root, const std::wstring& key) {
    const RegUnit::KeyReader products(root, key);
    base::StringList names;
    products.GetKeyNames(names);
    ForEachName(state, names, [&state, &products](const std::wstring& name) {
        // Products of the Windows installer are named by their product code; they are never judged.
        if (name.find_first_of(L"{}") != std::wstring::npos) return;
        // The product key is opened once for its four values.
        const RegUnit::KeyReader product(products, name);
        if (product.ReadInteger(L"NoRemove") == 1) return;
        if (product.ReadInteger(L"SystemComponent") == 1) return;
        const std::wstring uninstall = product.ReadString(std::wstring(), L"UninstallString");
        const std::wstring quietUninstall = product.ReadString(std::wstring(), L"QuietUninstallString");
        if (!uninstall.empty() || !quietUninstall.empty()) return;
        ReportKey(state, state.UninstallCount, product, std::wstring(), WritableTest | ExclusionTest);
    });
}

void ScanInstallerFolders(CleanerState& state) {
    base::StringList names;
    RegGetValueNames(HKEY_LOCAL_MACHINE, InstallerFoldersKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        if (FolderInEitherView(state, name)) return;
        ReportValue(state, state.InstallerFolderCount, HKEY_LOCAL_MACHINE, InstallerFoldersKey, name, ExclusionTest);
    });
}

}  // namespace Unit2a
