// The undo manager window: lists the undo files of the data folder, shows the text of the chosen
// one, hands it to the registry editor, deletes it, and opens or empties the folder.
#pragma once

#include "registry/UndoFiles.h"
#include "shared/SkinnedWindow.h"
#include "ui/WinControls.h"

namespace Unit2d {

class TForm2d : public ui::Form {
public:
    TForm2d();
    ~TForm2d() override;

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    ui::Label* Label1 = nullptr;
    ui::ComboBox* FileBox = nullptr;
    ui::Memo* InfoList = nullptr;
    ui::Label* Label2 = nullptr;  // "Open undo folder"
    ui::Label* Label3 = nullptr;  // "Clean undo folder"
    Unit0::ImageButton Button1;   // "Apply"
    Unit0::ImageButton Button2;   // "Delete"
    Unit0::ImageButton Button3;   // "Close"
    UndoState State;              // what the window's routines work on

    void CreateForm();
    // Lists the undo files and shows the first; with none, leaves only Close usable.
    void ShowForm();
    void CloseForm(ui::CloseAction& action);
    void FileBoxChange();
    void Label2Click();
    void Label3Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void Button2MouseMove();
    void Button3MouseMove();
    void WndImageMouseMove();

private:
    void DisableFileControls();
};

// The window while it is open.
extern TForm2d* Form2d;

}  // namespace Unit2d
