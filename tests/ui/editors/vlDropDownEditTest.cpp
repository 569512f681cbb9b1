// Tests of the drop-down family's settings: the drop-down, combo box and
// popup editor properties, and the row snapping of a sizeable combo list.
#include <gtest/gtest.h>

#include "platform/graphics/SysMetrics.h"
#include "ui/editors/vlDropDownEdit.h"

namespace {

// The same properties object runs through every block below, so what one block leaves is where the
// next one starts: the count of 8 rows checked here is the value that the refused 0 must leave
// alone further down.
TEST(vlDropDownEditProperties, DefaultsButtonAndGlyph)
{
    TvlComboBoxProperties p(nullptr);
    // Stops the test here when the count is wrong, because the lines below dereference Items(0).
    ASSERT_EQ(p.Buttons()->Count(), 1);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(p.GlyphButtonIndex(), 0);
    EXPECT_TRUE(p.ImmediateDropDown());
    EXPECT_TRUE(p.DropDownAutoWidth());
    EXPECT_FALSE(p.DropDownSizeable());
    EXPECT_EQ(p.DropDownRows(), 8);
    EXPECT_EQ(p.DropDownListStyle(), lsEditList);
    EXPECT_EQ(p.PopupVertAlignment(), pvaBottom);

    // A glyph turns the button into a glyph button; without one it is a
    // drop-down button again.
    TBitmap glyph;
    glyph.SetSize(8, 8);
    p.SetButtonGlyph(&glyph);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkGlyph);
    TBitmap empty;
    p.SetButtonGlyph(&empty);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);

    // The glyph moves with GlyphButtonIndex.
    p.Buttons()->Add();
    // The glyph is set while the index is still 0, so the first button holds it and the index
    // change has something to carry over to the added button.
    p.SetButtonGlyph(&glyph);
    p.SetGlyphButtonIndex(1);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_EQ(p.Buttons()->Items(1)->Kind(), bkGlyph);
    EXPECT_FALSE(p.Buttons()->Items(1)->Glyph()->Empty());

    // DropDownRows takes positive counts only.
    p.SetDropDownRows(0);
    EXPECT_EQ(p.DropDownRows(), 8);
    p.SetDropDownRows(1);
    EXPECT_EQ(p.DropDownRows(), 1);
    EXPECT_EQ(p.GetDropDownPageRowCount(), 1);

    // The list style alone decides both the editing style and whether a click on the text opens
    // the list; of the three only lsFixedList opens on a click.
    const struct {
        TvlEditDropDownListStyle Style;
        TvlEditEditingStyle Editing;
        bool OnClick;
    } styles[] = {{lsEditFixedList, esEditList, false}, {lsEditList, esEdit, false}, {lsFixedList, esFixedList, true}};
    for (const auto& s : styles) {
        p.SetDropDownListStyle(s.Style);
        EXPECT_EQ(p.GetEditingStyle(), s.Editing);
        EXPECT_EQ(p.DropDownOnClick(), s.OnClick);
    }
}

// The setters work on one object in sequence, and the width goes 250, 100 (30 raised to the
// minimum), 0, 0 (from -5), 150, then 180. Zero is exempt from the minimum, and a negative width
// becomes zero instead of being raised to 100.
TEST(vlDropDownEditProperties, PopupSizesKeepTheirMinima)
{
    TvlPopupEditProperties p(nullptr);
    EXPECT_EQ(p.PopupWidth(), 250);
    EXPECT_EQ(p.PopupHeight(), 200);
    EXPECT_EQ(p.PopupMinWidth(), 100);
    EXPECT_EQ(p.PopupMinHeight(), 100);
    EXPECT_TRUE(p.PopupSizeable());
    EXPECT_TRUE(p.ImmediatePopup());
    EXPECT_TRUE(p.PopupCapturesFocus());
    EXPECT_FALSE(p.HasLookupListInPopup());

    p.SetPopupWidth(30);
    EXPECT_EQ(p.PopupWidth(), 100);
    p.SetPopupWidth(0);
    EXPECT_EQ(p.PopupWidth(), 0);  // the popup's own width
    p.SetPopupWidth(-5);
    EXPECT_EQ(p.PopupWidth(), 0);
    // Must come before the minimum height is lowered to 0: 10 is raised to 100 only while that
    // minimum is still 100.
    p.SetPopupHeight(10);
    EXPECT_EQ(p.PopupHeight(), 100);
    p.SetPopupMinHeight(-3);
    EXPECT_EQ(p.PopupMinHeight(), 0);
    p.SetPopupWidth(150);
    p.SetPopupMinWidth(180);  // the width is raised to the new minimum
    EXPECT_EQ(p.PopupWidth(), 180);

    const struct {
        TAlignment Alignment;
        TvlPopupHorzAlignment Horz;
    } alignments[] = {{taLeftJustify, phaLeft}, {taRightJustify, phaRight}, {taCenter, phaCenter}};
    // The last pass leaves taCenter in place, which the check of the copy below relies on.
    for (const auto& a : alignments) {
        p.SetPopupAlignment(a.Alignment);
        EXPECT_EQ(p.PopupHorzAlignment(), a.Horz);
        EXPECT_EQ(p.PopupAlignment(), a.Alignment);
    }

    // A new object starts with a width of 250 and a minimum of 100, so finding 180 in both shows
    // that Assign carried them over.
    TvlPopupEditProperties copy(nullptr);
    copy.Assign(&p);
    EXPECT_EQ(copy.PopupWidth(), 180);
    EXPECT_EQ(copy.PopupMinWidth(), 180);
    EXPECT_EQ(copy.PopupAlignment(), taCenter);
}

// A control that goes away leaves the popup editor without it.
TEST(vlDropDownEditProperties, FreedPopupControlIsCleared)
{
    // Declared outside the inner block so that it outlives the control, whose destructor then has
    // to reach the properties.
    TvlPopupEditProperties p(nullptr);
    {
        TControl control(nullptr);
        p.SetPopupControl(&control);
        EXPECT_EQ(p.PopupControl(), &control);
    }
    EXPECT_EQ(p.PopupControl(), nullptr);
}

// Dragging the grip of a sizeable combo list leaves whole rows: a row that
// does not fit whole is dropped while growing and kept while shrinking.
TEST(vlComboBoxList, SnapsToWholeRows)
{
    // The bar sizes come from the system at run time, so the expected sizes that contain a bar are
    // computed from them.
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    const int hbar = GetSystemMetrics(SM_CYHSCROLL);
    // The running totals are 16, 32, 52, 68, 84, 114 and 130; the heights expected without a bar
    // are taken from these.
    const std::vector<int> rows = {16, 16, 20, 16, 16, 30, 16};
    const TvlComboListSize current{100, 52};  // three rows
    // Growing or shrinking is judged against the current height of 52: 75 lies between 68 and 84
    // and falls to 68, while 40 lies between 32 and 52 and rises to 52. A MaxHeight of 0 sets no
    // limit. Items 95 wide fit in 100 but not beside a vertical bar, so a horizontal bar is added
    // to the height.
    const struct {
        int Width, Height, MaxHeight, ScrollWidth;
        int WantWidth, WantHeight;
        const char* Name;
    } cases[] = {
        {100, 68, 0, 50, 100, 68, "exactly four rows"},
        {100, 75, 0, 50, 100, 68, "growing: the fifth row is dropped"},
        {100, 40, 0, 50, 100, 52, "shrinking: the row that passed stays"},
        {100, 32, 0, 50, 100, 32, "exactly two rows"},
        {100, 500, 0, 50, 100, 130, "all rows"},
        {100, 500, 90, 50, 100, 84, "the maximum drops the row past it"},
        {100, 75, 0, 95, 100, 52 + hbar, "a horizontal bar when the items are wider"},
        {5, 75, 0, 0, 2 * bar, 68 - 16 + hbar, "the width keeps room for both bars"},
        {100, 3, 0, 50, 100, 16, "a row at least"},
    };
    for (const auto& c : cases) {
        TvlComboListSize size{c.Width, c.Height};
        EXPECT_TRUE(SnapComboListToRows(rows, current, size, 0, c.MaxHeight, c.ScrollWidth)) << c.Name;
        EXPECT_EQ(size.Height, c.WantHeight) << c.Name;
        EXPECT_EQ(size.Width, c.WantWidth) << c.Name;
    }
    // The result is false when the requested size is the current one. True does not promise a new
    // size: the request for 40 above also gives true, though it ends at the current 52.
    TvlComboListSize same = current;
    EXPECT_FALSE(SnapComboListToRows(rows, current, same, 0, 0, 50));
}

}  // namespace

TEST(vlComboBoxProperties, TablePublishesTheMaskSettings)
{
    const TClassInfo& info = TvlComboBoxProperties::StaticClassInfo();
    for (const char* name : {"EditMask", "MaskKind", "IgnoreMaskBlank", "CaseInsensitive",
                             "AlwaysShowBlanksAndLiterals", "CharCase", "MaxLength", "DropDownListStyle", "Items"})
        EXPECT_NE(info.FindProp(QString::fromLatin1(name)), nullptr) << name;
    // The values travel through the property table by name, not through Assign, so a published
    // entry with a wrong getter or setter would show up here.
    TvlComboBoxProperties source(nullptr);
    source.SetEditMask(QStringLiteral("000"));
    source.SetIgnoreMaskBlank(true);
    TvlComboBoxProperties copy(nullptr);
    for (const char* name : {"EditMask", "IgnoreMaskBlank"}) {
        const TPropInfo* prop = info.FindProp(QString::fromLatin1(name));
        ASSERT_NE(prop, nullptr);
        SetPropValue(&copy, prop, GetPropValue(&source, prop));
    }
    EXPECT_EQ(copy.EditMask(), QStringLiteral("000"));
    EXPECT_TRUE(copy.IgnoreMaskBlank());
}
