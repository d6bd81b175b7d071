// A list of text lines with the file handling the program's text files need: loading decoded by
// the byte-order mark (UTF-8, UTF-16 LE or BE, else the ANSI code page), saving with every line
// ended by CR LF, in the ANSI code page or as UTF-16 LE with a byte-order mark.
#pragma once

#include <string>
#include <vector>

namespace base {

class StringList {
public:
    enum class Encoding { Ansi, Utf16 };
    // Whether a save may replace a file of that name, or only make a new one.
    enum class Creation { Replace, NewOnly };

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Empty() const { return lines_.empty(); }
    const std::wstring& operator[](int index) const { return lines_[static_cast<size_t>(index)]; }
    std::wstring& operator[](int index) { return lines_[static_cast<size_t>(index)]; }

    void Add(const std::wstring& line) { lines_.push_back(line); }
    void Clear() { lines_.clear(); }
    // Keeps the first count lines.
    void Truncate(int count) {
        if (count < Count()) lines_.resize(static_cast<size_t>(count < 0 ? 0 : count));
    }
    void AddStrings(const StringList& other);

    // Index of the first line equal to text without regard to letter case; -1 when none is.
    int IndexOf(const std::wstring& text) const;

    // Splits text into lines at CR LF, LF or CR; a final line break adds no empty line.
    void SetText(const std::wstring& text);
    // Every line followed by CR LF.
    std::wstring Text() const;

    // Replaces the lines by those of the file. False (and the list empty) when the file cannot be
    // read.
    bool LoadFromFile(const std::wstring& path);
    // Writes every line, the last one too, ended by CR LF. False when the file cannot be written.
    // NewOnly never touches an existing file: when the name is taken the save fails (the last
    // error says why), and a new file that cannot be written whole is removed again.
    bool SaveToFile(const std::wstring& path, Encoding encoding = Encoding::Ansi,
                    Creation creation = Creation::Replace) const;

    const std::vector<std::wstring>& Lines() const { return lines_; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::vector<std::wstring> lines_;
};

// Decodes the bytes of a text file by its byte-order mark, as StringList::LoadFromFile does.
std::wstring DecodeText(const std::string& bytes);

}  // namespace base
