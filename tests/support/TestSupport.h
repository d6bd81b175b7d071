// Helpers shared by the test programs: scratch registry keys and folders that a test owns and
// that are removed before and after it, and small readers of the registry for assertions.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

namespace testsupport {

// Deletes a key with its whole subtree in the 64-bit view (also when it has subkeys).
void DeleteKeyTree(HKEY root, const std::wstring& path);
// Creates a key (with its parents) in the given view and writes one value of any type.
void WriteValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const void* data,
                DWORD size, REGSAM view = KEY_WOW64_64KEY);
void WriteString(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& value,
                 DWORD type = REG_SZ, REGSAM view = KEY_WOW64_64KEY);
void WriteDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value,
                REGSAM view = KEY_WOW64_64KEY);
void CreateKey(HKEY root, const std::wstring& path, REGSAM view = KEY_WOW64_64KEY);
bool KeyExists(HKEY root, const std::wstring& path, REGSAM view = KEY_WOW64_64KEY);
bool ValueExists(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view = KEY_WOW64_64KEY);

// A key of the test's own below HKEY_CURRENT_USER\Software\ZentrovaTests (or below another root),
// empty when the test starts and removed when it ends.
class ScratchKey {
public:
    explicit ScratchKey(HKEY root = HKEY_CURRENT_USER, const std::wstring& parent = L"Software\\ZentrovaTests");
    ~ScratchKey();
    HKEY Root() const { return root_; }
    // The key path without a leading backslash.
    const std::wstring& Path() const { return path_; }
    std::wstring Sub(const std::wstring& relative) const { return path_ + L"\\" + relative; }

private:
    HKEY root_;
    std::wstring path_;
};

// A folder of the test's own inside the prefix's temporary folder (or inside the given folder,
// which ends with a backslash), removed with everything in it.
class ScratchDir {
public:
    explicit ScratchDir(const std::wstring& parent = std::wstring());
    ~ScratchDir();
    // The folder with a trailing backslash.
    const std::wstring& Path() const { return path_; }
    // Creates a file (and its folders) below the scratch folder with the given number of bytes.
    std::wstring MakeFile(const std::wstring& relative, size_t bytes = 0) const;
    std::wstring MakeDir(const std::wstring& relative) const;

private:
    std::wstring path_;
};

// Sets the access list of a key of the 64-bit view from a security descriptor text; false when
// the system refused.
bool SetKeyAccess(HKEY root, const std::wstring& path, const wchar_t* sddl);

// Makes an existing key of the 64-bit view readable only, for as long as the object lives.
// Enforced() tells whether the registry refuses full access to it afterwards.
class ReadOnlyKey {
public:
    ReadOnlyKey(HKEY root, const std::wstring& key);
    ~ReadOnlyKey();
    bool Enforced() const;

private:
    HKEY root_;
    std::wstring key_;
};

// Removes a folder with everything in it.
void RemoveTree(const std::wstring& path);
bool FileExists(const std::wstring& path);
std::string ReadFileBytes(const std::wstring& path);

// A name unique to the running test, for keys, values and files.
std::wstring UniqueName(const std::wstring& stem = L"zt");

// Sets an environment variable of the process for as long as the object lives, then puts back
// what it was.
class EnvironmentVariable {
public:
    EnvironmentVariable(const std::wstring& name, const std::wstring& value);
    ~EnvironmentVariable();

private:
    std::wstring name_;
    bool wasSet_ = false;
    std::wstring previous_;
};

// Makes a folder the current folder of the process for as long as the object lives, so that a bare
// file name is not found in whatever folder the test started in.
class CurrentDirectory {
public:
    explicit CurrentDirectory(const std::wstring& folder);
    ~CurrentDirectory();

private:
    std::wstring previous_;
};

}  // namespace testsupport
