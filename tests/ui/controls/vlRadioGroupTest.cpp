// Tests of the button group's columns, rows and button rectangles and of the
// radio group: value to item mapping, its child buttons kept in step with
// the items, arrow keys, loading, the tab order and registration.
#include <gtest/gtest.h>

#include <QWindow>

#include "platform/graphics/DeviceContext.h"
#include "platform/rtl/Filer.h"
#include "tests/harness/XPointer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlRadioGroup.h"

namespace {

// Checks the group on three levels: its properties alone, the view data and view info calculated
// without a control, and a live group with child buttons. The layout tests share one path: the
// properties create view data for a style, Calculate fills a view info, and rectangles or the
// checked index are read from that. The live tests use RadioGroupControl, whose make logs the
// click and change handlers into Events, so both their order and their absence can be tested.
// RadioGroupX11 repeats the keyboard path with keys from a real X server and skips itself where
// none can be used.
TEST(ButtonGroupProperties, ColumnsAreBalancedAndAtLeastOne)
{
    TvlCustomButtonGroupProperties p(nullptr);
    EXPECT_EQ(p.GetSupportedOperations(), 0x58Fu);
    for (int i = 0; i < 5; ++i)
        p.Items()->Add();
    // The first items add a single bit, 0x20, to the operations: 0x58F without items becomes
    // 0x5AF.
    EXPECT_EQ(p.GetSupportedOperations(), 0x5AFu);
    p.SetColumns(3);
    EXPECT_EQ(p.GetColumnCount(), 3);
    // Five items in 3 columns need 5 / 3 rounded up, so 2 rows. After one is deleted, 4 items
    // still need 2 rows, and 2 rows fill only 4 / 2 = 2 columns, so the third is dropped from the
    // count though Columns was set to 3.
    EXPECT_EQ(p.GetRowCount(), 2);
    p.Items()->Delete(4);
    EXPECT_EQ(p.GetColumnCount(), 2);  // 4 items in 3 columns: 2 x 2
    EXPECT_EQ(p.GetRowCount(), 2);
    // Zero and negative settings are both raised to 1, so code that divides by Columns() never
    // meets a zero.
    p.SetColumns(0);
    EXPECT_EQ(p.Columns(), 1);
    p.SetColumns(-5);
    EXPECT_EQ(p.Columns(), 1);
    EXPECT_TRUE(p.GetSpecialFeatures() & 2u);

    TvlCustomRadioGroupProperties radio(nullptr);
    for (int i = 0; i < 4; ++i)
        radio.Items()->Add();
    radio.SetColumns(3);
    EXPECT_EQ(radio.GetColumnCount(), 3);  // not balanced: the third column empty
    EXPECT_EQ(radio.GetRowCount(), 2);
    // The radio group keeps the operations of the plain group with items and adds two bits that
    // are not among them.
    EXPECT_EQ(radio.GetSupportedOperations(), 0x5AFu | 0x210u);
}

TEST(ButtonGroupLayout, RowsShareTheHeightAndCentreTheRemainder)
{
    TvlCustomRadioGroupProperties p(nullptr);
    for (const char* c : {"A", "B", "C"})
        p.Items()->Add()->SetCaption(String::fromLatin1(c));
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    // Three rows share the height in whole pixels and half of the rest goes above the first: 100
    // gives 33 each with 1 left, and 1 / 2 is 0; 101 leaves 2, so the first row starts at 1.
    for (const auto& [height, firstTop] : {std::pair{100, 0}, std::pair{101, 1}}) {
        auto data = p.CreateViewData(&style, true);
        auto info = p.CreateViewInfo();
        data->Calculate(GetScreenCanvas(), Rect(0, 0, 80, height), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
        // The cast holds because the view info was created by the radio group properties
        // themselves; the base pointer has no access to GroupButtons.
        auto* vi = static_cast<TvlButtonGroupViewInfo*>(info.get());
        ASSERT_EQ(vi->GroupButtons.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const TRect& r = vi->GroupButton(i)->Bounds;
            EXPECT_EQ(r.Height(), 33);
            EXPECT_EQ(r.Top, firstTop + 33 * i);
            EXPECT_EQ(r.Left, 1);       // in place: indent 1
            EXPECT_EQ(r.Width(), 78);   // width - 2
        }
    }
}

TEST(ButtonGroupLayout, ContentSizeFollowsCaptionsColumnsAndWrapping)
{
    TvlCustomRadioGroupProperties p(nullptr);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    TFont font;
    style.SetFont(&font);
    TvlCanvas* canvas = GetScreenCanvas();
    // View data is created anew for each measurement, so a change of the columns, captions or
    // wrapping made between two calls is taken in. An AMaxWidth of -1 asks for the natural size,
    // while a positive one comes back as the width.
    auto measure = [&](int AMaxWidth) {
        auto data = p.CreateViewData(&style, true);
        TvlEditMeasureParams params;
        params.MaxWidth = AMaxWidth;
        return data->MeasureContentCore(canvas, Variant(), params);
    };
    // The shared screen canvas gets the same font as the style, so that heights and widths
    // measured here by hand can be compared with those of the group.
    canvas->SetFont(&font);
    const int zg = canvas->TextHeight(QStringLiteral("Zg"));
    const TSize empty = measure(-1);
    // Without items there is no width to ask for, but the height still covers a line of text, so
    // an empty group does not collapse.
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GE(empty.cy, zg);
    EXPECT_EQ(measure(90), (TSize{90, empty.cy}));

    for (const char* c : {"A", "&Bbbbbb", "C", "D"})
        p.Items()->Add()->SetCaption(String::fromLatin1(c));
    auto data = p.CreateViewData(&style, true);
    auto info = p.CreateViewInfo();
    // This layout is calculated only to learn GlyphSize, which is filled in along the way; its
    // rectangles are not looked at.
    data->Calculate(canvas, Rect(0, 0, 80, 80), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
    const TSize glyph = static_cast<TvlButtonGroupViewInfo*>(info.get())->GlyphSize;
    // Selects the font again before measuring by hand, whatever the calculation left on the shared
    // canvas.
    canvas->SetFont(&font);
    const int widest = canvas->TextWidth(QStringLiteral("Bbbbbb"));  // the accelerator mark takes no room
    const TSize one = measure(-1);
    p.SetColumns(2);
    const TSize two = measure(-1);
    // Each column is as wide as the widest caption plus the glyph and 7 pixels, so the second
    // column adds just that: with a caption of 40 and a glyph of 13 it would add 60. Four items in
    // two columns also halve the rows from 4 to 2, hence the doubled height in the next check.
    EXPECT_EQ(two.cx - one.cx, widest + 7 + glyph.cx);
    EXPECT_EQ(one.cy, 2 * two.cy);

    // A given width is kept; wrapped captions make the rows taller.
    p.Items()->Items(1)->SetCaption(String::fromLatin1("a caption long enough to wrap"));
    // Both measurements use the same width of 120 and the same long caption, so the only thing
    // that can make the second one taller is the word wrap switched on in between.
    const TSize single = measure(120);
    p.SetWordWrap(true);
    const TSize wrapped = measure(120);
    EXPECT_EQ(single.cx, 120);
    EXPECT_EQ(wrapped.cx, 120);
    EXPECT_GT(wrapped.cy, single.cy);
}

TEST(RadioGroupProperties, ValuesMapToItemsByExactComparison)
{
    TvlCustomRadioGroupProperties p(nullptr);
    p.Items()->Add()->SetCaption(String::fromLatin1("A"));
    // Only this item gets a value of its own. The first keeps none and is known by its caption, so
    // the lookups below cover both kinds.
    TvlRadioGroupItem* b = p.Items()->Add();
    b->SetCaption(String::fromLatin1("B"));
    b->SetValue(2);
    EXPECT_EQ(p.GetItemIndexOfValue(Variant(2)), 1);
    // The number and its text both find the item with value 2, whereas letter case counts: "A"
    // gives 0 and "a" gives -1. A value that no item has, such as 3.5, gives -1 as well.
    EXPECT_EQ(p.GetItemIndexOfValue(Variant("2")), 1);
    EXPECT_EQ(p.GetItemIndexOfValue(Variant("A")), 0);
    EXPECT_EQ(p.GetItemIndexOfValue(Null()), -1);
    EXPECT_EQ(p.GetItemIndexOfValue(Variant("a")), -1);
    EXPECT_EQ(p.GetItemIndexOfValue(Variant(3.5)), -1);
    EXPECT_EQ(p.GetDisplayText(Variant(2)), String::fromLatin1("B"));
    p.SetDefaultCaption(String::fromLatin1("(none)"));
    // A value without an item is shown as DefaultCaption instead of the raw value: 9 reads
    // "(none)", not "9".
    EXPECT_EQ(p.GetDisplayText(Variant(9)), String::fromLatin1("(none)"));
    EXPECT_TRUE(p.CompareDisplayValues(Variant(2), Variant("2")));
    // The way back follows the same rule: the first item has no value set, so its caption "A" is
    // the value, while the second gives the number 2. Index -1 turns into Null.
    EXPECT_EQ(p.GetValueOfItemIndex(0).AsString(), String::fromLatin1("A"));
    EXPECT_EQ(p.GetValueOfItemIndex(1).AsInteger(), 2);
    EXPECT_TRUE(VarIsNull(p.GetValueOfItemIndex(-1)));

    // An item with a Null value and an empty caption takes Null.
    p.Items()->Add();
    EXPECT_EQ(p.GetItemIndexOfValue(Null()), 2);
}

TEST(RadioGroupProperties, PreviewShowsTheFirstItemChecked)
{
    TvlCustomRadioGroupProperties p(nullptr);
    p.Items()->Add()->SetCaption(String::fromLatin1("A"));
    p.Items()->Add()->SetCaption(String::fromLatin1("B"));
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    // The third argument asks for preview view data, which marks item 0 whatever value is handed
    // in, here "B" of item 1.
    auto data = p.CreateViewData(&style, true, true);
    auto info = p.CreateViewInfo();
    data->Calculate(GetScreenCanvas(), Rect(0, 0, 80, 40), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
    data->EditValueToDrawValue(Variant("B"), info.get());
    EXPECT_EQ(static_cast<TvlCustomRadioGroupViewInfo*>(info.get())->CheckedItemIndex, 0);
    auto normal = p.CreateViewData(&style, true);
    // The same view info is filled again by ordinary view data, which overwrites the preview's 0
    // with the index of the matching item.
    normal->EditValueToDrawValue(Variant("B"), info.get());
    EXPECT_EQ(static_cast<TvlCustomRadioGroupViewInfo*>(info.get())->CheckedItemIndex, 1);
}

// Makes Loading and Loaded callable from the tests, which then play the reader's part: Loading
// before the properties arrive and Loaded once they are complete.
struct TLoadedGroup : TvlRadioGroup {
    using TvlRadioGroup::TvlRadioGroup;
    using TvlCustomRadioGroup::Loaded;
    using TvlCustomRadioGroup::Loading;
};

// Registers the radio group unit for the life of one test. The constructor initializes it, so
// editors made in a test body already find it registered, and the destructor body finalizes it
// before More and the base fixture are destroyed.
struct RadioGroupControl : TEditControlFixture {
    RadioGroupControl()
    {
        AddvlRadioGroupUnit(More);
        More.Initialize();
    }
    ~RadioGroupControl() override { More.Finalize(); }

    template <class T = TvlRadioGroup>
    T* make(std::initializer_list<const char*> ACaptions, int AColumns = 1)
    {
        // The handlers are attached only after the columns and items are in place, so filling the
        // group does not reach Events. Tests that count events still clear the list right before
        // the action they look at.
        auto* group = TvlCustomEdit::Create<T>(Form.get());
        group->SetParent(Form.get());
        group->SetBounds(10, 10, 300, 120);
        group->SetCaption(String::fromLatin1("&Mode"));
        group->Properties()->SetColumns(AColumns);
        for (const char* c : ACaptions)
            group->Properties()->Items()->Add()->SetCaption(String::fromLatin1(c));
        group->OnClick = TNotifyEvent::FromFunction([this](TObject*) { Events.push_back("click"); });
        group->Properties()->OnChange = TNotifyEvent::FromFunction([this](TObject*) { Events.push_back("change"); });
        group->HandleNeeded();
        QApplication::processEvents();
        return group;
    }
    void clickButton(TvlCustomRadioGroup* AGroup, int AIndex)
    {
        // The events go to the child button's own widget in its own coordinates, not to the group.
        // What the group learns of the click therefore has to come through the button.
        QWidget* w = AGroup->RadioButton(AIndex)->Widget();
        Mouse(w, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    }

    TStartupList More;
    std::vector<std::string> Events;
};

TEST_F(RadioGroupControl, OneButtonPerItemKeptInStep)
{
    TvlRadioGroup* group = make({"A", "B", "C"});
    ASSERT_EQ(group->ButtonCount(), 3);
    // The buttons are remembered by address to show that they are kept, not rebuilt: after item 1
    // is deleted, the third button must be the very same object at index 1, now standing for "C"
    // there, and an added item appends one more behind it.
    TWinControl* first = group->Buttons(0);
    TWinControl* third = group->Buttons(2);
    EXPECT_EQ(group->RadioButton(1)->Caption(), String::fromLatin1("B"));
    group->Properties()->Items()->Delete(1);
    ASSERT_EQ(group->ButtonCount(), 2);
    EXPECT_EQ(group->Buttons(0), first);
    EXPECT_EQ(group->Buttons(1), third);
    EXPECT_EQ(group->RadioButton(1)->Caption(), String::fromLatin1("C"));
    group->Properties()->Items()->Add()->SetCaption(String::fromLatin1("D"));
    ASSERT_EQ(group->ButtonCount(), 3);
    EXPECT_EQ(group->Buttons(0), first);
    EXPECT_EQ(group->Buttons(1), third);
    // The buttons stand where the view info put them.
    const auto* vi = static_cast<TvlButtonGroupViewInfo*>(group->EditViewInfo());
    EXPECT_EQ(group->Buttons(2)->BoundsRect(), vi->GroupButton(2)->Bounds);
}

TEST_F(RadioGroupControl, ButtonsPassMouseAndCursorOnToTheGroup)
{
    TvlRadioGroup* group = make({"A", "B"});
    std::vector<TPoint> downs;
    std::vector<TPoint> ups;
    group->OnMouseDown = TMouseEvent::FromFunction(
        [&](TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
            EXPECT_EQ(Sender, group);
            downs.push_back(TPoint{X, Y});
        });
    group->OnMouseUp =
        TMouseEvent::FromFunction([&](TObject*, TMouseButton, TShiftState, int X, int Y) { ups.push_back(TPoint{X, Y}); });
    clickButton(group, 1);
    const TControl* button = group->Buttons(1);
    // The button receives (5, 5) in its own coordinates, and the group's handlers must see the
    // point in the group's coordinates, so the button's offset is added. One entry in each list
    // also shows that neither event arrives twice.
    const TPoint expected{button->Left() + 5, button->Top() + 5};
    EXPECT_EQ(downs, std::vector<TPoint>{expected});
    EXPECT_EQ(ups, std::vector<TPoint>{expected});
    EXPECT_EQ(group->ItemIndex(), 1) << "the button still acts on its press";
    EXPECT_TRUE(group->RadioButton(1)->Focused()) << "the group does not take the focus from the button";

    group->SetCursor(crHandPoint);
    for (int i = 0; i < group->ButtonCount(); ++i)
        EXPECT_EQ(group->Buttons(i)->Cursor(), crHandPoint);
}

// Disabling or restyling the group after its buttons exist reaches them:
// the buttons turn disabled, take the group's colour and follow its kind.
TEST_F(RadioGroupControl, ButtonsFollowTheGroupsLaterEnabledStateAndLook)
{
    TvlRadioGroup* group = make({"A", "B"});
    Form->Show();
    group->SetEnabled(false);
    for (int i = 0; i < group->ButtonCount(); ++i)
        EXPECT_FALSE(group->Buttons(i)->Enabled()) << i;
    group->SetEnabled(true);
    // With the group enabled again, one item can still be disabled alone: its button follows the
    // item while its neighbour follows the group.
    group->Properties()->Items()->Items(1)->SetEnabled(false);
    EXPECT_TRUE(group->Buttons(0)->Enabled());
    EXPECT_FALSE(group->Buttons(1)->Enabled());

    group->Style()->SetColor(clYellow);
    QApplication::processEvents();
    const QImage image = group->Buttons(0)->Widget()->grab().toImage();
    const TColor yellow = ColorToRGB(clYellow);
    // The pixel is taken near the upper right corner, away from the glyph and the short caption,
    // so it holds the background colour alone.
    EXPECT_EQ(image.pixelColor(image.width() - 2, 1), QColor(GetRValue(yellow), GetGValue(yellow), GetBValue(yellow)));
    group->Style()->LookAndFeel()->SetKind(lfFlat);
    EXPECT_EQ(group->RadioButton(0)->LookAndFeel()->Kind(), lfFlat);
    // Two kinds are set in turn, so that at least one of them is a real change whatever the button
    // started with.
    group->Style()->LookAndFeel()->SetKind(lfUltraFlat);
    EXPECT_EQ(group->RadioButton(0)->LookAndFeel()->Kind(), lfUltraFlat);
}

// The caption, its place, the items and the checked one stream and come back.
TEST_F(RadioGroupControl, SettingsAndItemIndexStreamAndComeBack)
{
    TvlRadioGroup* source = make({"A", "B", "C"}, 2);
    source->SetAlignment(alBottomCenter);
    source->SetItemIndex(2);
    TMemoryStream stream;
    WriteComponent(&stream, source);
    stream.SetPosition(0);
    // The target starts without items, caption or columns of its own, so everything compared below
    // must have come from the stream.
    auto* loaded = TvlCustomEdit::Create<TLoadedGroup>(Form.get());
    loaded->SetParent(Form.get());
    loaded->Loading();
    ReadComponent(&stream, loaded);
    // Ends the loading state begun before the read. The streamed item index is merely stored until
    // then and is applied here, when the items it refers to exist.
    loaded->Loaded();
    EXPECT_EQ(loaded->Caption(), QStringLiteral("&Mode"));
    EXPECT_EQ(loaded->Alignment(), alBottomCenter);
    EXPECT_EQ(loaded->Properties()->Columns(), 2);
    ASSERT_EQ(loaded->Properties()->Items()->Count(), 3);
    EXPECT_EQ(loaded->ItemIndex(), 2);
}

TEST_F(RadioGroupControl, ItemIndexAndEditValueMoveTogether)
{
    TvlRadioGroup* group = make({"A", "B"});
    group->Properties()->Items()->Items(1)->SetValue(2);
    // This is the value the group takes when nothing is checked, which the step to index -1 below
    // relies on.
    group->Properties()->SetDefaultValue(Variant("none"));
    EXPECT_EQ(group->ItemIndex(), -1);
    // The text "2" matches the item value 2, so setting the edit value moves both the index and
    // the checked button.
    group->SetEditValue(Variant("2"));
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_TRUE(group->RadioButton(1)->Checked());
    group->SetItemIndex(0);
    EXPECT_EQ(group->EditValue().AsString(), String::fromLatin1("A"));
    EXPECT_FALSE(group->RadioButton(1)->Checked());
    group->SetItemIndex(-1);
    EXPECT_EQ(group->EditValue().AsString(), String::fromLatin1("none"));
    EXPECT_EQ(group->GetCheckedIndex(), -1);
    group->SetItemIndex(7);  // clamped to the last button
    EXPECT_EQ(group->ItemIndex(), 1);
    // Below zero there is no clamping to the first button: each negative index tested means that
    // nothing is checked and reads back as -1.
    group->SetItemIndex(-4);
    EXPECT_EQ(group->ItemIndex(), -1);
}

TEST_F(RadioGroupControl, ClickingAButtonChecksItClickThenChange)
{
    TvlRadioGroup* group = make({"A", "B"});
    Events.clear();
    clickButton(group, 1);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(group->EditValue().AsString(), String::fromLatin1("B"));
    // The order is part of the contract: a click handler runs before the change handler, and one
    // press with its release raises each of them once.
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "change"}));
    // Read-only: the click leaves the choice.
    group->Properties()->SetReadOnly(true);
    clickButton(group, 0);
    EXPECT_EQ(group->ItemIndex(), 1);
}

TEST_F(RadioGroupControl, ArrowKeysMoveAlongColumnsAndRows)
{
    // Five items in 3 columns make 2 rows, filled column by column: 0 and 1, then 2 and 3, then 4
    // alone. Right from 1 therefore lands on 3 in the same row, while Right from 3 stays, as the
    // last column has no second row. Down from 4 and Left from 0 stay too, so the focus does not
    // wrap there.
    TvlRadioGroup* group = make({"0", "1", "2", "3", "4"}, 3);
    struct Case {
        int From;
        int Key;
        int To;
    } cases[] = {
        {4, Qt::Key_Down, 4}, {3, Qt::Key_Right, 3}, {1, Qt::Key_Right, 3}, {0, Qt::Key_Down, 1},
        {1, Qt::Key_Up, 0},   {2, Qt::Key_Left, 0},  {0, Qt::Key_Left, 0},  {2, Qt::Key_Down, 3},
    };
    for (const Case& c : cases) {
        // Each case sets its own starting focus, so a case does not depend on where the one before
        // it ended.
        group->RadioButton(c.From)->SetFocus();
        ASSERT_EQ(group->GetFocusedButtonIndex(), c.From);
        QKeyEvent key(QEvent::KeyPress, c.Key, Qt::NoModifier);
        // The key goes to the button that has the focus, as a real one would, and the group has to
        // move the focus from there.
        QApplication::sendEvent(group->RadioButton(c.From)->Widget(), &key);
        EXPECT_EQ(group->GetFocusedButtonIndex(), c.To) << c.From << " key " << c.Key;
    }
}

TEST_F(RadioGroupControl, LoadedItemIndexIsAppliedWithoutEvents)
{
    auto* group = make<TLoadedGroup>({"A", "B", "C"});
    Events.clear();
    group->Loading();
    group->SetItemIndex(2);
    EXPECT_EQ(group->ItemIndex(), 2);  // the stored index while loading
    // During loading the index is stored but no button is checked yet, which is why the two
    // getters disagree: 2 against -1. Loaded brings them together and sets the edit value, without
    // running the click or change handler.
    EXPECT_EQ(group->GetCheckedIndex(), -1);
    group->Loaded();
    EXPECT_EQ(group->ItemIndex(), 2);
    EXPECT_EQ(group->EditValue().AsString(), String::fromLatin1("C"));
    EXPECT_TRUE(Events.empty());
}

TEST_F(RadioGroupControl, NothingCheckedKeepsTheGroupOutOfTheTabOrder)
{
    TvlRadioGroup* group = make({"A", "B"});
    for (int i = 0; i < group->ButtonCount(); ++i)
        EXPECT_FALSE(group->Buttons(i)->TabStop());
    EXPECT_FALSE(group->TabStop());
    // One checked item makes all the buttons tab stops, not just the checked one.
    group->SetItemIndex(0);
    for (int i = 0; i < group->ButtonCount(); ++i)
        EXPECT_TRUE(group->Buttons(i)->TabStop());
    // The group's own switch wins over the checked item: with it off, the button is no tab stop
    // even though item 0 is still checked.
    group->SetGroupTabStop(false);
    EXPECT_FALSE(group->Buttons(0)->TabStop());
}

TEST_F(RadioGroupControl, RegisteredUnderItsName)
{
    const int index = GetRegisteredEditProperties()->IndexOf(&TvlRadioGroupProperties::StaticClassInfo());
    ASSERT_GE(index, 0);
    // The registration text is the name and the description joined by a bar.
    EXPECT_EQ(GetRegisteredEditProperties()->RegistrationTexts(index),
              String::fromLatin1("RadioGroup|Represents a group of radio buttons"));
    // The helper is compared by address, since Instance hands out the object that the unit
    // registered.
    EXPECT_EQ(GetFilterEditsController()->FindHelper(&TvlRadioGroupProperties::StaticClassInfo()),
              TvlFilterRadioGroupHelper::Instance());
}

}  // namespace

namespace {

TEST(RadioGroupCell, PaintsTheCheckedItemsGlyphOnly)
{
    TvlCustomRadioGroupProperties p(nullptr);
    p.Items()->Add()->SetCaption(String::fromLatin1("A"));
    p.Items()->Add()->SetCaption(String::fromLatin1("B"));
    // With two columns both glyphs lie inside the 120 by 20 cell, side by side and equal in size,
    // so they can be compared pixel by pixel.
    p.SetColumns(2);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    TFont font;
    style.SetFont(&font);
    auto data = p.CreateViewData(&style, true);
    auto info = p.CreateViewInfo();
    data->Calculate(GetScreenCanvas(), Rect(0, 0, 120, 20), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
    data->EditValueToDrawValue(Variant("B"), info.get());
    auto* vi = static_cast<TvlCustomRadioGroupViewInfo*>(info.get());
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    TvlCanvas vc(&canvas);
    vi->Paint(&vc);
    // Takes the device context off the canvas while the context still exists.
    canvas.SetHandle(nullptr);
    // The two glyphs differ only by the check dot.
    const TRect a = vi->GroupButton(0)->GetGlyphRect(vi->GlyphSize, taRightJustify);
    const TRect b = vi->GroupButton(1)->GetGlyphRect(vi->GlyphSize, taRightJustify);
    int differing = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            differing += image.pixel(a.Left + x, a.Top + y) != image.pixel(b.Left + x, b.Top + y);
    EXPECT_GT(differing, 3);
    EXPECT_EQ(vi->CheckedItemIndex, 1);
}

}  // namespace

namespace {

// An editor linked to a repository item shows the item's shared settings.
TEST_F(RadioGroupControl, RepositoryItemsCarryTheirEditorsProperties)
{
    TvlEditRepositoryRadioGroupItem radioItem(nullptr);
    radioItem.Properties()->Items()->Add()->SetCaption(String::fromLatin1("Shared"));
    TvlRadioGroup* group = make({"Own"});
    group->SetRepositoryItem(&radioItem);
    // ActiveProperties gives the properties of the linked item, so the group's own item "Own" is
    // passed over while the link lasts.
    EXPECT_EQ(group->ActiveProperties()->Items()->Items(0)->Caption(), String::fromLatin1("Shared"));
    // The link is cut before the repository item, a local of this test, is destroyed; the group
    // lives on with the form.
    group->SetRepositoryItem(nullptr);

    TvlEditRepositoryCheckBoxItem checkItem(nullptr);
    EXPECT_TRUE(checkItem.ArePropertiesOfClass(&TvlCheckBoxProperties::StaticClassInfo()));
    EXPECT_TRUE(checkItem.Properties()->ValueChecked().AsBoolean());
}

}  // namespace

namespace {

TEST_F(RadioGroupControl, FilterHelperEditsInAFixedCombo)
{
    TvlRadioGroupProperties source(nullptr);
    for (const char* c : {"Fast", "Slow"})
        source.Items()->Add()->SetCaption(String::fromLatin1(c));
    source.Items()->Items(0)->SetValue(Variant(10));
    source.Items()->Items(1)->SetValue(Variant(20));
    source.SetDefaultValue(Variant(0));
    source.SetDefaultCaption(String::fromLatin1("Any"));
    auto* combo = TvlCustomEdit::Create<TvlComboBox>(Form.get());
    // The stale row and the handler are there to be removed: InitializeEdit must replace the list,
    // not append to it, and leave no change handler behind.
    combo->Properties()->Items()->Add(QStringLiteral("stale"));
    combo->Properties()->OnChange = TNotifyEvent::FromFunction([](TObject*) {});
    const TvlFilterRadioGroupHelper* helper = TvlFilterRadioGroupHelper::Instance();
    EXPECT_EQ(helper->FilterEditClass(), &TvlComboBoxProperties::StaticClassInfo());
    helper->InitializeEdit(combo, &source);
    EXPECT_EQ(combo->Properties()->Items()->Text(), QStringLiteral("Fast\nSlow\n"));
    EXPECT_EQ(combo->Properties()->DropDownListStyle(), lsFixedList);
    EXPECT_FALSE(combo->Properties()->OnChange);
    // Each row writes a value and reads it back through the combo. The text "10" finds row 0 and
    // returns as that item's number 10. The value 7 belongs to no item, so no row is selected, and
    // reading gives the default value 0 with the default caption "Any".
    struct TCase {
        Variant Written;
        int Row;
        Variant Read;
        const char* Text;
    } cases[] = {{Variant(20), 1, Variant(20), "Slow"},
                 {Variant(QStringLiteral("10")), 0, Variant(10), "Fast"},
                 {Variant(7), -1, Variant(0), "Any"}};
    for (const TCase& c : cases) {
        helper->WriteFilterValue(combo, &source, c.Written);
        EXPECT_EQ(combo->ItemIndex(), c.Row) << c.Text;
        String text;
        Variant value;
        helper->ReadFilterValue(combo, &source, text, value);
        EXPECT_TRUE(VarEqualsExact(value, c.Read)) << c.Text;
        EXPECT_EQ(text, String::fromLatin1(c.Text));
    }
}

// The same group on a real X server: each key the user strikes on a
// focused button reaches the group once as a key-down, once as a key-press
// (when it types a character) and once as a key-up, and an arrow moves one
// button.
struct RadioGroupX11 : RadioGroupControl {
    void SetUp() override
    {
        // Skipping here keeps the test body from running at all when there is no X server to send
        // keys to.
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    static bool Keys(const char* AKeys) { return xpointer::Xdotool({QStringLiteral("key"), QString::fromLatin1(AKeys)}); }
};

TEST_F(RadioGroupX11, EachKeyReachesTheGroupOnceDownPressUp)
{
    TvlRadioGroup* group = make({"0", "1", "2"});
    std::vector<std::string> keys;
    group->OnKeyDown = TKeyEvent::FromFunction([&](TObject*, uint16_t& Key, TShiftState) { keys.push_back("down " + std::to_string(Key)); });
    group->OnKeyPress = TKeyPressEvent::FromFunction([&](TObject*, QChar& Key) { keys.push_back("press " + QString(Key).toStdString()); });
    group->OnKeyUp = TKeyEvent::FromFunction([&](TObject*, uint16_t& Key, TShiftState) { keys.push_back("up " + std::to_string(Key)); });
    QWidget* first = group->RadioButton(0)->Widget();
    // Real input reaches only a window that is on the screen, so the test waits until it is
    // exposed and placed before it aims the pointer.
    ASSERT_TRUE(xpointer::WaitFor([&] { return first->isVisible() && Form->Widget()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(xpointer::WaitPlaced(Form->Widget()));
    ASSERT_TRUE(xpointer::MoveTo(first->mapToGlobal(QPoint(5, first->height() / 2))));
    ASSERT_TRUE(xpointer::Click());
    ASSERT_TRUE(xpointer::WaitFor([&] { return group->GetFocusedButtonIndex() == 0; }));
    ASSERT_TRUE(xpointer::Drain());  // the click's own events are handled

    // Cleared only after the click's events have drained, so that the list holds nothing but the
    // keystroke.
    keys.clear();
    ASSERT_TRUE(Keys("x"));
    // The key-up comes last, so an entry that begins with "up" marks the end of the stroke. The
    // drain after it gives a repeated event the time to arrive and spoil the comparison.
    ASSERT_TRUE(xpointer::WaitFor([&] { return !keys.empty() && keys.back().rfind("up", 0) == 0; }));
    ASSERT_TRUE(xpointer::Drain());  // nothing else follows
    // Down and up carry the key code, 88 for the X key whatever the case, while the press carries
    // the character typed, a small x.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 88", "press x", "up 88"}));

    keys.clear();
    ASSERT_TRUE(Keys("Down"));
    ASSERT_TRUE(xpointer::WaitFor([&] { return !keys.empty() && keys.back().rfind("up", 0) == 0; }));
    ASSERT_TRUE(xpointer::Drain());
    // An arrow types no character, so there is no press between its down, code 40, and its up.
    EXPECT_EQ(keys, (std::vector<std::string>{"down 40", "up 40"}));
    EXPECT_EQ(group->GetFocusedButtonIndex(), 1);
}

}  // namespace
