// Shared state and routines of the whole program: the program and data folders, and the
// window-outline routines of the skinned windows.
#pragma once

#include <windows.h>

#include <string>

#include "ui/Graphics.h"

namespace Unit0 {

// The folder of the program file, without a trailing backslash (a drive's root keeps its own).
extern std::wstring ProgramDir;
// The per-user data folder of the program, always ending with a backslash.
extern std::wstring DataDir;

// The whole picture's rectangle less the runs of key-coloured pixels (the colour of pixel 1,1)
// found in columns left..right-1 of rows top..bottom-1. The caller owns the region.
HRGN CreateBitmapRegion(const ui::Bitmap& bitmap, int left, int top, int right, int bottom);
// The outline of a window whose face is the picture: the key-coloured runs of the four bands of
// 116 pixels along the edges removed, the middle kept whole. The caller owns the region.
HRGN CreateSkinRegion(const ui::Bitmap& bitmap);

}  // namespace Unit0
