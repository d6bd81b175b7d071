// The scans of the registry cleaner over HKEY_CLASSES_ROOT for interface registrations whose type
// library or proxy/stub class is not registered, type libraries whose file is missing, and
// registered applications whose open or edit command names a missing program.
#pragma once

namespace Unit2a {

struct CleanerState;

// Each reference subkey ("\TypeLib", "\ProxyStubClsid", "\ProxyStubClsid32") of every interface
// that names an unregistered library or class; adds to ComCount.
void ScanInterfaces(CleanerState& state);
// The "win32" and "win64" keys of language 0 of the first version of every type library whose
// file is missing; adds to ComCount.
void ScanTypeLibs(CleanerState& state);
// The open and edit command keys of every registered application whose program is missing; adds
// to ProgramPathCount.
void ScanApplications(CleanerState& state);

}  // namespace Unit2a
