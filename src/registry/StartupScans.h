// The scans of the registry cleaner for what Windows starts or offers to remove: Run values with
// an empty command or a missing program, disabled startup entries whose command names no file,
// uninstall entries that offer no uninstall command, and installer folders that no longer exist.
#pragma once

#include <windows.h>

#include <string>

namespace Unit2a {

struct CleanerState;

// The values of "\SOFTWARE\Microsoft\Windows\CurrentVersion\Run" of root (HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE); adds to StartupCount.
void ScanRun(CleanerState& state, HKEY root);
// The disabled startup entries kept under HKEY_LOCAL_MACHINE; adds to StartupCount.
void ScanStartupReg(CleanerState& state);
// The product subkeys of the uninstall key at key (from its leading backslash) of root; adds to
// UninstallCount.
void ScanUninstall(CleanerState& state, HKEY root, const std::wstring& key);
// The folders the Windows installer recorded; adds to InstallerFolderCount.
void ScanInstallerFolders(CleanerState& state);

}  // namespace Unit2a
