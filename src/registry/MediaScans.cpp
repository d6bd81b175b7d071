#include "registry/MediaScans.h"

#include <windows.h>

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

const std::wstring HtmlHelpKey = L"\\SOFTWARE\\Microsoft\\Windows\\HTML Help";
const std::wstring FontsKey = L"\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring SoundEventsKey = L"\\AppEvents\\Schemes\\Apps\\.Default";

// A drive path ("C:\...") or a network path ("\\server\...").
bool IsFullPath(const std::wstring& path) {
    return base::StartsWith(path, L"\\\\") || (path.size() >= 3 && path[1] == L':' && path[2] == L'\\');
}

// Windows plays a sound named by its bare file name from its "Media" folder.
bool SoundFileFound(CleanerState& state, const std::wstring& path) {
    if (FileFound(state, path)) return true;
    const bool bareName = !path.empty() && path.find_first_of(L"\\/:") == std::wstring::npos;
    return bareName && FileInEitherView(state, state.Env.WinDir + L"Media\\" + path);
}

}  // namespace

void ScanHtmlHelp(CleanerState& state) {
    base::StringList names;
    RegGetValueNames(HKEY_LOCAL_MACHINE, HtmlHelpKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        const std::wstring data = RegReadString(HKEY_LOCAL_MACHINE, HtmlHelpKey, name);
        if (data.empty()) return;
        // The data names the folder of the help file; the search folders are not consulted.
        const std::wstring folder = base::IncludeTrailingBackslash(ExtractCommandFile(state.Env, data));
        if (FileInEitherView(state, folder + name)) return;
        ReportValue(state, state.HelpSoundCount, HKEY_LOCAL_MACHINE, HtmlHelpKey, name, ExclusionTest);
    });
}

void ScanFonts(CleanerState& state) {
    base::StringList names;
    RegGetValueNames(HKEY_LOCAL_MACHINE, FontsKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        const std::wstring data = RegReadString(HKEY_LOCAL_MACHINE, FontsKey, name);
        if (data.empty()) return;
        // The data is a file name inside the fonts folder, or the full path of a font kept
        // elsewhere (as fonts installed for one program or one user are).
        if (FileInEitherView(state, IsFullPath(data) ? data : state.Env.WinDir + L"Fonts\\" + data)) return;
        ReportValue(state, state.FontSoundCount, HKEY_LOCAL_MACHINE, FontsKey, name, ExclusionTest);
    });
}

void ScanSounds(CleanerState& state) {
    base::StringList names;
    RegGetKeyNames(HKEY_CURRENT_USER, SoundEventsKey, names);
    ForEachName(state, names, [&state](const std::wstring& name) {
        const std::wstring event = SoundEventsKey + L"\\" + name;
        const struct {
            const wchar_t* Entry;
            std::wstring Sound;
            int& Counter;
        } entries[] = {
            {L"\\.Current", RegReadString(HKEY_CURRENT_USER, event + L"\\.Current", L""), state.HelpSoundCount},
            {L"\\.Default", RegReadString(HKEY_CURRENT_USER, event + L"\\.Default", L""), state.FontSoundCount},
        };
        for (const auto& entry : entries) {
            if (entry.Sound.empty()) continue;
            if (SoundFileFound(state, ExtractCommandFile(state.Env, entry.Sound))) continue;
            // The fix clears the sound and keeps the entry key.
            ReportDefaultValue(state, entry.Counter, HKEY_CURRENT_USER, event + entry.Entry, ExclusionTest);
        }
    });
}

}  // namespace Unit2a
