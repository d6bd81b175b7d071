// The registry cleaner window: seven rows of problem categories with their counts and links, the
// status line, and the "Scan"/"Stop", "Fix" and "Close" buttons. The scan runs the scan routines
// in seven phases on the window's thread, letting the message loop run between them so that
// "Stop" can end it; the fix removes what the last scan found. The window owns the cleaner's state
// (busy flag, lists, counters, search environment, data folder; see FoundItems.h) and hands it to
// the routines.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "registry/FoundItems.h"
#include "shared/SkinnedWindow.h"

namespace Unit2a {

constexpr int RowCount = 7;

// The colours of the scan flow.
constexpr COLORREF RunningRowColor = ui::clPurple;  // the caption of the row whose phase runs
constexpr COLORREF BusyCaptionColor = ui::clGray;   // "Fix" and "Close" while a scan runs

// The captions and the explanations of the seven rows, row 1 first.
extern const std::array<const wchar_t*, RowCount> RowCaptions;
extern const std::array<const wchar_t*, RowCount> RowExplanations;

// The count a row shows and tests (1-based row).
int RowItemCount(const CleanerState& state, int row);

class TForm2a : public ui::Form {
public:
    TForm2a();

    Unit0::SkinnedWindow Skin{*this, 40};
    ui::Image* WndImage = nullptr;
    ui::Label* ActionLabel = nullptr;
    // Row N (1-based) is made of RowCaption[N-1] (its caption LabelNa), RowCountLabel[N-1] (its
    // count LabelNb) and RowLink[N-1] (its link LabelNc).
    std::array<ui::Label*, RowCount> RowCaption{};
    std::array<ui::Label*, RowCount> RowCountLabel{};
    std::array<ui::Label*, RowCount> RowLink{};
    ui::Label* InfoLabel = nullptr;
    Unit0::ImageButton Button1;  // "Scan" / "Stop"
    Unit0::ImageButton Button2;  // "Fix"
    Unit0::ImageButton Button3;  // "Close"
    CleanerState State;          // what the scan and the fix work on

    void CreateForm();
    void ShowForm();
    void CloseForm(ui::CloseAction& action);
    void DestroyForm();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DetailsClick(int row);
    void FormKeyDown(WORD& key);
    void Button1MouseMove();
    void Button2MouseMove();
    void Button3MouseMove();
    void WndImageMouseMove();

private:
    void Scan();
    // The seven phases; false when a check found the scan stopped.
    bool RunPhases();
    void BeginPhase(int row);
    void EndPhase(int row);
    void EndScan();
};

extern TForm2a* Form2a;

}  // namespace Unit2a
