// The registry script format, stated once: the header, the escapes of quoted names and texts,
// key lines, value lines of every type with hex data wrapped as the registry editor wraps it,
// the deletion blocks, and the file encoding (UTF-16 LE with a byte-order mark). The fix script,
// the undo file and the tests all write scripts through these functions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/StringList.h"

namespace Unit2a {

// The script's first line; an empty line follows it.
inline const wchar_t* const ScriptHeader = L"Windows Registry Editor Version 5.00";
// Empties the script and puts the header line and the empty line into it.
void StartScript(base::StringList& script);
// Saves the script as the registry editor reads it: UTF-16 LE with a byte-order mark, every line
// ended by CR LF. False when the file cannot be written; with NewOnly also when the name is taken
// (an existing file is never touched).
bool SaveScript(const base::StringList& script, const std::wstring& path,
                base::StringList::Creation creation = base::StringList::Creation::Replace);

// "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT": the roots as a script names them.
std::wstring RootName(HKEY root);

// The name as the registry editor reads it inside double quotes: backslashes doubled, then every
// double quote preceded by a backslash.
std::wstring EscapeScriptText(const std::wstring& text);

// [rootName\key]: the line that opens a key's block (the key path begins with a backslash).
std::wstring KeyLine(const std::wstring& rootName, const std::wstring& keyPath);

// ---- Deletion blocks (without the closing empty line).
// [-ROOT\key]
std::vector<std::wstring> KeyDeletionBlock(HKEY root, const std::wstring& keyPath);
// [ROOT\key] and "name"=-
std::vector<std::wstring> ValueDeletionBlock(HKEY root, const std::wstring& keyPath, const std::wstring& valueName);
// [ROOT\key] and @=-
std::vector<std::wstring> DefaultValueDeletionBlock(HKEY root, const std::wstring& keyPath);

// ---- Value lines: one value as the registry editor reads it back with its type and bytes
// unchanged (the undo file writes them). The name is quoted and escaped; the key's default value
// (the empty name) is "@".
// - REG_SZ: "name"="text", escaped, when its bytes are exactly a text without line breaks or NULs
//   and one terminating NUL; otherwise hex(1): with the bytes as stored.
// - REG_DWORD of four bytes: "name"=dword: and eight upper-case hexadecimal digits.
// - REG_BINARY: "name"=hex: and the bytes (none for an empty value).
// - every other type, and a REG_DWORD of another size: "name"=hex(N): with N the type in
//   lower-case hexadecimal (hex(2) for REG_EXPAND_SZ, hex(7) REG_MULTI_SZ, hex(b) REG_QWORD,
//   hex(0) REG_NONE) and the bytes as stored.
// Bytes are two upper-case hexadecimal digits each, separated by ","; long data is wrapped as the
// editor writes it: a line ends with "," and "\" once it reaches 77 characters, and the next
// line begins with two blanks.
std::vector<std::wstring> ScriptValueLines(const std::wstring& name, DWORD type, const std::vector<BYTE>& data);

}  // namespace Unit2a
