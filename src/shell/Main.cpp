// Program entry. One instance runs per desktop: a later start hands its request to the running
// one (come to the front, or close with "/UNINSTALL") and ends without a window of its own.
#include <windows.h>

#include <string>

#include "shared/RegUnit.h"
#include "shared/Unit0.h"
#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "shell/InstanceMessages.h"
#include "shell/Unit1a.h"
#include "ui/Application.h"

namespace Program {

// The first command-line parameter as the entry compares it.
std::wstring StartParam;

}  // namespace Program

namespace {

void PostToInstance(HWND instance, const wchar_t* messageName, WPARAM request) {
    ::PostMessageW(instance, ::RegisterWindowMessageW(messageName), request, 0);
    ::Sleep(500);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using Program::StartParam;
    StartParam = Unit0::StartParamOf(::GetCommandLineW());
    HWND instance = ::FindWindowW(L"TForm1a", L"Zentrova");

    if (StartParam == L"/UNINSTALL") {
        if (RegUnit::RegValueExists(HKEY_CURRENT_USER, RegUnit::RunKey, RegUnit::AutostartValue))
            RegUnit::RegRemoveValue(HKEY_CURRENT_USER, RegUnit::RunKey, RegUnit::AutostartValue);
        if (instance) PostToInstance(instance, Unit1a::CloseMessageName, Unit1a::CloseRequest);
        return 0;
    }
    if (instance) {
        PostToInstance(instance, Unit1a::RestoreMessageName, Unit1a::RestoreRequest);
        return 0;
    }

    ui::Application& app = ui::App();
    app.Initialize();
    app.SetTitle(L"Zentrova");
    app.CreateForm(Unit1a::Form1a);
    app.CreateForm(Unit5a::Form5a);
    app.CreateForm(Unit5b::Form5b);
    app.Run();
    // Freeing the main window takes its icon out of the notification area.
    for (ui::Form* form : {static_cast<ui::Form*>(Unit5b::Form5b), static_cast<ui::Form*>(Unit5a::Form5a),
                           static_cast<ui::Form*>(Unit1a::Form1a)}) {
        if (form) form->Free();
    }
    return 0;
}
