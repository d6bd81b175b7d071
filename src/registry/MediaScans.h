// The scans of the registry cleaner for entries that only point at a file: registered HTML help
// files missing from their folder, registered fonts missing from the fonts folder, and the current
// user's system sounds whose current or default sound file is missing.
#pragma once

namespace Unit2a {

struct CleanerState;

// The values of "\SOFTWARE\Microsoft\Windows\HTML Help" of HKEY_LOCAL_MACHINE; adds to
// HelpSoundCount.
void ScanHtmlHelp(CleanerState& state);
// The values of "\SOFTWARE\Microsoft\Windows NT\CurrentVersion\Fonts" of HKEY_LOCAL_MACHINE,
// looked for in the fonts folder of the Windows folder; adds to FontSoundCount.
void ScanFonts(CleanerState& state);
// The ".Current" and ".Default" sounds of the events of "\AppEvents\Schemes\Apps\.Default" of
// HKEY_CURRENT_USER; adds to HelpSoundCount for ".Current" and FontSoundCount for ".Default".
void ScanSounds(CleanerState& state);

}  // namespace Unit2a
