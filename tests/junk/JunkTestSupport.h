// What the junk-cleaner tests share: a fixture that resets the cleaner's state, a stop that a
// test arranges from the message loop, a scratch key of the registry whose name no skip word
// matches, and symbolic links made on the host when the system call cannot make them.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "junk/JunkState.h"
#include "support/UiDriver.h"

namespace junktest {

// A cleaner's state of its own with Busy set and Env filled, and no message-loop hook.
class JunkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Clears Busy at the first message-loop run at which stopWhen() holds, as a confirmed Stop does.
    void StopWhen(std::function<bool()> stopWhen);

    Unit3::JunkState Junk;

private:
    std::optional<testsupport::StopWhen> stop_;
};

// HKEY_CURRENT_USER\Software\<name> (or another root), the name holding no word the walk skips;
// empty when the test starts and removed with its subtree when it ends.
class SoftwareKey {
public:
    explicit SoftwareKey(HKEY root = HKEY_CURRENT_USER);
    ~SoftwareKey();
    // "Software\<name>" and "\Software\<name>" (as the walk names it).
    const std::wstring& Path() const { return path_; }
    std::wstring WalkPath() const { return L"\\" + path_; }

private:
    HKEY root_;
    std::wstring path_;
};

// A symbolic link to a folder or a file, removed (the link, never its target) when the test ends.
// Where the system call does not make one (Wine 8 answers success without making it), it is made
// as a symbolic link of the host, which Wine lists as a folder link. Made() is false when neither
// works, and for a target outside drive C: of the test prefix, which no test may reach.
class SymbolicLink {
public:
    SymbolicLink(const std::wstring& link, const std::wstring& target, bool folder);
    ~SymbolicLink();
    bool Made() const { return made_; }

private:
    std::wstring link_;
    bool made_ = false;
};

// Moves a folder (given without its trailing backslash) aside to the same name plus ".old" and
// puts a link to target in its place, as someone who swaps a folder between a scan and a clean
// would. Null when either step fails.
std::unique_ptr<SymbolicLink> SwapForLink(const std::wstring& folder, const std::wstring& target);

}  // namespace junktest
