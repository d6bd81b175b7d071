// The registry cleaner's scans of HKEY_CLASSES_ROOT: its top keys (empty keys, icons, extensions
// whose class is gone, class references, open and edit commands) and its class identifiers
// (application identifiers, type libraries, servers, toolbox bitmaps).
#pragma once

namespace Unit2a {

struct CleanerState;

// The top keys of HKEY_CLASSES_ROOT (ExtensionCount and RegProgramCount).
void ScanClassesRoot(CleanerState& state);
// The subkeys of HKEY_CLASSES_ROOT\CLSID (RegProgramCount and ComCount).
void ScanClsid(CleanerState& state);

}  // namespace Unit2a
