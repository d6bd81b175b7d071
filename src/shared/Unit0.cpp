#include "shared/Unit0.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "base/Handle.h"
#include "base/Text.h"
#include "shared/PathTests.h"
#include "ui/Application.h"

namespace Unit0 {

std::wstring ProgramDir;
std::wstring DataDir;
MemoryStatus MemStatus;

using Unit2a::DirectoryExists;

bool ForceDirectories(const std::wstring& path) {
    std::wstring folder = path;
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    if (folder.empty()) return false;
    if (DirectoryExists(folder)) return true;
    const std::wstring parent = base::ExtractFileDir(folder);
    if (!parent.empty() && parent != folder && !ForceDirectories(parent)) return false;
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return DirectoryExists(folder);
}

std::wstring DataDirFor(const std::wstring& appDataDir, const std::wstring& programDir,
                        bool (*createFolder)(const std::wstring& path)) {
    // Without the shell's folder the name alone would be a folder relative to wherever the
    // program happens to run.
    if (appDataDir.empty()) return programDir + L"\\";
    const std::wstring dir = base::IncludeTrailingBackslash(appDataDir) + L"Zentrova\\";
    if (!createFolder(dir)) return programDir + L"\\";
    return dir;
}

void SetProgramFolders() {
    ProgramDir = base::ExtractFileDir(ui::App().ExeName());
    wchar_t buffer[MAX_PATH] = {};
    std::wstring appData;
    if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
        appData = base::FromBuffer(buffer, MAX_PATH);
    DataDir = DataDirFor(appData, ProgramDir, ForceDirectories);
}

std::wstring StartParamOf(const wchar_t* commandLine) {
    if (!commandLine || !*commandLine) return std::wstring();
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(commandLine, &count);
    if (!arguments) return std::wstring();
    std::wstring first = count > 1 ? arguments[1] : L"";
    ::LocalFree(arguments);
    return base::UpperAscii(base::Trim(first));
}

uint64_t PhysicalTotalOf(uint64_t totalBytes, uint64_t availableBytes, uint64_t commitLimitBytes) {
    if (availableBytes <= totalBytes) return totalBytes;
    // A total below the available memory has lost its high bits: the 32-bit layer under a 32-bit
    // process may cut the system's byte count to 32 bits while the available figure stays whole.
    // The commit limit (physical memory plus paging files) is never below the real total.
    constexpr uint64_t Wrap = uint64_t{1} << 32;
    if (totalBytes >= Wrap || commitLimitBytes < availableBytes) return totalBytes;
    const uint64_t wraps = (commitLimitBytes - totalBytes) / Wrap;
    const uint64_t repaired = totalBytes + wraps * Wrap;
    return repaired >= availableBytes ? repaired : totalBytes;
}

MemoryStatus MemoryStatusOf(uint64_t totalBytes, uint64_t availableBytes) {
    MemoryStatus status;
    status.TotalMB = static_cast<uint32_t>(totalBytes / 1048576);
    // A failed reading reports no memory at all; every figure stays 0 rather than dividing by it.
    if (status.TotalMB == 0) return status;
    // Free memory is never more than there is.
    status.FreeMB = static_cast<uint32_t>(std::min(availableBytes, totalBytes) / 1048576);
    status.UsedMB = status.TotalMB - status.FreeMB;
    status.FreePercent = static_cast<uint32_t>(uint64_t{status.FreeMB} * 100 / status.TotalMB);
    status.UsedPercent = 100 - status.FreePercent;
    return status;
}

void GetMemoryStatus(MemoryStatus& status) {
    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ::GlobalMemoryStatusEx(&memory);
    status = MemoryStatusOf(PhysicalTotalOf(memory.ullTotalPhys, memory.ullAvailPhys, memory.ullTotalPageFile),
                            memory.ullAvailPhys);
}

HRGN CreateBitmapRegion(const ui::Bitmap& bitmap, int left, int top, int right, int bottom) {
    ::GdiFlush();
    const int width = bitmap.Width(), height = bitmap.Height();
    HRGN region = ::CreateRectRgn(0, 0, width, height);
    const COLORREF key = bitmap.Pixel(1, 1);
    for (int y = top; y < bottom; ++y) {
        int x = left;
        while (x < right) {
            if (bitmap.Pixel(x, y) != key) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < right && bitmap.Pixel(x, y) == key) ++x;
            base::UniqueRegion run(::CreateRectRgn(start, y, x, y + 1));
            ::CombineRgn(region, region, run.Get(), RGN_DIFF);
        }
    }
    return region;
}

HRGN CreateSkinRegion(const ui::Bitmap& bitmap) {
    constexpr int Band = 116;
    const int width = bitmap.Width(), height = bitmap.Height();
    const base::UniqueRegion topBand(CreateBitmapRegion(bitmap, 0, 0, width, Band));
    const base::UniqueRegion leftBand(CreateBitmapRegion(bitmap, 0, Band, Band, height - Band));
    const base::UniqueRegion rightBand(CreateBitmapRegion(bitmap, width - Band, Band, width, height - Band));
    const base::UniqueRegion bottomBand(CreateBitmapRegion(bitmap, 0, height - Band, width, height));
    // The rectangle call puts the corners in order, so on a small picture this is the overlap
    // of the bands' inner edges.
    const base::UniqueRegion inner(::CreateRectRgn(Band, Band, width - Band, height - Band));
    HRGN result = ::CreateRectRgn(0, 0, width, height);
    ::CombineRgn(result, topBand.Get(), leftBand.Get(), RGN_AND);
    ::CombineRgn(result, result, rightBand.Get(), RGN_AND);
    ::CombineRgn(result, result, bottomBand.Get(), RGN_AND);
    ::CombineRgn(result, result, inner.Get(), RGN_OR);
    return result;
}

}  // namespace Unit0
