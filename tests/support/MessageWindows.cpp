/*
 * Gives tests control of the shared message windows. MakeMessageWindows creates each form only
 * when its pointer is still empty. The Shown checks test the pointer before its visibility. Each
 * Answer call queues a WhenReady action: once the window shows inside its modal loop, the action
 * hands the label's caption to the callback and then clicks the chosen button.
 */
#include "support/MessageWindows.h"

#include "shared/Unit5a.h"
#include "shared/Unit5b.h"
#include "support/UiDriver.h"

namespace testsupport {

using Unit5a::Form5a;
using Unit5b::Form5b;

void MakeMessageWindows() {
    if (!Form5a) Form5a = ui::MakeForm<Unit5a::TForm5a>();
    if (!Form5b) Form5b = ui::MakeForm<Unit5b::TForm5b>();
}

bool InformationShown() { return Form5a && Form5a->Visible(); }
bool ConfirmationShown() { return Form5b && Form5b->Visible(); }

void AnswerConfirmation(bool yes, SeenText seen) {
    WhenReady(ConfirmationShown, [yes, seen] {
        if (seen) seen(Form5b->InfoLabel->Caption());
        // Yes clicks Button1 and No clicks Button2; the caption is read before the click closes
        // the window.
        ClickOn(yes ? *Form5b->Button1.A : *Form5b->Button2.A);
    });
}

void AnswerConfirmation(bool yes, std::wstring& question) {
    AnswerConfirmation(yes, [&question](const std::wstring& text) { question = text; });
}

void AnswerInformation(SeenText seen) {
    WhenReady(InformationShown, [seen] {
        if (seen) seen(Form5a->InfoLabel->Caption());
        ClickOn(*Form5a->Button1.A);
    });
}

void AnswerInformation(std::wstring& text) {
    AnswerInformation([&text](const std::wstring& shown) { text = shown; });
}

}  // namespace testsupport
