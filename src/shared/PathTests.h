// The path tests both cleaners judge registry entries with: the search environment each cleaner
// window builds once (Windows and System folders, program-files folder, whether a 32-bit process
// runs on 64-bit Windows, the fixed drives, the search folders from PATH), cutting a file path out
// of a command line, and the file tests with the file-system redirection switched off.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/Remembered.h"
#include "base/StringList.h"

namespace Unit2a {

struct SearchEnvironment {
    std::wstring WinDir;        // the Windows folder, with a trailing backslash
    std::wstring SysDir;        // the System folder, with a trailing backslash
    std::wstring ProgFilesDir;  // the shell's program-files folder, with a trailing backslash
    bool IsWow64 = false;       // ProgFilesDir holds "(X86)": a 32-bit process on 64-bit Windows
    std::wstring FixedDrives;   // the letters of the fixed drives, A to Z, e.g. "CD"
    base::StringList PathList;  // the search folders, each with a trailing backslash
};

// A folder the shell names by its CSIDL, with a trailing backslash; "" when the shell names none.
std::wstring ShellFolder(int csidl);

// The file system's answers within one registry scan, so that no test is made twice: each file or
// folder test of a path in each view, and the listing of each search folder on a local fixed drive,
// read once. A name that is certainly absent from such a folder's complete listing is absent from
// the folder; any other name there, and every name in a folder elsewhere, is still asked of the
// disk. Each drive's kind is asked once. Off until Start: routines called outside a scan ask the
// disk every time.
class FileAnswers {
public:
    // Forgets everything and remembers from now on.
    void Start();
    // Forgets everything and asks the disk from now on.
    void Stop();
    bool Active() const { return active_; }

    enum class Test : wchar_t { File = L'f', Folder = L'd' };
    // The answer of the test for the path, in the view the caller has switched to (unredirected:
    // the redirection is off); ask gives the disk's answer the first time.
    template <class Ask>
    bool Answer(Test test, bool unredirected, const std::wstring& path, Ask ask);

    // Whether the search folder's listing (read with the redirection as unredirected says) shows
    // that it holds no file or folder of the name. False whenever that is not certain.
    bool CertainlyAbsent(const std::wstring& folder, bool unredirected, const std::wstring& name);

private:
    struct Listing {
        bool Complete = false;                     // every name was read, and every one is ASCII
        std::unordered_set<std::wstring> Names;    // long and short names, upper-cased
    };
    const Listing& ListingOf(const std::wstring& folder, bool unredirected);
    bool OnLocalFixedDrive(const std::wstring& folder);

    bool active_ = false;
    base::RememberedAnswers answers_;
    base::RememberedAnswers localFixedDrives_;  // per drive letter
    std::unordered_map<std::wstring, Listing> listings_;
};

// Remembers the answers for the length of a scope (a whole scan), and forgets them when it ends.
class AnswersForScan {
public:
    explicit AnswersForScan(FileAnswers& answers) : answers_(answers) { answers_.Start(); }
    ~AnswersForScan() { answers_.Stop(); }
    AnswersForScan(const AnswersForScan&) = delete;
    AnswersForScan& operator=(const AnswersForScan&) = delete;

private:
    FileAnswers& answers_;
};

// Whether a search folder lies on a local fixed drive: named by the letter of a drive the system
// calls fixed, or of a drive substituted to a folder on one. Only there does a listing show every
// name the disk answers for. Anywhere else (a network drive, a removable or optical drive, a drive
// substituted to a share, a share path \\server\share, any other form of path) a listing may
// leave out a file the disk still finds: a share with access-based enumeration lists no file the
// user may not read.
bool IsOnLocalFixedDrive(const std::wstring& folder);

// Whether a bare file name means exactly the entry of that name in a folder's listing: printable
// ASCII without path or wildcard characters, "~" (a short name may stand for another entry), a
// trailing dot or blank (the system drops them), or a device name (CON, NUL, COM1, ...).
bool IsPlainListedName(const std::wstring& name);

// Fills every member of env.
void GetSearchPaths(SearchEnvironment& env);
// The steps of GetSearchPaths one by one, for the junk cleaner, which runs them at other times.
void GetSystemFolders(SearchEnvironment& env);  // WinDir, SysDir, ProgFilesDir, IsWow64
void GetFixedDrives(SearchEnvironment& env);    // FixedDrives
void GetPathList(SearchEnvironment& env);       // PathList from PATH, then WinDir and SysDir
// Splits a PATH value into the list, as GetPathList does with the variable's value.
void FillPathList(base::StringList& list, const std::wstring& pathValue, const std::wstring& winDir,
                  const std::wstring& sysDir);

// Expands the variables of a path; under WoW64 the program-files variables map to the folders the
// system names in ProgramW6432, CommonProgramW6432 and the "(x86)" variables (drive C only where
// such a variable is missing).
std::wstring ExpandEnvPath(const SearchEnvironment& env, const std::wstring& path);
// The file path cut out of a command line, an icon reference or a quoted path; "" for a value that
// is empty after trimming.
std::wstring ExtractCommandFile(const SearchEnvironment& env, const std::wstring& value);
// Every "\" doubled.
std::wstring DoubleBackslashes(const std::wstring& text);
// Whether the file exists at the path passed or, by its bare name, in a search folder; the
// redirection is off during the test. With answers, the answers of the running scan are used.
bool FileExistsInPath(const SearchEnvironment& env, const std::wstring& fileName, FileAnswers* answers = nullptr);

// Switches the file-system redirection of a 32-bit process on 64-bit Windows off for one scope
// and puts back what it was; does nothing when isWow64 is false or the system has no switch.
class RedirectionOff {
public:
    explicit RedirectionOff(bool isWow64);
    ~RedirectionOff();
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;
    // Whether this scope switched the redirection off (and puts it back when it ends).
    bool Active() const { return revert_ != nullptr; }

private:
    using RevertFn = int(__stdcall*)(void*);
    RevertFn revert_ = nullptr;
    void* previous_ = nullptr;
};

// FileExists and DirectoryExists with the redirection off, so that a 32-bit process sees the
// 64-bit System32 as it is.
bool FileExistsUnredirected(const SearchEnvironment& env, const std::wstring& path);
bool DirectoryExistsUnredirected(const SearchEnvironment& env, const std::wstring& path);
// The file and folder tests the scans judge a path by: first as this process sees it (the
// redirection unchanged, so a 32-bit program's own System32 is its SysWOW64), then, for a 32-bit
// process on 64-bit Windows, with the redirection off. A path that either kind of program can
// open counts.
bool FileExistsInEitherView(const SearchEnvironment& env, const std::wstring& path, FileAnswers* answers = nullptr);
bool DirectoryExistsInEitherView(const SearchEnvironment& env, const std::wstring& path,
                                 FileAnswers* answers = nullptr);
// FileExists as this process sees it, answered by the running scan's answers when given.
bool FileExists(const std::wstring& path, FileAnswers* answers);

// Whether WoW64 may send the path elsewhere for a 32-bit process. The system redirects only paths
// inside the Windows folder (System32, lastgood\System32, the registry editor there); a path that
// is not plainly outside it (relative, short names, "." or ".." parts, repeated or forward
// slashes, names ending in a dot or blank, device forms) counts as one it may redirect.
bool MayBeRedirected(const SearchEnvironment& env, const std::wstring& path);

// Whether the system is 64-bit Windows, where HKEY_CLASSES_ROOT keeps the registrations of 32-bit
// programs under WOW6432Node: a 64-bit process, or a 32-bit one under WoW64.
bool Is64BitSystem(const SearchEnvironment& env);

// An existing file (not a folder); a link counts when its target exists.
bool FileExists(const std::wstring& path);
// An existing folder; links followed.
bool DirectoryExists(const std::wstring& path);

template <class Ask>
bool FileAnswers::Answer(Test test, bool unredirected, const std::wstring& path, Ask ask) {
    if (!active_) return ask();
    std::wstring key;
    key.reserve(path.size() + 2);
    key += static_cast<wchar_t>(test);
    key += unredirected ? L'u' : L'r';
    key += path;
    return base::RememberedAnswer(answers_, std::move(key), ask);
}

}  // namespace Unit2a
