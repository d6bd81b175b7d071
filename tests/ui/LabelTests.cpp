/*
 * Checks that a label with auto-size off keeps the size it was added with. It also checks that one
 * added with zero size grows to fit its text while keeping its top.
 */
#include <gtest/gtest.h>

#include "ui/Form.h"

TEST(Labels, AFixedSizeLabelKeepsTheSizeItWasAddedWith) {
    ui::Form form(L"TLabelTestForm", 200, 100);
    form.DefaultFont.Size = 12;
    ui::Label* fixed = form.Add<ui::Label>(10, 20, 120, 15);
    fixed->SetAutoSize(false);
    fixed->SetCaption(L"x");
    EXPECT_EQ(fixed->Width(), 120);
    EXPECT_EQ(fixed->Height(), 15);
    EXPECT_EQ(fixed->Left(), 10);

    ui::Label* sized = form.Add<ui::Label>(10, 40, 0, 0);
    sized->SetCaption(L"Some text");
    EXPECT_GT(sized->Width(), 0) << "an auto-size label follows its text";
    EXPECT_EQ(sized->Top(), 40);
}
