// The program's message windows in tests: making the shared "Information" and "Confirmation"
// windows, telling whether one is shown, and answering the next one while its modal loop runs.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Makes the shared "Information" and "Confirmation" windows unless they exist.
void MakeMessageWindows();

// Whether the shared window is shown.
bool InformationShown();
bool ConfirmationShown();

// Receives the text of the window being answered, before the answer.
using SeenText = std::function<void(const std::wstring& text)>;

// Answers the next "Confirmation" window with a click on "Yes" or "No".
void AnswerConfirmation(bool yes, SeenText seen = nullptr);
void AnswerConfirmation(bool yes, std::wstring& question);
// Closes the next "Information" window with a click on "Ok".
void AnswerInformation(SeenText seen = nullptr);
void AnswerInformation(std::wstring& text);

}  // namespace testsupport
