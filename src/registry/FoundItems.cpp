#include "registry/FoundItems.h"

#include "ui/Application.h"

namespace Unit2a {

bool Busy = false;
bool ScanDone = false;
base::StringList FoundList;
base::StringList FixList;
base::StringList ExclusionList;
SearchEnvironment Env;

int ProgramPathCount = 0;
int SharedDllCount = 0;
int ExtensionCount = 0;
int RegProgramCount = 0;
int ComCount = 0;
int StartupCount = 0;
int UninstallCount = 0;
int InstallerFolderCount = 0;
int HelpSoundCount = 0;
int FontSoundCount = 0;
int TotalCount = 0;

void ZeroCounters() {
    ProgramPathCount = SharedDllCount = ExtensionCount = RegProgramCount = ComCount = 0;
    StartupCount = UninstallCount = InstallerFolderCount = HelpSoundCount = FontSoundCount = 0;
}

void StartFixScript() { StartScript(FixList); }

int SumOfCounters() {
    return ProgramPathCount + SharedDllCount + ExtensionCount + RegProgramCount + ComCount + StartupCount +
           UninstallCount + InstallerFolderCount + HelpSoundCount + FontSoundCount;
}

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
    parsed.Tag = item.substr(0, 6);
    if (parsed.Tag == L"[HKLM]") parsed.Root = HKEY_LOCAL_MACHINE;
    else if (parsed.Tag == L"[HKCU]") parsed.Root = HKEY_CURRENT_USER;
    else if (parsed.Tag == L"[HKCR]") parsed.Root = HKEY_CLASSES_ROOT;
    else return parsed;
    parsed.Valid = true;
    parsed.RootName = RootName(parsed.Root);
    std::wstring rest = item.substr(6);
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
        return text.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos;
    };
    return keyPath.find(L'=') == std::wstring::npos && !breaksLine(keyPath) && !breaksLine(valueName);
}

bool IsExcluded(const std::wstring& item) { return ExclusionList.IndexOf(item) >= 0; }

void AppendFinding(int& counter, const std::wstring& item, const std::vector<std::wstring>& block) {
    ++counter;
    FoundList.Add(item);
    for (const auto& line : block) FixList.Add(line);
    FixList.Add(L"");
}

void MessageLoopStep() { ui::App().ProcessMessages(); }

}  // namespace Unit2a
