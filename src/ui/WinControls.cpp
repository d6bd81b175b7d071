/*
 * Gives each windowed control a native child window that mirrors state the control keeps itself,
 * so the setters work both before and after the window exists. CreateHandle has the subclass build
 * its window, hooks a subclass procedure for keys, applies the font, lets HandleCreated push the
 * stored content and then applies visibility and the enabled state. From then on the setters
 * change both the stored value and the window, and the form passes command, notify, owner-draw and
 * colour messages to the Handle overrides. StringGrid is a virtual list view that asks for cell
 * text when it needs it, Memo is an edit box built from its lines and ComboBox is an owner-drawn
 * list.
 */
#include "ui/WinControls.h"

#include "ui/Form.h"

namespace ui {

WinControl::~WinControl() {
    // The child window may already have been destroyed with its parent. The subclass is removed
    // first so that destruction messages no longer reach SubclassProc with a pointer to this
    // control.
    if (hwnd_ && ::IsWindow(hwnd_)) {
        ::RemoveWindowSubclass(hwnd_, SubclassProc, 1);
        ::DestroyWindow(hwnd_);
    }
}

void WinControl::CreateHandle(HWND parent, int id) {
    id_ = id;
    hwnd_ = CreateWindowFor(parent, id);
    // If creation fails, hwnd_ stays null and every later call that checks hwnd_ keeps working on
    // the stored state alone.
    if (!hwnd_) return;
    ::SetWindowSubclass(hwnd_, SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
    ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), FALSE);
    // HandleCreated runs before the window is shown, so the stored content is already in place
    // when the control appears.
    HandleCreated();
    ::ShowWindow(hwnd_, Visible() ? SW_SHOWNA : SW_HIDE);
    ::EnableWindow(hwnd_, Enabled());
}

void WinControl::SetFont(const ui::Font& font) {
    font_ = font;
    if (hwnd_) ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Handle()), TRUE);
}

void WinControl::SetFocus() const {
    if (hwnd_) ::SetFocus(hwnd_);
}

bool WinControl::Focused() const { return hwnd_ && ::GetFocus() == hwnd_; }

void WinControl::BoundsChanged() {
    if (hwnd_) ::MoveWindow(hwnd_, Left(), Top(), Width(), Height(), TRUE);
}

void WinControl::VisibleChanged() {
    if (hwnd_) ::ShowWindow(hwnd_, Visible() ? SW_SHOWNA : SW_HIDE);
}

void WinControl::EnabledChanged() {
    if (hwnd_) ::EnableWindow(hwnd_, Enabled());
}

LRESULT CALLBACK WinControl::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                          DWORD_PTR data) {
    auto* control = reinterpret_cast<WinControl*>(data);
    // The handler may set the key to 0 to swallow it; the control's own window then never receives
    // that key down.
    if (message == WM_KEYDOWN && control->OnKeyDown) {
        WORD key = static_cast<WORD>(wParam);
        control->OnKeyDown(key);
        if (key == 0) return 0;
        // The handler may have closed and destroyed the window.
        if (!::IsWindow(hwnd)) return 0;
    }
    if (message == WM_GETDLGCODE && control->OnKeyDown) {
        // Keep Esc and the arrows with the control rather than any dialog handling.
        return ::DefSubclassProc(hwnd, message, wParam, lParam) | DLGC_WANTALLKEYS;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---------------------------------------------------------------- CheckBox

HWND CheckBox::CreateWindowFor(HWND parent, int id) {
    return ::CreateWindowExW(0, WC_BUTTONW, caption_.c_str(), WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX, Left(), Top(),
                             Width(), Height(), parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             ::GetModuleHandleW(nullptr), nullptr);
}

// Applies the checked_ value that was set before the window existed.
void CheckBox::HandleCreated() { ::SendMessageW(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0); }

void CheckBox::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    if (hwnd_) ::SetWindowTextW(hwnd_, caption_.c_str());
}

// Once the window exists its state wins, because BS_AUTOCHECKBOX lets the user toggle the box
// without going through SetChecked.
bool CheckBox::Checked() const {
    if (hwnd_) return ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return checked_;
}

void CheckBox::SetChecked(bool checked) {
    checked_ = checked;
    if (hwnd_) ::SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool CheckBox::HandleCommand(WORD code) {
    if (code != BN_CLICKED) return false;
    // checked_ is brought in line with the box the user just toggled before Click runs.
    checked_ = Checked();
    Click();
    return true;
}

HBRUSH CheckBox::HandleCtlColor(HDC dc) {
    // The brush is made on the first paint from Color as it is at that moment, and it is kept for
    // later paints.
    if (!brush_) brush_.Attach(::CreateSolidBrush(Color));
    ::SetTextColor(dc, font_.Color);
    ::SetBkColor(dc, Color);
    return brush_.Get();
}

// ---------------------------------------------------------------- StringGrid

HWND StringGrid::CreateWindowFor(HWND parent, int id) {
    return ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                             WS_CHILD | WS_TABSTOP | WS_VSCROLL | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL |
                                 LVS_SHOWSELALWAYS | LVS_OWNERDATA,
                             Left(), Top(), Width(), Height(), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void StringGrid::HandleCreated() {
    ListView_SetExtendedListViewStyle(hwnd_, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    // The rows are as high as the small images, so an empty image list sets the row height.
    rowHeightList_ = ImageList_Create(1, DefaultRowHeight, ILC_COLOR, 0, 1);
    ListView_SetImageList(hwnd_, rowHeightList_, LVSIL_SMALL);
    // The columns take the widths stored by SetColWidth before the window existed.
    for (int col = 0; col < ColCount; ++col) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_SUBITEM;
        column.cx = colWidths_[col];
        column.iSubItem = col;
        ListView_InsertColumn(hwnd_, col, &column);
    }
    // With LVS_OWNERDATA the list view holds only a count and requests each text through
    // LVN_GETDISPINFOW.
    ListView_SetItemCountEx(hwnd_, RowCount(), LVSICF_NOSCROLL);
    ShowSelection();
}

void StringGrid::SetRowCount(int count) {
    // Both columns are resized together because RowCount reads only column 0. The selected row is
    // clamped: row_ 5 with count 3 becomes 2, and a count of 0 gives 0.
    if (count < 0) count = 0;
    for (auto& column : cells_) column.resize(static_cast<size_t>(count));
    if (row_ >= count) row_ = count > 0 ? count - 1 : 0;
    if (hwnd_) {
        ListView_SetItemCountEx(hwnd_, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        ::InvalidateRect(hwnd_, nullptr, FALSE);
        ShowSelection();
    }
}

std::wstring StringGrid::Cell(int col, int row) const {
    // Any request outside the grid yields an empty text instead of reading past the columns.
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount()) return std::wstring();
    return cells_[col][static_cast<size_t>(row)];
}

void StringGrid::SetCell(int col, int row, const std::wstring& text) {
    if (col < 0 || col >= ColCount || row < 0) return;
    // Writing past the end grows the grid: SetCell(1, 4, ...) on a grid of 2 rows makes it 5 rows.
    if (row >= RowCount()) SetRowCount(row + 1);
    cells_[col][static_cast<size_t>(row)] = text;
    if (hwnd_) ListView_RedrawItems(hwnd_, row, row);
}

void StringGrid::SetRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    row_ = row;
    ShowSelection();
}

void StringGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= ColCount) return;
    colWidths_[col] = width;
    if (hwnd_) ListView_SetColumnWidth(hwnd_, col, width);
}

void StringGrid::ShowSelection() const {
    if (!hwnd_ || RowCount() == 0) return;
    // Index -1 clears the selection and focus from every item, so only row_ is left selected.
    ListView_SetItemState(hwnd_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(hwnd_, row_, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool StringGrid::HandleNotify(NMHDR* header, LRESULT& result) {
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            if (info->item.mask & LVIF_TEXT) {
                const std::wstring text = Cell(info->item.iSubItem, info->item.iItem);
                // The text is cut to the buffer the list view supplies.
                if (info->item.pszText && info->item.cchTextMax > 0) {
                    wcsncpy_s(info->item.pszText, info->item.cchTextMax, text.c_str(), _TRUNCATE);
                }
            }
            // No image is drawn; the image list is there only to set the row height.
            if (info->item.mask & LVIF_IMAGE) info->item.iImage = -1;
            result = 0;
            return true;
        }
        case LVN_ITEMCHANGED:
        case LVN_ODSTATECHANGED:
        case NM_CLICK: {
            // The selection is read back from the list view; when nothing is selected, row_ keeps
            // its last value.
            int selected = ListView_GetNextItem(hwnd_, -1, LVNI_SELECTED);
            if (selected >= 0) row_ = selected;
            result = 0;
            return true;
        }
        default: return false;
    }
}

// ---------------------------------------------------------------- Memo

Memo::~Memo() {
    // whiteBrush_ is a raw handle, so the destructor deletes it itself.
    if (whiteBrush_) ::DeleteObject(whiteBrush_);
}

HWND Memo::CreateWindowFor(HWND parent, int id) {
    return ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                             WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOHSCROLL | ES_AUTOVSCROLL,
                             Left(), Top(), Width(), Height(), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

// EM_SETLIMITTEXT with 0 raises the limit to the largest one the edit control allows, in place of
// its default.
void Memo::HandleCreated() {
    ::SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    Flush();
}

void Memo::Flush() const {
    if (!hwnd_) return;
    // Lines are joined with CR LF, as a multi-line edit control expects, and there is no break
    // after the last line: {"a","b"} becomes "a\r\nb".
    std::wstring text;
    for (int i = 0; i < lines_.Count(); ++i) {
        if (i > 0) text += L"\r\n";
        text += lines_[i];
    }
    ::SetWindowTextW(hwnd_, text.c_str());
}

void Memo::SetLines(const base::StringList& lines) {
    lines_ = lines;
    Flush();
}

void Memo::Add(const std::wstring& line) {
    lines_.Add(line);
    if (!hwnd_) return;
    // Only the new line is appended at the end of the text, with the same CR LF prefix as Flush
    // uses. The caret then goes back to the start and is scrolled into view, so the box shows its
    // first lines.
    std::wstring piece = lines_.Count() > 1 ? L"\r\n" + line : line;
    int end = ::GetWindowTextLengthW(hwnd_);
    ::SendMessageW(hwnd_, EM_SETSEL, end, end);
    ::SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(piece.c_str()));
    ::SendMessageW(hwnd_, EM_SETSEL, 0, 0);
    ::SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

void Memo::Clear() {
    lines_.Clear();
    Flush();
}

std::wstring Memo::WindowText() const {
    if (!hwnd_) return std::wstring();
    int length = ::GetWindowTextLengthW(hwnd_);
    // The buffer has one extra character for the terminator that GetWindowTextW writes; it is cut
    // off afterwards.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    ::GetWindowTextW(hwnd_, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

HBRUSH Memo::HandleCtlColor(HDC dc) {
    // A read-only box keeps the white of an editable one.
    if (!whiteBrush_) whiteBrush_ = ::CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
    return whiteBrush_;
}

// ---------------------------------------------------------------- ComboBox

HWND ComboBox::CreateWindowFor(HWND parent, int id) {
    // The drop-down part gets room for several items below the box.
    return ::CreateWindowExW(0, WC_COMBOBOXW, L"",
                             WS_CHILD | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED |
                                 CBS_HASSTRINGS,
                             Left(), Top(), Width(), Height() + ItemHeight * 10, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
}

void ComboBox::HandleCreated() {
    // Items are added in their stored order; an index of -1 sent with CB_SETCURSEL leaves no item
    // selected.
    for (const auto& item : items_) ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(itemIndex_), 0);
}

void ComboBox::AddItem(const std::wstring& item) {
    items_.Add(item);
    if (hwnd_) ::SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

void ComboBox::Clear() {
    items_.Clear();
    itemIndex_ = -1;
    if (hwnd_) ::SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
}

void ComboBox::SetItemIndex(int index) {
    // An index out of range means no selection: 5 with 3 items becomes -1.
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    if (hwnd_) ::SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::wstring ComboBox::Text() const { return itemIndex_ >= 0 ? items_[itemIndex_] : std::wstring(); }

bool ComboBox::HandleCommand(WORD code) {
    if (code != CBN_SELCHANGE) return false;
    // CB_GETCURSEL returns -1 when nothing is selected, which keeps itemIndex_ consistent with
    // SetItemIndex.
    itemIndex_ = static_cast<int>(::SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    if (OnChange) OnChange();
    return true;
}

bool ComboBox::HandleMeasureItem(MEASUREITEMSTRUCT* item) {
    item->itemHeight = static_cast<UINT>(ItemHeight);
    return true;
}

bool ComboBox::HandleDrawItem(DRAWITEMSTRUCT* item) {
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    base::UniqueBrush brush(::CreateSolidBrush(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
    ::FillRect(item->hDC, &item->rcItem, brush.Get());
    // The item id is -1 when there is no item to draw; then only the background and the focus
    // rectangle are painted.
    if (item->itemID != static_cast<UINT>(-1) && static_cast<int>(item->itemID) < items_.Count()) {
        const std::wstring& text = items_[static_cast<int>(item->itemID)];
        ::SetBkMode(item->hDC, TRANSPARENT);
        ::SetTextColor(item->hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        base::SelectObjectScope select(item->hDC, font_.Handle());
        RECT rect = item->rcItem;
        // Insets the text 2 pixels from the left edge of the item.
        rect.left += 2;
        ::DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &rect,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (item->itemState & ODS_FOCUS) ::DrawFocusRect(item->hDC, &item->rcItem);
    return true;
}

}  // namespace ui
