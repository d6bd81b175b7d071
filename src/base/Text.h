// Text helpers the units share: trimming, ASCII-only case changes, searches, numbers, the
// file-name parts of a path, and the time of day as a fraction of a day.
#pragma once

#include <cstdint>
#include <string>

namespace base {

// Removes the characters of code 32 and below (blanks and control characters) at both ends.
std::wstring Trim(const std::wstring& text);

// Changes only the letters a to z (A to Z); every other character stays as it is.
std::wstring UpperAscii(const std::wstring& text);
std::wstring LowerAscii(const std::wstring& text);

// Whether text contains part, both compared exactly.
bool Contains(const std::wstring& text, const std::wstring& part);
// Position (1-based) of the first occurrence of part in text, 0 when there is none.
size_t Pos(const std::wstring& part, const std::wstring& text, size_t from = 1);

bool StartsWith(const std::wstring& text, const std::wstring& prefix);
bool EndsWith(const std::wstring& text, const std::wstring& suffix);

// Whether two texts are equal without regard to the letter case (ordinal, all of Unicode's simple
// case pairs, as the system's ordinal comparison does it).
bool SameText(const std::wstring& a, const std::wstring& b);

std::wstring IntToStr(int64_t value);

// Appends a backslash unless the text is empty or already ends with one.
std::wstring IncludeTrailingBackslash(const std::wstring& path);
// The text after the last "\" or ":" of a path.
std::wstring ExtractFileName(const std::wstring& path);
// The text before the last "\" or ":" of a path; a drive's root keeps its backslash ("C:\").
std::wstring ExtractFileDir(const std::wstring& path);

// The string of a buffer filled by a system call: the text up to its first NUL.
std::wstring FromBuffer(const wchar_t* buffer, size_t capacity);

// Conversions between the system's ANSI code page and UTF-16; characters outside the code page
// become "?".
std::string ToAnsi(const std::wstring& text);
std::wstring FromAnsi(const std::string& text);
std::wstring FromUtf8(const std::string& text);

// The local time of day as a fraction of a day (0 at midnight, 0.5 at noon).
double TimeOfDayNow();
// Whole seconds between two times of day, in either direction (never negative).
int64_t SecondsBetween(double a, double b);

// Rounds to the nearest integer, a half going to the even neighbour.
int64_t RoundHalfEven(double value);

}  // namespace base
