// The requests a later start of the program hands to the running instance: a registered window
// message of this name, posted to the main window with this first parameter. The main window
// answers a message only with its own request.
#pragma once

#include <windows.h>

namespace Unit1a {

// Come to the front.
inline const wchar_t* const RestoreMessageName = L"ZTRRestore";
constexpr WPARAM RestoreRequest = 1034;
// Close, as after "/UNINSTALL".
inline const wchar_t* const CloseMessageName = L"ZTRClose";
constexpr WPARAM CloseRequest = 1134;

}  // namespace Unit1a
