// The "Information" window: a message and an "Ok" button. Created once at start-up; every window
// of the program shows its messages through it.
#pragma once

#include <functional>
#include <string>

#include "shared/SkinnedWindow.h"

namespace Unit5a {

class TForm5a : public ui::Form {
public:
    TForm5a();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* InfoLabel = nullptr;
    ui::Label* ActionLabel = nullptr;
    Unit0::ImageButton Button1;  // "Ok"

    void CreateForm();
    void Button1Click();
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void WndImageMouseMove();
};

extern TForm5a* Form5a;

// Puts the text into the "Information" window and shows it modally.
void ShowInformation(const std::wstring& text);

// What a window says when one of its commands failed on an error it does not expect (an
// exception, such as running out of memory on a huge list).
inline const wchar_t* const CommandFailedText = L"The command failed.";

// Runs a window's command as its control calls it. A command that fails with an exception has
// made its window idle again on the way out (its guards); the user is then told in one line, and
// the exception goes no further.
void RunCommand(const std::function<void()>& command);
// The command as a control's event: run through RunCommand.
std::function<void()> Command(std::function<void()> command);

}  // namespace Unit5a
