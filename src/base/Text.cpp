/*
 * Implements the shared text helpers on std::wstring. The case helpers and searches work only on
 * the code units themselves, while SameText and the code-page conversions call the system. Each
 * conversion calls the system twice, once for the size and once to fill the result. Times of day
 * are fractions of a day, as TimeOfDayNow gives them and SecondsBetween reads them.
 */
#include "base/Text.h"

#include <windows.h>

#include <cmath>
#include <vector>

namespace base {

std::wstring Trim(const std::wstring& text) {
    // The two indexes close in from both ends, so text made only of blanks gives an empty string.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && text[first] <= L' ') ++first;
    while (last > first && text[last - 1] <= L' ') --last;
    return text.substr(first, last - first);
}

std::wstring UpperAscii(const std::wstring& text) {
    std::wstring result(text);
    for (auto& c : result)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return result;
}

std::wstring LowerAscii(const std::wstring& text) {
    std::wstring result(text);
    for (auto& c : result)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return result;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

size_t Pos(const std::wstring& part, const std::wstring& text, size_t from) {
    // From is 1-based and 0 counts as 1: Pos("b", "abcb", 3) searches from index 2, finds index 3,
    // and returns 4.
    if (from < 1) from = 1;
    // From may be one past the end, where only an empty part is found.
    if (from > text.size() + 1) return 0;
    size_t at = text.find(part, from - 1);
    return at == std::wstring::npos ? 0 : at + 1;
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::wstring& text, const std::wstring& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    // Two empty texts are equal without asking the system.
    if (a.empty()) return true;
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

std::wstring IntToStr(int64_t value) { return std::to_wstring(value); }

std::wstring IncludeTrailingBackslash(const std::wstring& path) {
    if (path.empty() || path.back() == L'\\') return path;
    return path + L'\\';
}

std::wstring ExtractFileName(const std::wstring& path) {
    // Either delimiter ends the folder part: "C:file.txt" gives "file.txt".
    size_t at = path.find_last_of(L"\\:");
    return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring ExtractFileDir(const std::wstring& path) {
    size_t at = path.find_last_of(L"\\:");
    if (at == std::wstring::npos) return std::wstring();
    // The backslash goes unless a delimiter stands right before it, as in "C:\".
    if (at > 0 && path[at] == L'\\' && path[at - 1] != L'\\' && path[at - 1] != L':') return path.substr(0, at);
    return path.substr(0, at + 1);
}

std::wstring FromBuffer(const wchar_t* buffer, size_t capacity) {
    size_t n = 0;
    while (n < capacity && buffer[n] != L'\0') ++n;
    return std::wstring(buffer, n);
}

std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The first call only measures, and the second fills a string of that size; a failed measure
    // gives 0 and so an empty result.
    int size = ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                     0, "?", nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                          "?", nullptr);
    return result;
}

static std::wstring Decode(UINT codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    int size = ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::wstring FromAnsi(const std::string& text) { return Decode(CP_ACP, text); }
std::wstring FromUtf8(const std::string& text) { return Decode(CP_UTF8, text); }

double TimeOfDayNow() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Milliseconds since midnight: 12:00:00.000 gives 43,200,000, which divided by 86,400,000 is
    // 0.5.
    double ms = ((t.wHour * 60.0 + t.wMinute) * 60.0 + t.wSecond) * 1000.0 + t.wMilliseconds;
    return ms / 86400000.0;
}

// A day is 86,400 seconds, so the difference in days times that number gives seconds.
int64_t SecondsBetween(double a, double b) {
    // The small allowance keeps 10 s that come out as 9.9999999 after the subtraction at 10.
    return static_cast<int64_t>(std::floor(std::fabs(a - b) * 86400.0 + 1e-6));
}

// Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace base
