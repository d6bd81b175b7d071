// Where the junk-file cleaner looks for files: the folders of recent documents, the shell's
// internet cache and history, the browsers' caches, the temporary folders of the user and of
// Windows, and the cache, dump and log folders of a few programs; and the cleaner's own search
// environment, built around that list.
#pragma once

#include <string>

#include "base/StringList.h"
#include "junk/JunkState.h"

namespace Unit3 {

// The folders the list is built on, each with a trailing backslash; empty when the system did not
// supply it, and then every entry built on it is left out.
struct TempFolderBases {
    int WinMajor = 7;               // the Windows major version
    std::wstring AccountName;       // the logon name of the current user
    std::wstring WinDir;            // the Windows folder
    std::wstring AppDataDir;        // roaming application data
    std::wstring LocalAppDataDir;   // local application data
    std::wstring ProgFilesDir;      // the program-files folder
    std::wstring RecentDir;         // recently used documents
    std::wstring InternetCacheDir;  // the shell's internet cache
    std::wstring HistoryDir;        // the shell's history
};

// Fills the state's Env (the system folders first; the fixed drives and the search folders last)
// and appends the folders to scan to its FolderList, which the caller has emptied.
void GetTempFolders(JunkState& state);

// The bases as the system reports them now; WinDir and ProgFilesDir are taken from env.
TempFolderBases ReadTempFolderBases(const Unit2a::SearchEnvironment& env);
// Appends the folders built on the bases, in scan order, to folders. Folders that the rows test
// for are tested now.
void AppendTempFolders(const TempFolderBases& bases, base::StringList& folders);

// The user's profile folder as the list builds it: the Windows drive, "\Documents and Settings\"
// on major version 5, else "\Users\", the account name and a backslash; "" when the drive or the
// name is unknown.
std::wstring UserProfileFolder(int winMajor, const std::wstring& winDir, const std::wstring& accountName);
// The "Path" of the section "Profile0" of a Firefox "profiles.ini", with backslashes for
// slashes; "" when the file, the section or the key is missing.
std::wstring FirefoxProfilePath(const std::wstring& profilesIni);
// The account name between the default tags of a messenger's "shared.xml": the first line from
// the second to the next-to-last whose lower-case form holds "<default>", cut after its first ">"
// and before the next "<". False when no line qualifies.
bool MessengerAccountName(const base::StringList& lines, std::wstring& account);
// Whether a folder entry is safe to empty: "X:\" or a share "\\server\share\" followed by at
// least one folder, and no name made of dots alone (which would climb out of the folder it was
// built on).
bool IsSafeFolderEntry(const std::wstring& path);

}  // namespace Unit3
