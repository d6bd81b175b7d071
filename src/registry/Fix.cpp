#include "registry/Fix.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>

#include "base/Handle.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "shared/PathTests.h"
#include "shared/RegUnit.h"
#include "shared/Unit0.h"

namespace Unit2a {

namespace {

// The pause before and after the import, so that the editor has settled before the fix file goes
// and the entries are tested again.
constexpr DWORD SettleMs = 800;
constexpr DWORD EditorWaitMs = 10000;
// ERROR_ELEVATION_REQUIRED: the system asks for higher rights than the program has.
constexpr DWORD ElevationRequired = 740;

const wchar_t* const SoundEventsKey = L"\\AppEvents\\Schemes\\Apps\\.Default\\";

HKEY RootKeyFromName(const std::wstring& rootName) {
    if (rootName == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (rootName == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    return HKEY_CURRENT_USER;
}

// A key item of the sound scan: the fix clears the key's default value and keeps the key.
bool IsSoundEntry(const ParsedItem& item) {
    if (item.Tag != L"[HKCU]" || item.IsValue) return false;
    const std::wstring prefix = SoundEventsKey;
    if (item.KeyPath.size() <= prefix.size() || !base::SameText(item.KeyPath.substr(0, prefix.size()), prefix))
        return false;
    const std::wstring rest = item.KeyPath.substr(prefix.size());
    size_t slash = rest.find(L'\\');
    if (slash == 0 || slash == std::wstring::npos) return false;
    const std::wstring entry = rest.substr(slash);
    return base::SameText(entry, L"\\.Current") || base::SameText(entry, L"\\.Default");
}

bool StillPresent(const ParsedItem& item) {
    if (item.IsValue) return RegUnit::ValuePresent(item.Root, item.KeyPath, item.ValueName);
    if (IsSoundEntry(item)) return !RegUnit::RegReadString(item.Root, item.KeyPath, L"").empty();
    return RegUnit::RegKeyExists(item.Root, item.KeyPath);
}

SYSTEMTIME LocalNow() {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return now;
}

}  // namespace

std::wstring UndoFileName(const SYSTEMTIME& time, int copy) {
    using base::IntToStr;
    return UndoFilePrefix + IntToStr(time.wDay) + L"_" + IntToStr(time.wMonth) + L"_" + IntToStr(time.wYear) + L"_" +
           IntToStr(time.wHour) + L"_" + IntToStr(time.wMinute) + L"_" + IntToStr(time.wSecond) +
           (copy > 1 ? L" (" + IntToStr(copy) + L")" : std::wstring()) + L".reg";
}

void MakeSureOfDataDir(CleanerState& state) {
    if (DirectoryExists(state.DataDir)) return;
    std::wstring folder = state.DataDir;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (!folder.empty()) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (!DirectoryExists(state.DataDir)) state.DataDir = Unit0::ProgramDir + L"\\";
}

std::wstring QuoteArgument(const std::wstring& text) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : text) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes read literally except right before a double quote, where they escape.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

EditorProcessStart CreateEditorProcess = [](const wchar_t* application, wchar_t* commandLine, DWORD flags,
                                             STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    return ::CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &startup, &info);
};

EditorRun StartRegistryEditor(const std::wstring& winDir, bool isWow64, const std::wstring& params) {
    std::wstring commandLine = params;
    if (!commandLine.empty() && commandLine.front() != L' ') commandLine.insert(commandLine.begin(), L' ');
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    const std::wstring application = winDir + L"regedit.exe";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    EditorRun run;
    {
        RedirectionOff redirectionOff(isWow64);
        run.Started = CreateEditorProcess(application.c_str(), buffer.data(), DETACHED_PROCESS | HIGH_PRIORITY_CLASS,
                                          startup, info) != FALSE;
        // Taken before anything else can change the thread's last error.
        if (!run.Started) run.StartError = ::GetLastError();
    }
    if (!run.Started) return run;
    base::UniqueKernel process(info.hProcess);
    base::UniqueKernel thread(info.hThread);
    run.Finished = ::WaitForSingleObject(process.Get(), EditorWaitMs) == WAIT_OBJECT_0;
    return run;
}

EditorRun RunRegedit(const CleanerState& state, const std::wstring& params) {
    return StartRegistryEditor(state.Env.WinDir, state.Env.IsWow64, params);
}

std::wstring EditorStartFailure(DWORD error) {
    // The system's editor asks for the highest rights: under UAC an administrator's program that
    // is not elevated cannot start it.
    if (error == ElevationRequired) return L"the registry editor needs administrator rights";
    return L"the registry editor did not start (error " + base::IntToStr(error) + L")";
}

std::wstring FixFailureText(const FixStatus& status) {
    const std::wstring code = L" (error " + base::IntToStr(status.Error) + L")";
    switch (status.Fault) {
        case FixFault::Stopped: return FixCancelledText;
        case FixFault::EditorNotStarted: return L"Fix failed: " + EditorStartFailure(status.Error) + L".";
        case FixFault::UndoFileNotSaved: return L"Fix failed: the undo file could not be saved" + code + L".";
        case FixFault::FixFileNotSaved: return L"Fix failed: the fix file could not be saved" + code + L".";
        // An entry that cannot be backed up is left out; it never stops the whole fix.
        case FixFault::None:
        case FixFault::EntryNotRead:
        case FixFault::NameNotWritable:
        case FixFault::LinkBelow: break;
    }
    return std::wstring();
}

namespace {

// Whether any found entry was left out of the fix.
bool AnyLeftOut(const std::vector<FixFault>& leftOut) {
    return std::any_of(leftOut.begin(), leftOut.end(), [](FixFault f) { return f != FixFault::None; });
}

}  // namespace

std::wstring FixResultText(int totalCount, int survivors, int unchecked, const std::vector<FixFault>& leftOut) {
    if (survivors == 0 && unchecked == 0 && !AnyLeftOut(leftOut)) return AllFixedText;
    std::wstring text = L"Summary: " + base::IntToStr(totalCount - survivors - unchecked) + L" items fixed";
    if (unchecked > 0) text += L", " + base::IntToStr(unchecked) + L" not checked (stopped)";
    // The entries left out, with the kinds of reason among them.
    const struct {
        FixFault reason;
        const wchar_t* words;
    } reasons[] = {
        {FixFault::LinkBelow, L"registry link"},
        {FixFault::EntryNotRead, L"unreadable"},
        {FixFault::NameNotWritable, L"name an undo file cannot hold"},
    };
    int leftOutCount = 0;
    std::wstring kinds;
    for (const auto& r : reasons) {
        const auto count = std::count(leftOut.begin(), leftOut.end(), r.reason);
        leftOutCount += static_cast<int>(count);
        if (count > 0) kinds += (kinds.empty() ? L"" : L", ") + std::wstring(r.words);
    }
    if (leftOutCount > 0) text += L", " + base::IntToStr(leftOutCount) + L" left out (" + kinds + L")";
    return text;
}

namespace {

// Whether a status means that the key or value is not there (so there is nothing to back up).
bool IsAbsent(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// Where the merged view of the classes root keeps its keys: the user's classes first, as the
// view itself looks them up, then the machine's.
struct ClassesHive {
    const wchar_t* RootName;
    const wchar_t* Path;
};
constexpr ClassesHive ClassesHives[] = {
    {L"HKEY_CURRENT_USER", L"\\Software\\Classes"},
    {L"HKEY_LOCAL_MACHINE", L"\\Software\\Classes"},
};

// The backup of one value in one root; with keyLineWithoutValue a key that lacks the value still
// gets its (empty) block.
FixStatus BackupValueIn(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key,
                        const std::wstring& name, bool keyLineWithoutValue) {
    const HKEY rootKey = RootKeyFromName(root);
    std::wstring path = key;
    if (path.size() > 1 && path.back() == L'\\') path.pop_back();
    path = spelling.KeyPath(rootKey, path);
    base::UniqueKey h;
    const LONG opened = ::RegOpenKeyExW(rootKey, RegUnit::NormalizeKeyPath(path).c_str(), 0,
                                        KEY_QUERY_VALUE | KEY_WOW64_64KEY, h.Receive());
    // A key that is gone needs no backup: the fix cannot remove the value.
    if (IsAbsent(opened)) return {};
    if (opened != ERROR_SUCCESS) return {FixFault::EntryNotRead, static_cast<DWORD>(opened)};
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    const bool read = RegUnit::QueryValue(h.Get(), name, type, data);
    if (!read) {
        // A value that exists and cannot be read would be removed with no way back.
        const LONG asked = ::RegQueryValueExW(h.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (asked == ERROR_SUCCESS || !IsAbsent(asked))
            return {FixFault::EntryNotRead, static_cast<DWORD>(asked == ERROR_SUCCESS ? ERROR_READ_FAULT : asked)};
        if (!keyLineWithoutValue) return {};
    }
    state.UndoList.Add(KeyLine(root, path));
    if (read)
        for (const std::wstring& line : ScriptValueLines(spelling.ValueName(rootKey, path, h.Get(), name), type, data))
            state.UndoList.Add(line);
    state.UndoList.Add(L"");
    return {};
}

// Runs the backup of an entry in each root that holds it: the root itself, or for the classes
// root each hive of its merged view, under that hive's name.
template <class Backup>
FixStatus InEachHive(const std::wstring& root, const std::wstring& key, Backup backup) {
    if (RootKeyFromName(root) != HKEY_CLASSES_ROOT) return backup(root, key, false);
    // Never the whole of the user's or the machine's classes.
    if (RegUnit::NormalizeKeyPath(key).empty()) return {};
    const std::wstring relative = key.empty() || key.front() == L'\\' ? key : L"\\" + key;
    for (const ClassesHive& hive : ClassesHives) {
        const FixStatus status = backup(hive.RootName, hive.Path + relative, true);
        if (status.Fault != FixFault::None) return status;
    }
    return {};
}

}  // namespace

FixStatus BackupValue(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key,
                      const std::wstring& name) {
    return InEachHive(root, key, [&](const std::wstring& hiveRoot, const std::wstring& hiveKey, bool ofClassesRoot) {
        // A hive of the classes root that lacks the value holds nothing of the entry.
        return BackupValueIn(state, spelling, hiveRoot, hiveKey, name, !ofClassesRoot);
    });
}

namespace {

// What the walk of a found key needs of each key: its values and the names of its subkeys.
constexpr REGSAM BackupAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY;
// Each key of the walk is opened as itself: a registry link is opened as the link, not followed to
// the key it points to.
constexpr DWORD OpenAsItself = REG_OPTION_OPEN_LINK;

// A registry link holds its target in this value, of the link type.
bool IsLinkValue(const RegUnit::ValueEntry& value) {
    return value.Type == REG_LINK && base::SameText(value.Name, L"SymbolicLinkValue");
}

// Whether the registry editor reads the name back from a script line as it is.
bool FitsScriptLine(const std::wstring& name) {
    return name.find_first_of(std::wstring(L"\r\n\0", 3)) == std::wstring::npos;
}

// One key of a walk: the key held open, its path, and its subkeys still to walk.
struct WalkedKey {
    base::UniqueKey Key;
    std::wstring Path;
    std::vector<std::wstring> SubKeys;
    size_t Next = 0;
};

// Appends the block of an open key (its key line, its values, an empty line) and reads the names
// of its subkeys.
FixStatus BackupOneKey(CleanerState& state, const std::wstring& root, WalkedKey& walked) {
    std::vector<RegUnit::ValueEntry> values;
    LONG rc = RegUnit::ReadAllValues(walked.Key.Get(), values);
    if (std::any_of(values.begin(), values.end(), IsLinkValue)) return {FixFault::LinkBelow, 0};
    if (rc == ERROR_SUCCESS) rc = RegUnit::ReadSubKeyNames(walked.Key.Get(), walked.SubKeys);
    if (rc != ERROR_SUCCESS) return {FixFault::EntryNotRead, static_cast<DWORD>(rc)};
    for (const auto& name : walked.SubKeys)
        if (!FitsScriptLine(name)) return {FixFault::NameNotWritable, 0};
    state.UndoList.Add(KeyLine(root, walked.Path));
    for (const auto& value : values) {
        if (!FitsScriptLine(value.Name)) return {FixFault::NameNotWritable, 0};
        for (const std::wstring& line : ScriptValueLines(value.Name, value.Type, value.Data)) state.UndoList.Add(line);
    }
    state.UndoList.Add(L"");
    return {};
}

FixStatus BackupKeyIn(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key) {
    const std::wstring relative = RegUnit::NormalizeKeyPath(key);
    if (relative.empty()) return {};
    const HKEY rootKey = RootKeyFromName(root);
    WalkedKey top;
    top.Path = spelling.KeyPath(rootKey, L"\\" + relative);
    const LONG rc =
        ::RegOpenKeyExW(rootKey, top.Path.substr(1).c_str(), OpenAsItself, BackupAccess, top.Key.Receive());
    // A key that is gone needs no backup: the fix cannot remove it.
    if (IsAbsent(rc)) return {};
    if (rc != ERROR_SUCCESS) return {FixFault::EntryNotRead, static_cast<DWORD>(rc)};

    // Depth first, each key before its subkeys, as the registry editor writes a key; the keys on
    // the way down are held open, so a deep tree costs no deep recursion.
    std::vector<WalkedKey> walk;
    walk.push_back(std::move(top));
    FixStatus status = BackupOneKey(state, root, walk.back());
    while (status.Fault == FixFault::None && !walk.empty()) {
        WalkedKey& parent = walk.back();
        if (parent.Next == parent.SubKeys.size()) {
            walk.pop_back();
            continue;
        }
        const std::wstring& name = parent.SubKeys[parent.Next++];
        WalkedKey child;
        child.Path = parent.Path + L"\\" + name;
        const LONG opened =
            ::RegOpenKeyExW(parent.Key.Get(), name.c_str(), OpenAsItself, BackupAccess, child.Key.Receive());
        if (opened != ERROR_SUCCESS) return {FixFault::EntryNotRead, static_cast<DWORD>(opened)};
        walk.push_back(std::move(child));
        status = BackupOneKey(state, root, walk.back());
    }
    return status;
}

}  // namespace

FixStatus BackupKey(CleanerState& state, NameSpelling& spelling, const std::wstring& root, const std::wstring& key) {
    return InEachHive(root, key, [&](const std::wstring& hiveRoot, const std::wstring& hiveKey, bool) {
        return BackupKeyIn(state, spelling, hiveRoot, hiveKey);
    });
}

namespace {

// More copies of one second's name than any fix will meet: the clock set back again and again.
constexpr int MostUndoFileCopies = 1000;

// Saves UndoList under the undo file name of the time, or of its first free copy; never over an
// existing file. The path saved, or "" with the fault.
FixStatus SaveUndoFile(CleanerState& state, const SYSTEMTIME& time, std::wstring& saved) {
    DWORD error = ERROR_FILE_EXISTS;
    for (int copy = 1; copy <= MostUndoFileCopies; ++copy) {
        const std::wstring path = state.DataDir + UndoFileName(time, copy);
        if (SaveScript(state.UndoList, path, base::StringList::Creation::NewOnly)) {
            saved = path;
            return {};
        }
        error = ::GetLastError();
        // Only a name that something else holds is passed over; any other failure ends the save.
        if (::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    }
    return {FixFault::UndoFileNotSaved, error};
}

}  // namespace

FixStatus CreateUndoFile(CleanerState& state, UndoBackup& backup) {
    backup = UndoBackup();
    MakeSureOfDataDir(state);
    StartScript(state.UndoList);
    NameSpelling spelling;
    backup.LeftOut.assign(static_cast<size_t>(state.FoundList.Count()), FixFault::None);
    bool stopped = false;
    for (int i = 0; i < state.FoundList.Count(); ++i) {
        MessageLoopStep();
        if (!state.Busy) {
            stopped = true;
            break;
        }
        const ParsedItem item = ParseFoundItem(state.FoundList[i]);
        if (!item.Valid) continue;
        const int start = state.UndoList.Count();
        const FixStatus status = item.IsValue
                                     ? BackupValue(state, spelling, item.RootName, item.KeyPath, item.ValueName)
                                     : BackupKey(state, spelling, item.RootName, item.KeyPath);
        if (status.Fault != FixFault::None) {
            // Left out whole: no part of its backup stays, and the fix leaves it as it is.
            state.UndoList.Truncate(start);
            backup.LeftOut[static_cast<size_t>(i)] = status.Fault;
        }
    }
    FixStatus status;
    if (stopped)
        status.Fault = FixFault::Stopped;
    else if (state.UndoList.Count() > 2)
        status = SaveUndoFile(state, LocalNow(), backup.File);
    state.UndoList.Clear();
    return status;
}

base::StringList FixScriptWithout(const CleanerState& state, const std::vector<FixFault>& leftOut) {
    if (!AnyLeftOut(leftOut)) return state.FixList;
    base::StringList script;
    StartScript(script);
    // The lines after the header, cut at each empty line.
    const int first = !state.FixList.Empty() && state.FixList[0] == ScriptHeader ? 2 : 0;
    std::vector<std::vector<std::wstring>> blocks(1);
    for (int i = first; i < state.FixList.Count(); ++i) {
        if (state.FixList[i].empty())
            blocks.emplace_back();
        else
            blocks.back().push_back(state.FixList[i]);
    }
    if (blocks.back().empty()) blocks.pop_back();  // what follows the last block's empty line
    if (blocks.size() != leftOut.size()) return script;
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (leftOut[i] != FixFault::None) continue;
        for (const std::wstring& line : blocks[i]) script.Add(line);
        script.Add(L"");
    }
    return script;
}

int UpdateExclusions(CleanerState& state, const std::vector<FixFault>& leftOut) {
    state.ExclusionList.Clear();
    int unchecked = 0;
    for (int i = 0; i < state.FoundList.Count(); ++i) {
        const std::wstring& line = state.FoundList[i];
        MessageLoopStep();
        if (line.empty()) continue;
        if (static_cast<size_t>(i) < leftOut.size() && leftOut[static_cast<size_t>(i)] != FixFault::None) {
            state.ExclusionList.Add(line);
            continue;
        }
        if (!state.Busy) {
            ++unchecked;
            continue;
        }
        const ParsedItem item = ParseFoundItem(line);
        if (item.Valid && StillPresent(item)) state.ExclusionList.Add(line);
    }
    if (state.ExclusionList.Empty()) return unchecked;
    MakeSureOfDataDir(state);
    const std::wstring path = state.DataDir + ExclusionsFileName;
    ::DeleteFileW(path.c_str());
    // Like the scripts, in UTF-16 with a byte-order mark, so that every name is kept.
    state.ExclusionList.SaveToFile(path, base::StringList::Encoding::Utf16);
    return unchecked;
}

namespace {

// Saves the fix script and imports it with the registry editor; the fix file goes afterwards.
FixStatus ImportFixScript(CleanerState& state, const base::StringList& script) {
    const std::wstring fixFile = state.DataDir + FixFileName;
    // Only the script saved now is ever imported, never a file left from before.
    if (!SaveScript(script, fixFile)) {
        const FixStatus status{FixFault::FixFileNotSaved, ::GetLastError()};
        ::DeleteFileW(fixFile.c_str());
        return status;
    }
    ::Sleep(SettleMs);
    const EditorRun run = RunRegedit(state, L"/s " + QuoteArgument(fixFile));
    if (run.Started) ::Sleep(SettleMs);
    ::DeleteFileW(fixFile.c_str());
    if (!run.Started) return {FixFault::EditorNotStarted, run.StartError};
    return {};
}

}  // namespace

std::wstring FixFoundItems(CleanerState& state) {
    UndoBackup backup;
    FixStatus status = CreateUndoFile(state, backup);
    // When every found entry is left out there is nothing to import.
    const bool anyToRemove =
        std::find(backup.LeftOut.begin(), backup.LeftOut.end(), FixFault::None) != backup.LeftOut.end();
    if (status.Fault == FixFault::None && anyToRemove)
        status = ImportFixScript(state, FixScriptWithout(state, backup.LeftOut));
    if (status.Fault != FixFault::None) {
        // Nothing was removed: nothing counts as fixed, the exclusions stay as they were, and the
        // undo file of a fix that never ran would only mislead (it is this fix's own new file).
        if (!backup.File.empty()) ::DeleteFileW(backup.File.c_str());
        state.Busy = false;
        return FixFailureText(status);
    }
    // The entries left out are still there: they survive, and go into the exclusions with the rest.
    const int unchecked = UpdateExclusions(state, backup.LeftOut);
    state.Busy = false;
    return FixResultText(state.TotalCount, state.ExclusionList.Count(), unchecked, backup.LeftOut);
}

}  // namespace Unit2a
