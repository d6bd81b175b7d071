/*
 * Splits, joins, decodes and stores text lines. LoadFromFile reads the whole file in one call,
 * DecodeText picks the encoding from the first bytes, and SetText breaks the result into lines.
 * SaveToFile goes the other way: Text joins the lines, the chosen encoding turns them into bytes,
 * and one WriteFile call writes them. Both file methods open and close their own handle, so no
 * state outlives a call.
 */
#include "base/StringList.h"

#include <windows.h>

#include "base/Handle.h"
#include "base/Text.h"

namespace base {

void StringList::AddStrings(const StringList& other) {
    lines_.insert(lines_.end(), other.lines_.begin(), other.lines_.end());
}

// A linear scan in list order, so with duplicates the lowest index wins; the letter case is
// ignored through SameText.
int StringList::IndexOf(const std::wstring& text) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SameText(lines_[i], text)) return static_cast<int>(i);
    return -1;
}

void StringList::SetText(const std::wstring& text) {
    lines_.clear();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines_.push_back(text.substr(start, i - start));
            // CR LF counts as one break, but two CRs make an empty line between them: "a\r\rb"
            // gives "a", "", "b".
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    // Only text after the last break is added here, so "a\n" gives just "a" because start already
    // equals the size.
    if (start < text.size()) lines_.push_back(text.substr(start));
}

std::wstring StringList::Text() const {
    std::wstring text;
    for (const auto& line : lines_) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

std::wstring DecodeText(const std::string& bytes) {
    auto starts = [&](const char* bom, size_t n) { return bytes.size() >= n && bytes.compare(0, n, bom, n) == 0; };
    if (starts("\xEF\xBB\xBF", 3)) return FromUtf8(bytes.substr(3));
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
        // The first byte tells the order: FE FF is big endian, FF FE little endian.
        bool bigEndian = static_cast<unsigned char>(bytes[0]) == 0xFE;
        std::wstring text;
        text.reserve((bytes.size() - 2) / 2);
        // The loop needs two bytes per character, so an odd last byte is dropped: seven bytes give
        // the mark and two characters.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            auto b0 = static_cast<unsigned char>(bytes[i]);
            auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            text.push_back(static_cast<wchar_t>(bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0)));
        }
        return text;
    }
    // Without a mark the bytes count as ANSI, so UTF-8 without a mark is read in the ANSI code
    // page too.
    return FromAnsi(bytes);
}

bool StringList::LoadFromFile(const std::wstring& path) {
    lines_.clear();
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // The limit keeps the size within the DWORD that ReadFile takes in one call; lines were
    // cleared first, so a failure leaves the list empty.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // A zero-byte file skips the read and gives an empty list with success.
    if (!bytes.empty() && (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return false;
    SetText(DecodeText(bytes));
    return true;
}

bool StringList::SaveToFile(const std::wstring& path, Encoding encoding, Creation creation) const {
    std::string bytes;
    std::wstring text = Text();
    if (encoding == Encoding::Utf16) {
        bytes.reserve(2 + text.size() * 2);
        // The FF FE mark, then each character low byte first.
        bytes += "\xFF\xFE";
        for (wchar_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
        }
    } else {
        bytes = ToAnsi(text);
    }
    const DWORD disposition = creation == Creation::NewOnly ? CREATE_NEW : CREATE_ALWAYS;
    UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // Only an empty ANSI save reaches this with no bytes; it leaves a zero-byte file and succeeds.
    // A UTF-16 save always has the mark.
    if (bytes.empty() ||
        (::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size()))
        return true;
    if (creation == Creation::NewOnly) {
        // The file is this save's own: a part of it must not stand for the whole.
        const DWORD error = ::GetLastError();
        // The file was opened with no sharing, so the handle must be closed before the delete can
        // succeed.
        file.Close();
        ::DeleteFileW(path.c_str());
        ::SetLastError(error);
    }
    return false;
}

}  // namespace base
