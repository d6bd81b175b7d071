// Key and value names as the registry spells them. A found item spells the fixed parts of its path
// as the scan routine wrote them ("InprocServer32"), and a value name as the routine wrote it
// ("AppID"); the registry matches names in any letter case, so the item finds the entry, but what
// the undo file puts back must carry the registry's own spelling. Each name is looked up in the list
// of its parent key; every key's lists are read once for the life of the object.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "base/StringList.h"

namespace Unit2a {

class NameSpelling {
public:
    // The key path with each name spelled as its parent key lists it; a name its parent does not
    // list (the key is gone, or the parent cannot be listed) stays as given, and so do the
    // backslashes.
    std::wstring KeyPath(HKEY root, const std::wstring& keyPath);
    // The name of a value of the key (keyPath as KeyPath gives it, key open with query rights) as
    // the key lists it; the name as given when it lists no such value.
    std::wstring ValueName(HKEY root, const std::wstring& keyPath, HKEY key, const std::wstring& name);

private:
    using Where = std::pair<HKEY, std::wstring>;
    const base::StringList& SubKeysOf(HKEY root, const std::wstring& path);

    std::map<Where, base::StringList> subKeys_;
    std::map<Where, base::StringList> values_;
};

}  // namespace Unit2a
