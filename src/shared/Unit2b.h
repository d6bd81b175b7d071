// The "Details" window: a read-only list of found entries, which "View in notepad" hands to the
// user's text program through the file "Details.txt" (deleted again when the window closes). Both
// cleaner windows open it per click through ShowDetailsWindow.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "base/StringList.h"
#include "shared/SkinnedWindow.h"
#include "ui/WinControls.h"

namespace Unit2b {

class TForm2b : public ui::Form {
public:
    TForm2b();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::Memo* InfoList = nullptr;
    ui::Label* Label1 = nullptr;  // "View in notepad"
    Unit0::ImageButton Button1;   // "Close"

    void CreateForm();
    void CloseForm(ui::CloseAction& action);
    void Label1Click();
    void Button1Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void WndImageMouseMove();
};

extern TForm2b* Form2b;
// The data folder's "Details.txt", worked out anew with each window.
extern std::wstring DetailsFile;

// Opens a document with its default program; the window's own parent goes along. Tests put a
// recorder in its place.
extern std::function<void(HWND owner, const std::wstring& path)> OpenDocument;

// Shows the lines in a new "Details" window, modally; an empty list shows the message in the
// "Information" window instead.
void ShowDetailsWindow(const base::StringList& list, const std::wstring& emptyMessage);

}  // namespace Unit2b
