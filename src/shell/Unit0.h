// Shared state and routines of the whole program: the program and data folders, the memory
// status record, and the window-outline routines of the skinned windows.
#pragma once

#include <string>

namespace Unit0 {

// The folder of the program file, without a trailing backslash (a drive's root keeps its own).
extern std::wstring ProgramDir;
// The per-user data folder of the program, always ending with a backslash.
extern std::wstring DataDir;

}  // namespace Unit0
