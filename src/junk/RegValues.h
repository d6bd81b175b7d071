// The registry half of the junk-file cleaner: the walk below "\Software" of the current user and
// of the machine that reports string values holding the path of a file that no longer exists,
// and the clean's value phase that removes them.
#pragma once

#include <windows.h>

#include <string>

#include "junk/JunkState.h"

namespace Unit3 {

// Keys whose upper-case path holds one of these words anywhere are passed over with their subtree.
inline const wchar_t* const SkipKeys[] = {L"MICROSOFT", L"CLASSES", L"POLICIES", L"SYNC", L"AUTO",
                                          L"KASPERSKY", L"MCAFEE",    L"HEWLETT",  L"DELL", L"ATI"};

// Walks key of root (64-bit view) with all its subkeys and appends to ValueList the item
// "[HKCU]" or "[HKLM]" + key path + "=" + value name of every value that names a missing file.
// Returns at once when Busy is clear, and stops at the next value once it clears.
void ScanReg(JunkState& state, HKEY root, const std::wstring& key);
// Whether the text of a string value names a missing file, by the tests of the walk that follow
// the reading of its data (env gives the fixed drives, the Windows folder and the search folders).
bool NamesMissingFile(const Unit2a::SearchEnvironment& env, const std::wstring& data);

// The scan's value phase: the current user's "\Software", then, unless a stop came during the
// message-loop step between them, the machine's. Whether the machine's walk ran (the count of
// ValueList is then shown).
bool ScanValuePhase(JunkState& state);

// The clean's value phase: removes the value of every item of ValueList that RemoveFoundValue
// still finds as the scan saw it, while Busy is set. Returns how many were removed.
int CleanValuePhase(JunkState& state);
// Removes the value an item of ValueList names when the scan reported it and the value still
// holds the data the scan read, which still names a missing file. Items the scan did not report,
// such as items that name a whole key, are left. Whether the value was removed.
bool RemoveFoundValue(const JunkState& state, const std::wstring& item);

}  // namespace Unit3
