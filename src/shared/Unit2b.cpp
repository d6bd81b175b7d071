/*
 * Runs the "Details" window. ShowDetailsWindow makes a fresh window for each call, fills its list,
 * shows it modally, then releases it and clears the global pointer. CreateForm sets DetailsFile
 * inside the data folder, so DataDir must already be set when a window is made. "View in notepad"
 * writes the list to that file and hands it to OpenDocument. Closing the window deletes the file
 * again.
 */
#include "shared/Unit2b.h"

#include <shellapi.h>

#include "shared/PathTests.h"
#include "shared/Unit0.h"
#include "shared/Unit5a.h"

namespace Unit2b {

using namespace Unit0;

TForm2b* Form2b = nullptr;
std::wstring DetailsFile;

// The default handler leaves the verb empty, so the shell runs the file's default action. The
// result of the call is not checked.
std::function<void(HWND, const std::wstring&)> OpenDocument = [](HWND owner, const std::wstring& path) {
    ::ShellExecuteW(owner, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
};

TForm2b::TForm2b() : ui::Form(L"TForm2b", 399, 461) {
    SetCaption(L"Details");
    Position = ui::FormPosition::DesktopCenter;
    DefaultFont = MakeFont(L"Arial", 11, true);
    WndImage = Skin.AddWndImage([this] { WndImageMouseMove(); });
    ActionLabel = Add<ui::Label>(24, 56, 0, 0);
    ActionLabel->SetFont(MakeFont(L"Verdana", 16, true));
    ActionLabel->SetCaption(L"Details");
    InfoList = Add<ui::Memo>(24, 80, 350, 281);
    InfoList->TabOrder = 0;
    InfoList->OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
    Label1 = Add<ui::Label>(28, 372, 0, 0);
    Label1->SetFont(MakeFont(L"Arial", 11, true, ui::clBlue, true));
    Label1->SetCaption(L"View in notepad");
    Label1->SetCursor(ui::Cursor::HandPoint);
    Label1->OnClick = [this] { Label1Click(); };
    Button1 = Skin.AddImageButton(270, 370, L"Close", 300, 377, MakeFont(L"Verdana", 12, true),
                                  [this] { Button1Click(); }, [this] { Button1MouseMove(); });
    OnCreate = [this] { CreateForm(); };
    OnClose = [this](ui::CloseAction& action) { CloseForm(action); };
    OnKeyDown = [this](WORD& key) { FormKeyDown(key); };
}

void TForm2b::CreateForm() {
    Skin.Load(L"Form2");
    DetailsFile = DataDir + L"Details.txt";
}

void TForm2b::CloseForm(ui::CloseAction&) {
    if (Unit2a::FileExists(DetailsFile)) ::DeleteFileW(DetailsFile.c_str());
}

void TForm2b::Label1Click() {
    // The old file is deleted first, so a save that writes nothing cannot leave an earlier list
    // behind; the existence check after the save then skips opening.
    if (Unit2a::FileExists(DetailsFile)) ::DeleteFileW(DetailsFile.c_str());
    InfoList->Lines().SaveToFile(DetailsFile);
    if (Unit2a::FileExists(DetailsFile) && OpenDocument)
        OpenDocument(Handle(), DetailsFile);
}

void TForm2b::Button1Click() { Close(); }

void TForm2b::FormKeyDown(WORD& key) { Skin.CloseOnEscape(key); }

void TForm2b::Button1MouseMove() { Skin.Hover(Button1); }

void TForm2b::WndImageMouseMove() { Skin.ShowAllNormal(); }

void ShowDetailsWindow(const base::StringList& list, const std::wstring& emptyMessage) {
    Form2b = ui::MakeForm<TForm2b>();
    // An empty list still creates and releases a window, which is never shown; the message goes to
    // the shared "Information" window instead.
    if (!list.Empty()) {
        Form2b->InfoList->SetLines(list);
        Form2b->ShowModal();
    } else {
        Unit5a::ShowInformation(emptyMessage);
    }
    Form2b->Release();
    Form2b = nullptr;
}

}  // namespace Unit2b
