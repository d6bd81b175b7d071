/*
 * Builds and reads back the text of a found item: a six-character root tag, the key path and, for
 * a value, "=" and its name. AppendFinding keeps FoundList and FixList in step, one item per
 * block, each block ended by an empty line.
 */
#include "registry/FoundItems.h"

#include "ui/Application.h"

namespace Unit2a {

void ZeroCounters(CleanerState& state) {
    state.ProgramPathCount = state.SharedDllCount = state.ExtensionCount = state.RegProgramCount = state.ComCount = 0;
    state.StartupCount = state.UninstallCount = state.InstallerFolderCount = state.HelpSoundCount =
        state.FontSoundCount = 0;
}

void StartFixScript(CleanerState& state) { StartScript(state.FixList); }

int SumOfCounters(const CleanerState& state) {
    return state.ProgramPathCount + state.SharedDllCount + state.ExtensionCount + state.RegProgramCount +
           state.ComCount + state.StartupCount + state.UninstallCount + state.InstallerFolderCount +
           state.HelpSoundCount + state.FontSoundCount;
}

// Any root other than these two, including HKEY_CURRENT_USER, gets the "[HKCU]" tag.
std::wstring RootTag(HKEY root) {
    if (root == HKEY_LOCAL_MACHINE) return L"[HKLM]";
    if (root == HKEY_CLASSES_ROOT) return L"[HKCR]";
    return L"[HKCU]";
}

std::wstring KeyItem(HKEY root, const std::wstring& keyPath) { return RootTag(root) + keyPath; }

std::wstring ValueItem(HKEY root, const std::wstring& keyPath, const std::wstring& valueName) {
    return RootTag(root) + keyPath + L"=" + valueName;
}

ParsedItem ParseFoundItem(const std::wstring& item) {
    ParsedItem parsed;
    // Every tag is six characters long. A shorter or unknown prefix leaves Valid false and the
    // rest unparsed.
    parsed.Tag = item.substr(0, 6);
    if (parsed.Tag == L"[HKLM]") parsed.Root = HKEY_LOCAL_MACHINE;
    else if (parsed.Tag == L"[HKCU]") parsed.Root = HKEY_CURRENT_USER;
    else if (parsed.Tag == L"[HKCR]") parsed.Root = HKEY_CLASSES_ROOT;
    else return parsed;
    parsed.Valid = true;
    parsed.RootName = RootName(parsed.Root);
    std::wstring rest = item.substr(6);
    // Because the split is at the first "=", a value name may hold "=": "[HKCU]Software\X=a=b"
    // gives key "\Software\X" and value "a=b".
    size_t equals = rest.find(L'=');
    if (equals != std::wstring::npos) {
        parsed.IsValue = true;
        parsed.ValueName = rest.substr(equals + 1);
        rest.resize(equals);
    }
    if (!rest.empty() && rest.front() != L'\\') rest.insert(rest.begin(), L'\\');
    parsed.KeyPath = rest;
    return parsed;
}

bool IsReportable(const std::wstring& keyPath, const std::wstring& valueName) {
    auto breaksLine = [](const std::wstring& text) {
        // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
        return text.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos;
    };
    return keyPath.find(L'=') == std::wstring::npos && !breaksLine(keyPath) && !breaksLine(valueName);
}

bool IsExcluded(const CleanerState& state, const std::wstring& item) { return state.ExclusionList.IndexOf(item) >= 0; }

void AppendFinding(CleanerState& state, int& counter, const std::wstring& item,
                   const std::vector<std::wstring>& block) {
    ++counter;
    state.FoundList.Add(item);
    for (const auto& line : block) state.FixList.Add(line);
    // The empty line closes the block, so each found item has exactly one block in FixList.
    state.FixList.Add(L"");
}

void MessageLoopStep() { ui::App().ProcessMessages(); }

}  // namespace Unit2a
