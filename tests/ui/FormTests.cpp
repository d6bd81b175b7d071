// Forms of the toolkit: how controls take their place when they are added.
#include <gtest/gtest.h>

#include "ui/Form.h"

// Adds one label with auto-size turned off and checks it keeps exactly the place given. A second
// label is added with zero size and checks that it grows to fit its text.
TEST(Form, AddedLabelsKeepTheirGivenSizeOnceFixedAndFollowTheirTextOtherwise) {
    ui::Form form(L"TFormSizes", 200, 100);
    form.DefaultFont.Size = 12;
    ui::Label* fixed = form.Add<ui::Label>(30, 20, 120, 40);
    // Auto-size is turned off before the caption is set, so the text cannot resize the label.
    fixed->SetAutoSize(false);
    fixed->SetCaption(L"Some text");
    EXPECT_EQ(fixed->Left(), 30);
    EXPECT_EQ(fixed->Top(), 20);
    EXPECT_EQ(fixed->Width(), 120);
    EXPECT_EQ(fixed->Height(), 40);
    // The point 140,55 lies inside the label's area of 30..150 by 20..60, near its far corner.
    EXPECT_EQ(form.ControlAt(140, 55), fixed) << "clicks reach the whole of the given area";

    ui::Label* automatic = form.Add<ui::Label>(10, 70, 0, 0);
    automatic->SetCaption(L"Some text");
    EXPECT_EQ(automatic->Left(), 10);
    EXPECT_GT(automatic->Width(), 0);
    EXPECT_GT(automatic->Height(), 0);
}
