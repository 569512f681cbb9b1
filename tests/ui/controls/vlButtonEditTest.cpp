// The button editor: one default ellipsis button that Ctrl+Enter clicks,
// and buttons read from a stream replace it.
#include "ui/controls/vlButtonEdit.h"

#include <gtest/gtest.h>

#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "tests/ui/foundation/ControlFixtures.h"

namespace {

// Checks a button editor through its property objects, simulated key presses and round trips
// through a memory stream. The key test puts an editor on the fixture's form, where the click
// handler appends the reported button index to Clicks for comparison after both presses. The
// streaming tests change an editor without an owner, write it, rewind and read into a second
// editor, then look at what arrived. The last test runs the unit's startup and finalization by
// hand, and looks the properties class up after both.
struct vlButtonEditTest : TControlUnitFixture {
    std::vector<int> Clicks;
    void buttonClick(TObject*, int AIndex) { Clicks.push_back(AIndex); }
};

TEST_F(vlButtonEditTest, OneDefaultEllipsisButtonThatCtrlEnterClicks)
{
    auto* edit = new TvlButtonEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 120, 21);
    Form->Show();
    TvlEditButtons* buttons = edit->Properties()->Buttons();
    ASSERT_EQ(buttons->Count(), 1);
    EXPECT_EQ(buttons->Items(0)->Kind(), bkEllipsis);
    EXPECT_TRUE(buttons->Items(0)->Default());
    // 16397 is 16384 + 13: the Ctrl bit of a shortcut plus the Enter code sent below.
    EXPECT_EQ(edit->Properties()->ClickKey(), TShortCut(16397));
    edit->Properties()->OnButtonClick = TvlEditButtonClickEvent(this, &vlButtonEditTest::buttonClick);
    uint16_t key = 13;
    edit->KeyDown(key, TShiftState{ssCtrl});
    EXPECT_EQ(Clicks, std::vector<int>{0});
    // KeyDown may change the variable it is given, so the code is set again. Enter without Ctrl is
    // not the click key, so Clicks must stay at one entry.
    key = 13;
    edit->KeyDown(key, TShiftState{});
    EXPECT_EQ(Clicks.size(), 1u);
}

TEST_F(vlButtonEditTest, StreamedButtonsReplaceTheDefaultOne)
{
    TvlButtonEdit source(nullptr);
    TvlEditButtons* buttons = source.Properties()->Buttons();
    // The default button changes its kind and a second one joins it. Were the stream's buttons
    // appended to the ellipsis button the loaded editor starts with, the count would be 3 and item
    // 0 would still be bkEllipsis.
    buttons->Items(0)->SetKind(bkGlyph);
    buttons->Add()->SetCaption(QStringLiteral("Go"));
    TMemoryStream stream;
    WriteComponent(&stream, &source);
    // Writing leaves the position at the end; reading needs it back at the start.
    stream.SetPosition(0);
    TvlButtonEdit loaded(nullptr);
    ReadComponent(&stream, &loaded);
    TvlEditButtons* read = loaded.Properties()->Buttons();
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->Items(0)->Kind(), bkGlyph);
    EXPECT_EQ(read->Items(1)->Caption(), QStringLiteral("Go"));
}

TEST_F(vlButtonEditTest, MaskSettingsStreamAndMaskTheText)
{
    TvlButtonEdit source(nullptr);
    // The 1 in the mask's second field keeps literals in the value, so the value set further down
    // carries its brackets, space and dash.
    source.Properties()->SetEditMask(QStringLiteral("!(999) 000-0000;1;_"));
    source.Properties()->SetIgnoreMaskBlank(true);
    source.Properties()->SetCaseInsensitive(false);
    TMemoryStream stream;
    WriteComponent(&stream, &source);
    stream.SetPosition(0);
    TvlButtonEdit loaded(nullptr);
    ReadComponent(&stream, &loaded);
    EXPECT_EQ(loaded.Properties()->EditMask(), QStringLiteral("!(999) 000-0000;1;_"));
    EXPECT_TRUE(loaded.Properties()->IgnoreMaskBlank());
    EXPECT_FALSE(loaded.Properties()->CaseInsensitive());
    // The editor is a masked editor: the mask decides what it shows.
    TvlCustomMaskEdit* masked = &loaded;
    masked->SetEditValue(Variant(QStringLiteral("(555) 123-4567")));
    EXPECT_TRUE(masked->IsMasked());
    EXPECT_EQ(loaded.Text(), QStringLiteral("(555) 123-4567"));
}

TEST_F(vlButtonEditTest, ClickKeyViewStyleTextsAndStylesStream)
{
    TvlButtonEdit source(nullptr);
    source.Properties()->SetClickKey(TShortCut(scCtrl | 'K'));
    source.Properties()->SetViewStyle(vsButtonsOnly);
    source.SetTextHint(QStringLiteral("Pick one"));
    source.Style()->SetButtonStyle(btsFlat);
    source.Style()->SetButtonTransparency(ebtInactive);
    // GetStyle is cast down to reach the button members. The active style gets a value unlike the
    // normal style's btsFlat, so an inherited value can't pass for a streamed one.
    auto* focused = static_cast<TvlEditStyle*>(source.Styles()->GetStyle(csActive));
    focused->SetButtonStyle(btsUltraFlat);
    // A state style writes only its own button style; the transparency is
    // the normal style's for all four.
    EXPECT_TRUE(IsStoredProp(focused, QStringLiteral("ButtonStyle")));
    EXPECT_FALSE(IsStoredProp(focused, QStringLiteral("ButtonTransparency")));
    EXPECT_FALSE(IsStoredProp(focused, QStringLiteral("StyleController")));

    TMemoryStream stream;
    WriteComponent(&stream, &source);
    stream.SetPosition(0);
    TvlButtonEdit loaded(nullptr);
    ReadComponent(&stream, &loaded);
    EXPECT_EQ(loaded.Properties()->ClickKey(), TShortCut(scCtrl | 'K'));
    EXPECT_EQ(loaded.Properties()->ViewStyle(), vsButtonsOnly);
    // The source never sets HideCursor; it comes with the buttons-only view style.
    EXPECT_TRUE(loaded.Properties()->HideCursor());
    EXPECT_EQ(loaded.TextHint(), QStringLiteral("Pick one"));
    EXPECT_EQ(loaded.Style()->ButtonStyle(), btsFlat);
    EXPECT_EQ(loaded.Style()->ButtonTransparency(), ebtInactive);
    auto* loadedFocused = static_cast<TvlEditStyle*>(loaded.Styles()->GetStyle(csActive));
    EXPECT_EQ(loadedFocused->ButtonStyle(), btsUltraFlat);
    // The value must also arrive as the style's own, not merely read the same.
    EXPECT_TRUE(loadedFocused->IsValueAssigned(svButtonStyle));
}

TEST_F(vlButtonEditTest, RegisteredUnderItsDescription)
{
    TStartupList units;
    AddvlButtonEditUnit(units);
    units.Initialize();
    const TvlClass cls = FindEditPropertiesClass(QStringLiteral("TvlButtonEditProperties"));
    ASSERT_EQ(cls, &TvlButtonEditProperties::StaticClassInfo());
    auto props = CreateEditProperties(cls, nullptr);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->Buttons()->Count(), 1);
    const int index = GetRegisteredEditProperties()->IndexOf(cls);
    EXPECT_EQ(GetRegisteredEditProperties()->RegistrationTexts(index),
              QStringLiteral("ButtonEdit|Represents an edit control with embedded buttons"));
    // Finalizing takes the class out of the registry again, so the lookup by name must then find
    // nothing.
    units.Finalize();
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlButtonEditProperties")), nullptr);
}

}  // namespace
