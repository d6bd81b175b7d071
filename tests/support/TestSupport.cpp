/*
 * Gives tests scratch registry keys, folders, environment variables and a current folder, each
 * cleared when made and put back or removed in its destructor. UniqueName keeps these per test and
 * per run apart, and ScratchKey and ScratchDir both build their paths from it. The registry
 * writers create the key on the way and fail the running test through gtest ASSERTs instead of
 * returning an error. SetKeyAccess turns a descriptor text into a DACL, and ReadOnlyKey applies
 * one on construction and another on destruction.
 */
#include "support/TestSupport.h"

#include <shlobj.h>
#include <aclapi.h>
#include <sddl.h>

#include "base/Handle.h"

#include <atomic>
#include <vector>

namespace testsupport {

static std::wstring Widen(const char* text) {
    std::wstring result;
    while (text && *text) result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text++)));
    return result;
}

// The name is stem, suite, test, process id and a counter, e.g. "zt_Suite_Case_4120_3"; the
// process id separates parallel runs and the counter separates calls within one test.
std::wstring UniqueName(const std::wstring& stem) {
    static std::atomic<int> counter{0};
    std::wstring name = stem + L"_";
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += Widen(info->test_suite_name()) + L"_" + Widen(info->name());
    // Parameterised test names contain '/', which would otherwise split the name into nested keys
    // or folders.
    for (auto& c : name)
        if (c == L'/' || c == L'\\') c = L'_';
    name += L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    return name;
}

// The subtree is emptied through an opened handle first; then the key itself is deleted. A key
// that does not exist is simply left as it is.
void DeleteKeyTree(HKEY root, const std::wstring& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        ::RegDeleteTreeW(key, nullptr);
        ::RegCloseKey(key);
    }
    ::RegDeleteKeyExW(root, path.c_str(), KEY_WOW64_64KEY, 0);
}

void CreateKey(HKEY root, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr);
    // ASSERT_EQ returns from this void function on failure, so a failed create never reaches
    // RegCloseKey with a null handle.
    ASSERT_EQ(rc, ERROR_SUCCESS) << "creating a test key";
    ::RegCloseKey(key);
}

void WriteValue(HKEY root, const std::wstring& path, const std::wstring& name, DWORD type, const void* data,
                DWORD size, REGSAM view) {
    HKEY key = nullptr;
    LONG rc = ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key, nullptr);
    ASSERT_EQ(rc, ERROR_SUCCESS) << "creating a test key";
    // The key is closed before the write's result is asserted, so a failed write does not leak the
    // handle.
    rc = ::RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
    ::RegCloseKey(key);
    ASSERT_EQ(rc, ERROR_SUCCESS) << "writing a test value";
}

void WriteString(HKEY root, const std::wstring& path, const std::wstring& name, const std::wstring& value,
                 DWORD type, REGSAM view) {
    // The size counts the terminating null: "ab" is written as 3 wide characters, i.e. 6 bytes.
    WriteValue(root, path, name, type, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)), view);
}

void WriteDword(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value, REGSAM view) {
    WriteValue(root, path, name, REG_DWORD, &value, sizeof value, view);
}

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    // Any failure to open, not only a missing key, answers false.
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    ::RegCloseKey(key);
    return true;
}

bool ValueExists(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
    // Only whether the value exists is asked; no type or data buffer is passed.
    LONG rc = ::RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// A leftover key of the same name from an earlier crashed run is deleted before the empty key is
// created.
ScratchKey::ScratchKey(HKEY root, const std::wstring& parent) : root_(root), path_(parent + L"\\" + UniqueName()) {
    DeleteKeyTree(root_, path_);
    CreateKey(root_, path_);
}

ScratchKey::~ScratchKey() { DeleteKeyTree(root_, path_); }

// Sets the key's access list from a security descriptor text.
bool SetKeyAccess(HKEY root, const std::wstring& path, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The descriptor is allocated by the system and freed with LocalFree below, whether or not the
    // key could be changed.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ::GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted);
    base::UniqueKey key;
    // Only WRITE_DAC is asked for, so the DACL can be replaced even when the current one refuses
    // reading or writing.
    bool done = ::RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC | KEY_WOW64_64KEY, key.Receive()) == ERROR_SUCCESS &&
                ::SetSecurityInfo(key.Get(), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl,
                                  nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return done;
}

ReadOnlyKey::ReadOnlyKey(HKEY root, const std::wstring& key) : root_(root), key_(key) {
    // Everyone may read; nobody may change the key (its owner may still give the rights back).
    EXPECT_TRUE(SetKeyAccess(root_, key_, L"D:P(A;;KR;;;WD)")) << "restricting a test key";
}

// The destructor applies a second descriptor so that the key can be removed or written again after
// the test; its result is ignored.
ReadOnlyKey::~ReadOnlyKey() { SetKeyAccess(root_, key_, L"D:P(A;;KA;;;WD)"); }

bool ReadOnlyKey::Enforced() const {
    base::UniqueKey key;
    // True when opening with full access fails, that is, when the restricting DACL really took
    // effect.
    return ::RegOpenKeyExW(root_, key_.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, key.Receive()) != ERROR_SUCCESS;
}

void RemoveTree(const std::wstring& path) {
    std::wstring dir = path;
    // A trailing backslash is dropped so that "\\*" and the child paths are built without a
    // doubled separator.
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = dir + L"\\" + name;
            ::SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Reparse-point folders are removed as links without descending, so nothing outside
            // the tree is deleted through them.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(full);
            else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ::RemoveDirectoryW(full.c_str());
            else
                ::DeleteFileW(full.c_str());
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryW(dir.c_str());
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Folders answer false even though they exist.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

ScratchDir::ScratchDir(const std::wstring& parent) {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // With no parent given, the folder goes under the temporary path; a given parent may lack its
    // trailing backslash, which is added.
    path_ = parent.empty() ? std::wstring(temp) : parent;
    if (path_.back() != L'\\') path_ += L'\\';
    path_ += UniqueName(L"ztdir") + L"\\";
    // Any leftover of the same name is removed first. The create call below gets the path without
    // its trailing backslash and also makes missing parents.
    RemoveTree(path_);
    ::SHCreateDirectoryExW(nullptr, path_.substr(0, path_.size() - 1).c_str(), nullptr);
}

ScratchDir::~ScratchDir() { RemoveTree(path_); }

std::wstring ScratchDir::MakeDir(const std::wstring& relative) const {
    std::wstring full = path_ + relative;
    // The result always ends with exactly one backslash, whether or not the relative path had one.
    if (full.back() == L'\\') full.pop_back();
    ::SHCreateDirectoryExW(nullptr, full.c_str(), nullptr);
    return full + L"\\";
}

std::wstring ScratchDir::MakeFile(const std::wstring& relative, size_t bytes) const {
    std::wstring full = path_ + relative;
    // Everything before the last backslash is created first, so a relative path like "a\\b\\f.txt"
    // gets its folders.
    size_t slash = full.rfind(L'\\');
    ::SHCreateDirectoryExW(nullptr, full.substr(0, slash).c_str(), nullptr);
    HANDLE file = ::CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        std::vector<char> data(bytes, 'x');
        DWORD written = 0;
        // With zero bytes nothing is written, and CREATE_ALWAYS leaves an empty file, truncating
        // any earlier one.
        if (!data.empty()) ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    return full;
}

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD read = 0;
    // The loop ends at end of file, when ReadFile succeeds with zero bytes read, or on any read
    // error.
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
}

EnvironmentVariable::EnvironmentVariable(const std::wstring& name, const std::wstring& value) : name_(name) {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(name_.c_str(), buffer, 32768);
    // A result of 0 means unset (or empty), and one of 32768 or more means the buffer was too
    // small; neither is recorded as a previous value.
    wasSet_ = n > 0 && n < 32768;
    if (wasSet_) previous_.assign(buffer, n);
    ::SetEnvironmentVariableW(name_.c_str(), value.c_str());
}

EnvironmentVariable::~EnvironmentVariable() {
    ::SetEnvironmentVariableW(name_.c_str(), wasSet_ ? previous_.c_str() : nullptr);
}

CurrentDirectory::CurrentDirectory(const std::wstring& folder) {
    wchar_t buffer[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, buffer);
    previous_ = buffer;
    // If the folder cannot be entered, the test fails but the destructor still restores the
    // previous folder.
    EXPECT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
}

CurrentDirectory::~CurrentDirectory() { ::SetCurrentDirectoryW(previous_.c_str()); }

}  // namespace testsupport
