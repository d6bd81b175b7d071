// The report step the scan routines end a failed test with: the entry must be nameable exactly in
// an item and a script, the user must be able to change its key (where the routine tests that),
// and it must not be excluded; then its counter, item and deletion block are added.
#pragma once

#include <windows.h>

#include <string>

namespace Unit2a {

enum class WritableTest { Yes, No };

// A key item and its key-deletion block. True when reported; false when the entry cannot be
// named exactly, its key is not writable or the item is excluded.
bool ReportKey(int& counter, HKEY root, const std::wstring& keyPath, WritableTest writable);

// A value item and its value-deletion block; the writable test, where asked, is on keyPath.
// scriptName is the name the block's value line gives (empty: the value name itself).
bool ReportValue(int& counter, HKEY root, const std::wstring& keyPath, const std::wstring& valueName,
                 WritableTest writable, const std::wstring& scriptName = std::wstring());

}  // namespace Unit2a
