// The path tests both cleaners judge registry entries with: the search environment each cleaner
// window builds once (Windows and System folders, program-files folder, whether a 32-bit process
// runs on 64-bit Windows, the fixed drives, the search folders from PATH), cutting a file path out
// of a command line, and the file tests with the file-system redirection switched off.
#pragma once

#include <string>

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
// redirection is off during the test.
bool FileExistsInPath(const SearchEnvironment& env, const std::wstring& fileName);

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
bool FileExistsInEitherView(const SearchEnvironment& env, const std::wstring& path);
bool DirectoryExistsInEitherView(const SearchEnvironment& env, const std::wstring& path);

// Whether the system is 64-bit Windows, where HKEY_CLASSES_ROOT keeps the registrations of 32-bit
// programs under WOW6432Node: a 64-bit process, or a 32-bit one under WoW64.
bool Is64BitSystem(const SearchEnvironment& env);

// An existing file (not a folder); a link counts when its target exists.
bool FileExists(const std::wstring& path);
// An existing folder; links followed.
bool DirectoryExists(const std::wstring& path);

}  // namespace Unit2a
