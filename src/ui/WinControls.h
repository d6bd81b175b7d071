// Windowed controls: child windows of a form with the settings the program's windows use. The
// control keeps its content (lines, cells, items) itself and shows it in its window.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "ui/Controls.h"

namespace ui {

class WinControl : public Control {
public:
    using Control::Control;
    ~WinControl() override;

    HWND Handle() const { return hwnd_; }
    bool Windowed() const override { return true; }

    // Key down while the control has the keyboard focus.
    std::function<void(WORD& key)> OnKeyDown;

    int TabOrder = 0;
    const ui::Font& GetFont() const { return font_; }
    void SetFont(const ui::Font& font);

    void SetFocus() const;
    bool Focused() const;

    // Called by the form: creates the child window below the given parent with the given id.
    void CreateHandle(HWND parent, int id);
    int Id() const { return id_; }

    // Messages the form hands on to the control that sent them.
    virtual bool HandleCommand(WORD /*code*/) { return false; }
    virtual bool HandleNotify(NMHDR* /*header*/, LRESULT& /*result*/) { return false; }
    virtual bool HandleDrawItem(DRAWITEMSTRUCT* /*item*/) { return false; }
    virtual bool HandleMeasureItem(MEASUREITEMSTRUCT* /*item*/) { return false; }
    virtual HBRUSH HandleCtlColor(HDC /*dc*/) { return nullptr; }

protected:
    virtual HWND CreateWindowFor(HWND parent, int id) = 0;
    virtual void HandleCreated() {}
    void BoundsChanged() override;
    void VisibleChanged() override;
    void EnabledChanged() override;

    ui::Font font_;
    HWND hwnd_ = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR data);
    int id_ = 0;
};

class CheckBox : public WinControl {
public:
    using WinControl::WinControl;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption);
    bool Checked() const;
    void SetChecked(bool checked);
    COLORREF Color = clWhite;  // background

    bool HandleCommand(WORD code) override;
    HBRUSH HandleCtlColor(HDC dc) override;

protected:
    HWND CreateWindowFor(HWND parent, int id) override;
    void HandleCreated() override;

private:
    std::wstring caption_;
    bool checked_ = false;
    base::UniqueBrush brush_;
};

// A text grid of two columns without fixed rows, whole rows selected, lines between cells and a
// vertical scroll bar. Row is the selected row (0 when the grid is new).
class StringGrid : public WinControl {
public:
    using WinControl::WinControl;

    static constexpr int ColCount = 2;
    int DefaultColWidth = 80;
    int DefaultRowHeight = 16;

    int RowCount() const { return static_cast<int>(cells_[0].size()); }
    void SetRowCount(int count);
    std::wstring Cell(int col, int row) const;
    void SetCell(int col, int row, const std::wstring& text);
    int Row() const { return row_; }
    void SetRow(int row);
    void SetColWidth(int col, int width);
    int ColWidth(int col) const { return colWidths_[col]; }

    bool HandleNotify(NMHDR* header, LRESULT& result) override;

protected:
    HWND CreateWindowFor(HWND parent, int id) override;
    void HandleCreated() override;

private:
    void ShowSelection() const;

    std::vector<std::wstring> cells_[ColCount];
    int colWidths_[ColCount] = {80, 80};
    int row_ = 0;
    HIMAGELIST rowHeightList_ = nullptr;
};

// A read-only multi-line text box with both scroll bars and no word wrap.
class Memo : public WinControl {
public:
    using WinControl::WinControl;
    ~Memo() override;

    const base::StringList& Lines() const { return lines_; }
    void SetLines(const base::StringList& lines);
    void Add(const std::wstring& line);
    void Clear();
    // The text the window shows.
    std::wstring WindowText() const;

    HBRUSH HandleCtlColor(HDC dc) override;

protected:
    HWND CreateWindowFor(HWND parent, int id) override;
    void HandleCreated() override;

private:
    void Flush() const;
    base::StringList lines_;
    HBRUSH whiteBrush_ = nullptr;
};

// A drop-down list without typing; its items are drawn as their plain text.
class ComboBox : public WinControl {
public:
    using WinControl::WinControl;

    const base::StringList& Items() const { return items_; }
    void AddItem(const std::wstring& item);
    void Clear();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    std::wstring Text() const;
    int ItemHeight = 16;

    std::function<void()> OnChange;

    bool HandleCommand(WORD code) override;
    bool HandleDrawItem(DRAWITEMSTRUCT* item) override;
    bool HandleMeasureItem(MEASUREITEMSTRUCT* item) override;

protected:
    HWND CreateWindowFor(HWND parent, int id) override;
    void HandleCreated() override;

private:
    base::StringList items_;
    int itemIndex_ = -1;
};

}  // namespace ui
