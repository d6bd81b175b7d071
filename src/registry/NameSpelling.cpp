#include "registry/NameSpelling.h"

#include <algorithm>

#include "base/Handle.h"
#include "base/Text.h"
#include "shared/RegUnit.h"

namespace Unit2a {

namespace {

// The listed name that the registry takes for name (it compares without regard to case).
std::wstring Spelled(const base::StringList& listed, const std::wstring& name) {
    for (const std::wstring& candidate : listed)
        if (base::SameText(candidate, name)) return candidate;
    return name;
}

}  // namespace

const base::StringList& NameSpelling::SubKeysOf(HKEY root, const std::wstring& path) {
    auto [it, added] = subKeys_.try_emplace(Where{root, path});
    if (added) {
        base::UniqueKey key;
        // Also the root itself (an empty path), in the registry view every routine works in.
        if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_WOW64_64KEY, key.Receive()) ==
            ERROR_SUCCESS)
            RegUnit::EnumNames(key.Get(), false, it->second);
    }
    return it->second;
}

std::wstring NameSpelling::KeyPath(HKEY root, const std::wstring& keyPath) {
    std::wstring spelled;  // the whole path, backslashes as given
    std::wstring parent;   // the names so far, as the system calls take a path
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(keyPath.find(L'\\', start), keyPath.size());
        std::wstring name = keyPath.substr(start, end - start);
        if (!name.empty()) {
            name = Spelled(SubKeysOf(root, parent), name);
            parent += (parent.empty() ? L"" : L"\\") + name;
        }
        spelled += name;
        if (end == keyPath.size()) return spelled;
        spelled += L'\\';
        start = end + 1;
    }
}

std::wstring NameSpelling::ValueName(HKEY root, const std::wstring& keyPath, HKEY key, const std::wstring& name) {
    auto [it, added] = values_.try_emplace(Where{root, keyPath});
    if (added) RegUnit::EnumNames(key, true, it->second);
    return Spelled(it->second, name);
}

}  // namespace Unit2a
