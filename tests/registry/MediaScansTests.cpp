// The scans of HTML help files, fonts and sounds against entries planted in the registry of the
// test prefix and files planted in its folders.
#include <gtest/gtest.h>

#include "ScanFixture.h"
#include "base/StringList.h"
#include "base/Text.h"
#include "registry/FoundItems.h"
#include "registry/MediaScans.h"
#include "shared/RegUnit.h"
#include "support/TestSupport.h"

using namespace Unit2a;
using scantest::Finding;
using scantest::FindingsWith;
using scantest::Planted;

namespace {

// Paths without a leading backslash, as the planting helpers take them.
const std::wstring HtmlHelpPath = L"SOFTWARE\\Microsoft\\Windows\\HTML Help";
const std::wstring FontsPath = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const std::wstring SoundsPath = L"AppEvents\\Schemes\\Apps\\.Default";

// valueLine is the script line that deletes the value.
Finding MachineValueFinding(const std::wstring& keyPath, const std::wstring& name, const std::wstring& valueLine) {
    // The item puts the value name after "=". The block's header uses the full root name, and
    // valueLine is its second line.
    return {L"[HKLM]\\" + keyPath + L"=" + name, {L"[HKEY_LOCAL_MACHINE\\" + keyPath + L"]", valueLine}};
}

Finding SoundFinding(const std::wstring& event, const wchar_t* entry) {
    const std::wstring key = L"\\" + SoundsPath + L"\\" + event + entry;
    return {L"[HKCU]" + key, {L"[HKEY_CURRENT_USER" + key + L"]", L"@=-"}};
}

// Counts found items by their ending, so the test can check which counter each sound kind feeds.
int ItemsEndingWith(const CleanerState& state, const std::wstring& ending) {
    int count = 0;
    for (const auto& item : state.FoundList) count += base::EndsWith(item, ending) ? 1 : 0;
    return count;
}

class MediaScans : public scantest::ScanFixture {
protected:
    // The sound event mark + suffix with its ".Current" and ".Default" sounds; a null sound plants
    // no entry key.
    void PlantSoundEvent(const std::wstring& suffix, const wchar_t* current, const wchar_t* fallback) {
        // The event key is planted even when both sounds are null, so an event with no entries
        // still exists to be scanned.
        const std::wstring event = SoundsPath + L"\\" + mark + suffix;
        planted.Key(HKEY_CURRENT_USER, event);
        if (current) planted.String(HKEY_CURRENT_USER, event + L"\\.Current", L"", current);
        if (fallback) planted.String(HKEY_CURRENT_USER, event + L"\\.Default", L"", fallback);
    }

    Planted planted;
    testsupport::ScratchDir files;
    // A unique mark lets FindingsWith pick out this test's entries among entries already in the
    // registry.
    const std::wstring mark = testsupport::UniqueName(L"ztmedia");
};

}  // namespace

// Each help value names a file, and its data names the folder to look in. A found file is not
// reported, whether the folder has a trailing backslash (a), lacks one (b), is given as an
// expanded variable (c), or is in quotes (sub\e). d exists only in the Windows folder and is
// reported, so that folder is not searched. Empty or blank data (f, g) is not reported. h cannot
// exist and is reported with its backslash and quotes escaped. i is excluded through upper-case
// text, so exclusion ignores case.
TEST_F(MediaScans, HelpFilesAreLookedForInTheFolderTheirDataNames) {
    const std::wstring folder = files.Path();
    for (const wchar_t* file : {L"a.chm", L"b.chm", L"c.chm", L"sub\\e.chm"}) files.MakeFile(mark + file);
    planted.File(state.Env.WinDir + mark + L"d.chm");
    testsupport::EnvironmentVariable variable(L"ZT_HELP_DIR", folder);
    auto help = [&](const std::wstring& name, const std::wstring& data) {
        planted.String(HKEY_LOCAL_MACHINE, HtmlHelpPath, mark + name, data);
    };
    help(L"a.chm", folder);
    help(L"b.chm", folder.substr(0, folder.size() - 1));
    help(L"c.chm", L"%ZT_HELP_DIR%");
    help(L"d.chm", folder);
    help(L"sub\\e.chm", L"\"" + folder + L"\"");
    help(L"f.chm", L"");
    help(L"g.chm", L"   ");
    help(L"h\\\"x\".chm", folder);
    help(L"i.chm", folder);
    state.ExclusionList.Add(L"[HKLM]\\" + HtmlHelpPath + L"=" + mark + L"I.CHM");

    ScanHtmlHelp(state);

    EXPECT_EQ(FindingsWith(mark),
              (std::vector<Finding>{
                  MachineValueFinding(HtmlHelpPath, mark + L"d.chm", L"\"" + mark + L"d.chm\"=-"),
                  MachineValueFinding(HtmlHelpPath, mark + L"h\\\"x\".chm", L"\"" + mark + L"h\\\\\\\"x\\\".chm\"=-"),
              }));
    // Every help finding lands in HelpSoundCount, and no other counter changes.
    EXPECT_EQ(state.HelpSoundCount, state.FoundList.Count());
    EXPECT_EQ(SumOfCounters(state), state.HelpSoundCount);
}

// A bare file name is looked up in the Fonts folder under the Windows folder, and a full path is
// tested as it stands. Of the entries with missing files, the excluded one is skipped because its
// lower-case exclusion still matches " Excluded". The empty entry is not reported.
TEST_F(MediaScans, FontsAreLookedForByFileNameInTheFontsFolderOrByTheirFullPath) {
    const std::wstring fontsFolder = state.Env.WinDir + L"Fonts\\";
    const std::wstring present = planted.File(fontsFolder + mark + L"present.ttf");
    auto font = [&](const std::wstring& name, const std::wstring& file) {
        planted.String(HKEY_LOCAL_MACHINE, FontsPath, mark + name, file);
    };
    font(L" Present (TrueType)", mark + L"present.ttf");
    font(L" Full path (TrueType)", present);
    font(L" Full path gone (TrueType)", fontsFolder + mark + L"gone.ttf");
    font(L" Gone (TrueType)", mark + L"gone.ttf");
    font(L" Empty", L"");
    font(L" Excluded", mark + L"gone.ttf");
    state.ExclusionList.Add(L"[HKLM]\\" + FontsPath + L"=" + mark + L" excluded");

    ScanFonts(state);

    auto finding = [&](const std::wstring& name) {
        return MachineValueFinding(FontsPath, mark + name, L"\"" + mark + name + L"\"=-");
    };
    EXPECT_EQ(FindingsWith(mark),
              (std::vector<Finding>{finding(L" Full path gone (TrueType)"), finding(L" Gone (TrueType)")}));
    // Font findings are all counted in FontSoundCount.
    EXPECT_EQ(state.FontSoundCount, state.FoundList.Count());
    EXPECT_EQ(SumOfCounters(state), state.FontSoundCount);
}

// The .Current and .Default sounds of each event are judged separately, with .Current reported
// first. Event a reports only its missing .Default, and b reports both sounds. c, with an empty
// sound and no .Default, reports nothing. In d, the bare name in a PATH folder is found, while the
// one in an unsearched subfolder is reported. e expands its variable and skips the blank .Default.
// f skips only its excluded .Current.
TEST_F(MediaScans, SoundsAreReportedPerEntryCurrentBeforeDefault) {
    const std::wstring present = files.MakeFile(L"present.wav");
    const std::wstring gone = files.Path() + L"gone.wav";
    const std::wstring searchFolder = files.MakeDir(L"search");
    files.MakeFile(L"search\\" + mark + L"searched.wav");
    files.MakeFile(L"elsewhere\\" + mark + L"elsewhere.wav");
    state.Env.PathList.Add(searchFolder);
    testsupport::EnvironmentVariable variable(L"ZT_SOUND_DIR", files.Path());
    testsupport::CurrentDirectory current(files.Path());
    const std::wstring searched = mark + L"searched.wav";
    const std::wstring elsewhere = mark + L"elsewhere.wav";
    PlantSoundEvent(L"_a_defaultgone", present.c_str(), gone.c_str());
    PlantSoundEvent(L"_b_bothgone", gone.c_str(), gone.c_str());
    PlantSoundEvent(L"_c_empty", L"", nullptr);
    PlantSoundEvent(L"_d_barenames", searched.c_str(), elsewhere.c_str());
    PlantSoundEvent(L"_e_variable", L"%ZT_SOUND_DIR%present.wav", L"  ");
    PlantSoundEvent(L"_f_excluded", gone.c_str(), gone.c_str());
    state.ExclusionList.Add(L"[HKCU]\\" + SoundsPath + L"\\" + mark + L"_f_excluded\\.Current");

    ScanSounds(state);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{
                                      SoundFinding(mark + L"_a_defaultgone", L"\\.Default"),
                                      SoundFinding(mark + L"_b_bothgone", L"\\.Current"),
                                      SoundFinding(mark + L"_b_bothgone", L"\\.Default"),
                                      SoundFinding(mark + L"_d_barenames", L"\\.Default"),
                                      SoundFinding(mark + L"_f_excluded", L"\\.Default"),
                                  }));
    // .Current findings are counted in HelpSoundCount and .Default findings in FontSoundCount.
    EXPECT_EQ(state.HelpSoundCount, ItemsEndingWith(state, L"\\.Current"));
    EXPECT_EQ(state.FontSoundCount, ItemsEndingWith(state, L"\\.Default"));
    EXPECT_EQ(SumOfCounters(state), state.FoundList.Count());
}

TEST_F(MediaScans, StopNeverFallsBetweenTheTwoSoundsOfOneEvent) {
    const std::wstring gone = files.Path() + L"gone.wav";
    PlantSoundEvent(L"_a", gone.c_str(), gone.c_str());
    PlantSoundEvent(L"_b", gone.c_str(), gone.c_str());
    base::StringList names;
    RegUnit::RegGetKeyNames(HKEY_CURRENT_USER, SoundsPath, names);
    // _a must be listed before _b so that the stop falls between the two events.
    ASSERT_LT(names.IndexOf(mark + L"_a"), names.IndexOf(mark + L"_b"));

    const Finding first = SoundFinding(mark + L"_a", L"\\.Current");
    // Busy is cleared as soon as _a's .Current is found. _a's .Default is still reported, _b is
    // not, and every event name still takes one step.
    scantest::StopWhen stop(state.Busy, [&] { return state.FoundList.IndexOf(first.Item) >= 0; });
    ScanSounds(state);

    EXPECT_EQ(FindingsWith(mark), (std::vector<Finding>{first, SoundFinding(mark + L"_a", L"\\.Default")}));
    EXPECT_FALSE(state.Busy);
    EXPECT_EQ(stop.Steps(), names.Count());
}
