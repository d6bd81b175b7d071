// Shared state and routines of the whole program: the program and data folders, the memory
// status, and the window-outline routines of the skinned windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/Graphics.h"

namespace Unit0 {

// The folder of the program file, without a trailing backslash (a drive's root keeps its own).
extern std::wstring ProgramDir;
// The per-user data folder of the program, always ending with a backslash.
extern std::wstring DataDir;

// Sets ProgramDir from the program file's path and DataDir to the user's application-data folder
// plus "Zentrova\", creating it when missing. When the shell names no such folder, or it cannot be
// created, DataDir is ProgramDir with a trailing backslash.
void SetProgramFolders();
// DataDir for a given application-data folder (as the shell reports it, "" when it reports none);
// createFolder makes the folder with its parents and answers whether it exists afterwards.
std::wstring DataDirFor(const std::wstring& appDataDir, const std::wstring& programDir,
                        bool (*createFolder)(const std::wstring& path));
// Creates a folder with every missing parent; true when it exists afterwards.
bool ForceDirectories(const std::wstring& path);

// The program's one switch as the entry compares it: the command line's first parameter, trimmed
// of blanks and control characters, letters a to z upper-cased; "" when there is none.
std::wstring StartParamOf(const wchar_t* commandLine);

// Physical memory in whole megabytes and percent.
struct MemoryStatus {
    uint32_t TotalMB = 0;
    uint32_t FreeMB = 0;
    uint32_t UsedMB = 0;
    uint32_t UsedPercent = 0;
    uint32_t FreePercent = 0;
};

// The status of the given byte counts; every figure is 0 when the total is below 1 MB, and the
// free memory is at most the total.
MemoryStatus MemoryStatusOf(uint64_t totalBytes, uint64_t availableBytes);
// The physical total to count with, from the system's total, available memory and commit limit:
// the total as reported, unless it is below the available memory, which happens when a 32-bit
// layer cuts it to 32 bits; then the largest total with the same low 32 bits within the commit
// limit, when that reaches the available memory.
uint64_t PhysicalTotalOf(uint64_t totalBytes, uint64_t availableBytes, uint64_t commitLimitBytes);
// Fills status from the system's memory status.
void GetMemoryStatus(MemoryStatus& status);

// The whole picture's rectangle less the runs of key-coloured pixels (the colour of pixel 1,1)
// found in columns left..right-1 of rows top..bottom-1. The caller owns the region.
HRGN CreateBitmapRegion(const ui::Bitmap& bitmap, int left, int top, int right, int bottom);
// The outline of a window whose face is the picture: the key-coloured runs of the four bands of
// 116 pixels along the edges removed, the middle kept whole. The caller owns the region.
HRGN CreateSkinRegion(const ui::Bitmap& bitmap);

}  // namespace Unit0
