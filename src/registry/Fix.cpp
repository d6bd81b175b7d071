#include "registry/Fix.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>

#include "base/Handle.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/PathTests.h"
#include "shell/RegUnit.h"
#include "shell/Unit0.h"

namespace Unit2a {

base::StringList UndoList;

namespace {

// The pause before and after the import, so that the editor has settled before the fix file goes
// and the entries are tested again.
constexpr DWORD SettleMs = 800;
constexpr DWORD EditorWaitMs = 10000;

const wchar_t* const SoundEventsKey = L"\\AppEvents\\Schemes\\Apps\\.Default\\";

// Switches the file-system redirection of a 32-bit process off for one scope and puts back what
// it was; does nothing for a process that is not under WoW64.
class RedirectionOffScope {
public:
    explicit RedirectionOffScope(bool isWow64) {
        if (!isWow64) return;
        HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
        if (!kernel) return;
        auto disable = reinterpret_cast<DisableFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64DisableWow64FsRedirection")));
        auto revert = reinterpret_cast<RevertFn>(
            reinterpret_cast<void*>(::GetProcAddress(kernel, "Wow64RevertWow64FsRedirection")));
        if (disable && revert && disable(&previous_)) revert_ = revert;
    }
    ~RedirectionOffScope() {
        if (revert_) revert_(previous_);
    }
    RedirectionOffScope(const RedirectionOffScope&) = delete;
    RedirectionOffScope& operator=(const RedirectionOffScope&) = delete;

private:
    using DisableFn = BOOL(WINAPI*)(PVOID*);
    using RevertFn = BOOL(WINAPI*)(PVOID);
    RevertFn revert_ = nullptr;
    PVOID previous_ = nullptr;
};

HKEY RootKeyFromName(const std::wstring& rootName) {
    if (rootName == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (rootName == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    return HKEY_CURRENT_USER;
}

std::wstring HexBytes(const BYTE* bytes, size_t count) {
    std::wstring text;
    wchar_t pair[4];
    for (size_t i = 0; i < count; ++i) {
        swprintf(pair, 4, L"%02X", static_cast<unsigned>(bytes[i]));
        if (i > 0) text += L',';
        text += pair;
    }
    return text;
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

std::wstring UndoFileName(const SYSTEMTIME& time) {
    using base::IntToStr;
    return UndoFilePrefix + IntToStr(time.wDay) + L"_" + IntToStr(time.wMonth) + L"_" + IntToStr(time.wYear) + L"_" +
           IntToStr(time.wHour) + L"_" + IntToStr(time.wMinute) + L"_" + IntToStr(time.wSecond) + L".reg";
}

std::wstring TempExportName(const SYSTEMTIME& time) {
    return base::IntToStr(time.wMinute) + base::IntToStr(time.wSecond) + base::IntToStr(time.wMilliseconds);
}

void MakeSureOfDataDir() {
    using Unit0::DataDir;
    if (DirectoryExists(DataDir)) return;
    std::wstring folder = DataDir;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (!folder.empty()) ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (!DirectoryExists(DataDir)) DataDir = Unit0::ProgramDir + L"\\";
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

bool StartRegistryEditor(const std::wstring& winDir, bool isWow64, const std::wstring& params) {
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
    BOOL started;
    {
        RedirectionOffScope redirectionOff(isWow64);
        started = ::CreateProcessW(application.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                                   DETACHED_PROCESS | HIGH_PRIORITY_CLASS, nullptr, nullptr, &startup, &info);
    }
    if (!started) return false;
    base::UniqueKernel process(info.hProcess);
    base::UniqueKernel thread(info.hThread);
    return ::WaitForSingleObject(process.Get(), EditorWaitMs) == WAIT_OBJECT_0;
}

bool RunRegedit(const std::wstring& params) { return StartRegistryEditor(Env.WinDir, Env.IsWow64, params); }

std::wstring UndoValueLine(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    const std::wstring head = L"\"" + EscapeScriptText(name) + L"\"=";
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            std::wstring text = base::FromBuffer(reinterpret_cast<const wchar_t*>(data.data()), data.size() / 2);
            if (text.find_first_of(L"\r\n") == std::wstring::npos) return head + L"\"" + EscapeScriptText(text) + L"\"";
            text.push_back(L'\0');
            std::vector<BYTE> bytes;
            for (wchar_t c : text) {
                bytes.push_back(static_cast<BYTE>(c & 0xFF));
                bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
            }
            return head + L"hex(1):" + HexBytes(bytes.data(), bytes.size());
        }
        case REG_DWORD: {
            if (data.size() < sizeof(DWORD)) return std::wstring();
            DWORD value = 0;
            memcpy(&value, data.data(), sizeof value);
            wchar_t digits[9];
            swprintf(digits, 9, L"%08X", static_cast<unsigned>(value));
            return head + L"dword:" + digits;
        }
        case REG_BINARY:
            return data.empty() ? std::wstring() : head + L"hex:" + HexBytes(data.data(), data.size());
        default:
            return std::wstring();
    }
}

void BackupValue(const std::wstring& root, const std::wstring& key, const std::wstring& name) {
    std::wstring path = key;
    if (path.size() > 1 && path.back() == L'\\') path.pop_back();
    base::UniqueKey h(RegUnit::OpenKeyReadOnly(RootKeyFromName(root), path));
    if (!h) return;
    UndoList.Add(L"[" + root + path + L"]");
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    if (RegUnit::QueryValue(h.Get(), name, type, data)) {
        std::wstring line = UndoValueLine(name, type, data);
        if (!line.empty()) UndoList.Add(line);
    }
    UndoList.Add(L"");
}

bool BackupKey(const std::wstring& root, const std::wstring& key) {
    if (key.empty()) return true;
    const std::wstring path = key.front() == L'\\' ? key : L"\\" + key;
    const std::wstring exportFile = Unit0::DataDir + TempExportName(LocalNow());
    // A file left over under the same name must not pass for this key's export.
    ::DeleteFileW(exportFile.c_str());
    bool finished = RunRegedit(L"/s /e " + QuoteArgument(exportFile) + L" " + QuoteArgument(root + path));
    bool appended = false;
    if (FileExists(exportFile)) {
        base::StringList exported;
        exported.LoadFromFile(exportFile);
        // An export cut short by the wait would restore only part of the key.
        if (finished && exported.Count() > 2) {
            for (int i = 2; i < exported.Count(); ++i) UndoList.Add(exported[i]);
            appended = true;
        }
        ::DeleteFileW(exportFile.c_str());
    }
    return appended || !RegUnit::RegKeyExists(RootKeyFromName(root), path);
}

bool CreateUndoFile() {
    MakeSureOfDataDir();
    UndoList.Clear();
    UndoList.Add(ScriptHeader);
    UndoList.Add(L"");
    bool complete = true;
    for (int i = 0; i < FoundList.Count() && complete; ++i) {
        MessageLoopStep();
        if (!Busy) break;
        const ParsedItem item = ParseFoundItem(FoundList[i]);
        if (!item.Valid) continue;
        if (item.IsValue)
            BackupValue(item.RootName, item.KeyPath, item.ValueName);
        else
            complete = BackupKey(item.RootName, item.KeyPath);
    }
    complete = complete && Busy;
    if (complete && UndoList.Count() > 2)
        complete = UndoList.SaveToFile(Unit0::DataDir + UndoFileName(LocalNow()), base::StringList::Encoding::Utf16);
    UndoList.Clear();
    return complete;
}

void UpdateExclusions() {
    ExclusionList.Clear();
    for (const std::wstring& line : FoundList) {
        MessageLoopStep();
        if (!Busy || line.empty()) continue;
        const ParsedItem item = ParseFoundItem(line);
        if (item.Valid && StillPresent(item)) ExclusionList.Add(line);
    }
    if (ExclusionList.Empty()) return;
    MakeSureOfDataDir();
    const std::wstring path = Unit0::DataDir + ExclusionsFileName;
    ::DeleteFileW(path.c_str());
    ExclusionList.SaveToFile(path);
}

std::wstring FixFoundItems() {
    if (!CreateUndoFile()) {
        Busy = false;
        return FixCancelledText;
    }
    const std::wstring fixFile = Unit0::DataDir + FixFileName;
    FixList.SaveToFile(fixFile, base::StringList::Encoding::Utf16);
    if (FileExists(fixFile)) {
        ::Sleep(SettleMs);
        RunRegedit(L"/s " + QuoteArgument(fixFile));
        ::Sleep(SettleMs);
        ::DeleteFileW(fixFile.c_str());
    }
    UpdateExclusions();
    Busy = false;
    if (ExclusionList.Empty()) return AllFixedText;
    return L"Summary: " + base::IntToStr(TotalCount - ExclusionList.Count()) + L" items fixed";
}

}  // namespace Unit2a
