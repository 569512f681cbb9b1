// Tests of the check box control on a shown form: clicks and the Space key
// cycle the state, the accelerator, loading, and the layout of the element.
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Filer.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlCheckBox.h"

namespace {

// Loading is the streaming layer's to end.
struct TLoadedBox : TvlCheckBox {
    using TvlCheckBox::TvlCheckBox;
    using TvlCustomCheckBox::Loaded;
    using TvlCustomCheckBox::Loading;
};

// Adds the check box unit to the edit fixture and gathers the boxes' events in one log, so that a
// test can check their order as well as their number.
struct CheckBoxControl : TEditControlFixture {
    CheckBoxControl()
    {
        AddvlCheckBoxUnit(More);
        More.Initialize();
    }
    ~CheckBoxControl() override { More.Finalize(); }

    // The form is the owner, so tests need not delete the box. Both handlers write to Events, and
    // the box has its handle and its layout when it is returned.
    TvlCheckBox* make(const char* ACaption = "&Option")
    {
        auto* box = TvlCustomEdit::Create<TvlCheckBox>(Form.get());
        // Turned off before the bounds are set; otherwise the box could fit itself to its caption
        // and lose the 121 by 21 pixels that the tests' points rely on.
        box->SetAutoSize(false);
        box->SetParent(Form.get());
        box->SetBounds(10, 10, 121, 21);
        box->SetCaption(String::fromUtf8(ACaption));
        box->OnClick = TNotifyEvent::FromFunction([this](TObject*) { Events.push_back("click"); });
        box->Properties()->OnChange = TNotifyEvent::FromFunction([this](TObject*) { Events.push_back("change"); });
        box->HandleNeeded();
        QApplication::processEvents();
        return box;
    }
    // The move comes first because the box tracks the pointer and is hot before it is pressed, as
    // with a real mouse. The last argument of each event is the buttons held afterwards, so the
    // release passes none.
    void click(TvlCheckBox* ABox, QPoint P = QPoint(8, 10))
    {
        QWidget* w = ABox->Widget();
        Mouse(w, QEvent::MouseMove, P, Qt::NoButton, Qt::NoButton);
        Mouse(w, QEvent::MouseButtonPress, P, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, P, Qt::LeftButton, Qt::NoButton);
    }

    TStartupList More;
    // Not emptied between the steps of a test, so a comparison covers everything since the box was
    // made.
    std::vector<std::string> Events;
};

// The state and the published settings go through the streams and come back.
TEST_F(CheckBoxControl, StateAndSettingsStreamAndComeBack)
{
    TvlCheckBox* source = make();
    source->Properties()->SetAllowGrayed(true);
    source->Properties()->SetImmediatePost(true);
    source->Properties()->SetReadOnly(true);
    source->Properties()->SetClearKey(TShortCut(46));
    source->Properties()->Alignment()->SetHorz(taRightJustify);
    source->SetState(cbsGrayed);
    TMemoryStream stream;
    WriteComponent(&stream, source);
    // Writing leaves the position at the end of the stream, and the reader has to start at the
    // beginning.
    stream.SetPosition(0);
    auto* loaded = TvlCustomEdit::Create<TLoadedBox>(Form.get());
    // Loading and Loaded must enclose the reading, since a state set in between is held back and
    // only takes effect in Loaded.
    loaded->Loading();
    ReadComponent(&stream, loaded);
    loaded->Loaded();
    EXPECT_EQ(loaded->State(), cbsGrayed);
    EXPECT_TRUE(loaded->Properties()->ImmediatePost());
    EXPECT_TRUE(loaded->Properties()->ReadOnly());
    EXPECT_EQ(loaded->Properties()->ClearKey(), TShortCut(46));
    EXPECT_EQ(loaded->Properties()->Alignment()->Horz(), taRightJustify);
    // Sets Checked by its published name, as a streamed form would. 1 takes the box from grayed to
    // checked.
    SetOrdProp(loaded, QStringLiteral("Checked"), 1);
    EXPECT_EQ(loaded->State(), cbsChecked);
}

TEST_F(CheckBoxControl, ClicksCycleThroughTheStatesAllowed)
{
    TvlCheckBox* box = make();
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(box->EditValue().VType(), varBoolean);
    click(box);
    EXPECT_EQ(box->State(), cbsChecked);
    // OnClick comes before the properties' OnChange, and each comes once for a click.
    EXPECT_EQ(Events, (std::vector<std::string>{"click", "change"}));
    click(box);
    EXPECT_EQ(box->State(), cbsUnchecked);

    // With the third state allowed, unchecked goes to grayed and grayed to checked; without it the
    // click goes straight from unchecked to checked.
    box->Properties()->SetAllowGrayed(true);
    click(box);
    EXPECT_EQ(box->State(), cbsGrayed);
    // Grayed has no Boolean value, so the edit value is Null. Code that reads it has to expect
    // that as well as True and False.
    EXPECT_TRUE(VarIsNull(box->EditValue()));
    click(box);
    EXPECT_EQ(box->State(), cbsChecked);

    // A grayed state set in code checks on the next click without AllowGrayed.
    box->Properties()->SetAllowGrayed(false);
    box->SetState(cbsGrayed);
    click(box);
    EXPECT_EQ(box->State(), cbsChecked);
}

TEST_F(CheckBoxControl, PressDraggedOutAndReleasedDoesNotCycle)
{
    TvlCheckBox* box = make();
    QWidget* w = box->Widget();
    Mouse(w, QEvent::MouseMove, QPoint(8, 10), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsHot);
    Mouse(w, QEvent::MouseButtonPress, QPoint(8, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsPressed);
    // x = 300 is far beyond the box's width of 121. The button is still held, so only the pressed
    // look goes while the press itself is not over yet.
    Mouse(w, QEvent::MouseMove, QPoint(300, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsNormal);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(300, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_TRUE(Events.empty());
}

TEST_F(CheckBoxControl, SpaceReleasedCyclesButFocusLossDropsTheHold)
{
    TvlCheckBox* box = make();
    box->SetFocus();
    QWidget* w = box->Widget();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &down);
    // The key going down only shows the box pressed; the state changes when the key comes up, as
    // with the mouse.
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsPressed);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &up);
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsNormal);

    QKeyEvent again(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(w, &again);
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsPressed);
    // Losing the focus in the middle of a hold has to end it, because the key's release may then
    // go to another control.
    Unfocus();
    QApplication::processEvents();
    EXPECT_FALSE(box->IsSpaceHeld());
    EXPECT_EQ(box->ViewInfo()->MarkState, cmsNormal);
    QKeyEvent late(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // This release has no hold to finish. If it still counted, the box would go from checked to
    // unchecked.
    QApplication::sendEvent(w, &late);
    EXPECT_EQ(box->State(), cbsChecked);
}

TEST_F(CheckBoxControl, AcceleratorFocusesAndCycles)
{
    TvlCheckBox* box = make("&Option");
    // The box must not have the focus beforehand, or the check of Focused would prove nothing
    // about the accelerator.
    Unfocus();
    // A lower-case o matches the O marked in the caption. 1 tells the sender that the character
    // was used and 0, as for x below, that others may have it.
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, WPARAM(u'o'), 0), 1);
    EXPECT_TRUE(box->Focused());
    EXPECT_EQ(box->State(), cbsChecked);
    EXPECT_EQ(box->Perform(CM_DIALOGCHAR, WPARAM(u'x'), 0), 0);
    EXPECT_EQ(box->State(), cbsChecked);
}

TEST_F(CheckBoxControl, StateSetWhileLoadingIsAppliedWithoutEvents)
{
    auto* box = TvlCustomEdit::Create<TLoadedBox>(Form.get());
    box->OnClick = TNotifyEvent::FromFunction([this](TObject*) { Events.push_back("click"); });
    box->SetParent(Form.get());
    box->Loading();
    box->SetState(cbsGrayed);
    // The state is held back while loading, so the box still reports its old one until Loaded
    // applies it.
    EXPECT_EQ(box->State(), cbsUnchecked);
    box->Loaded();
    EXPECT_EQ(box->State(), cbsGrayed);
    EXPECT_TRUE(Events.empty());
}

TEST_F(CheckBoxControl, LegacyPropertiesCaptionBecomesTheControlsCaption)
{
    TvlCheckBox* box = make("");
    box->Properties()->SetCaption(String::fromLatin1("From an old form"));
    EXPECT_EQ(box->Caption(), String::fromLatin1("From an old form"));
    // The text is handed on and not kept in the properties, so the caption has one place only and
    // the two cannot come to differ.
    EXPECT_FALSE(box->Properties()->IsCaptionAssigned());
}

TEST_F(CheckBoxControl, ElementSitsAtTheAlignedEdge)
{
    TvlCheckBox* box = make("Text");
    const TRect check = box->ViewInfo()->CheckRect;
    const TRect client = box->ViewInfo()->ClientRect;
    EXPECT_EQ(check.Width(), 13);
    EXPECT_EQ(check.Left, client.Left + 2);
    // The check of 13 pixels is centred between margins of 2: a client height of 21 gives 2 + (21
    // - 4 - 13) / 2 = 4 from the top.
    EXPECT_EQ(check.Top, client.Top + 2 + (client.Height() - 4 - 13) / 2);
    EXPECT_EQ(box->ViewInfo()->TextRect.Left, check.Right + 3);

    box->Properties()->Alignment()->SetHorz(taRightJustify);
    box->Properties()->Changed();
    QApplication::processEvents();
    // Right alignment mirrors the layout: the same 2 pixels to the edge and the same 3 between
    // check and text, counted from the right.
    EXPECT_EQ(box->ViewInfo()->CheckRect.Right, client.Right - 2);
    EXPECT_EQ(box->ViewInfo()->TextRect.Right, box->ViewInfo()->CheckRect.Left - 3);
}

TEST_F(CheckBoxControl, InPlaceWithoutTextIsCentredUnlessAlignmentIsUsed)
{
    TvlCheckBoxProperties props(nullptr);
    TvlEditStyle style(nullptr, csNormal, nullptr, true);
    struct Case {
        bool UseAlignment;
        TAlignment Horz;
        // For a cell 60 wide the three cases give 23, 2 and 45. The first ignores the alignment
        // because its use in place is off.
        int Left;
    } cases[] = {{false, taLeftJustify, (60 - 13) / 2}, {true, taLeftJustify, 2}, {true, taRightJustify, 60 - 2 - 13}};
    for (const Case& c : cases) {
        props.SetUseAlignmentWhenInplace(c.UseAlignment);
        props.Alignment()->SetHorz(c.Horz);
        auto data = props.CreateViewData(&style, true);
        auto info = props.CreateViewInfo();
        // The pointer is put at -1, -1, outside the cell, and no button is given, so neither a hot
        // nor a pressed look plays a part.
        data->Calculate(GetScreenCanvas(), Rect(0, 0, 60, 20), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
        data->EditValueToDrawValue(Variant(true), info.get());
        const auto* vi = static_cast<TvlCustomCheckBoxViewInfo*>(info.get());
        EXPECT_EQ(vi->CheckRect.Left, c.Left) << c.UseAlignment << c.Horz;
        EXPECT_EQ(vi->State, cbsChecked);
    }
}

// An auto-sized check box is as wide as its check, the gap before the caption
// and the whole caption, on either side of the check.
TEST_F(CheckBoxControl, AutoSizeTakesTheWholeCaptionBesideTheCheck)
{
    for (const TAlignment position : {taLeftJustify, taRightJustify}) {
        SCOPED_TRACE(int(position));
        TvlCheckBox* box = make("Wide caption W");
        box->Properties()->Alignment()->SetHorz(position);
        box->SetAutoSize(true);
        box->Properties()->Changed();
        QApplication::processEvents();
        const TvlCustomCheckBoxViewInfo* vi = box->ViewInfo();
        // Makes sure the new alignment has reached the view info; otherwise the second pass would
        // only measure the left layout again.
        ASSERT_EQ(vi->CheckPosition, position);
        TBitmap measure;
        // The bitmap is never drawn on. It only supplies a canvas for measuring, and the box's
        // visible font is set on it so that both widths come from the same font.
        measure.SetSize(1, 1);
        TvlCanvas canvas(measure.Canvas());
        canvas.SetFont(box->Style()->GetVisibleFont());
        EXPECT_GE(vi->TextRect.Width(), canvas.TextWidth(box->Caption()));
        EXPECT_LE(vi->TextRect.Right, vi->ClientRect.Right);
        // Both passes use the same place on the form, so the first box goes before the second is
        // made.
        delete box;
    }
}

}  // namespace

namespace {

// Resolves system colours first and then reorders the channels, since a TColor has red in the
// lowest byte and a QRgb has blue there; comparing the raw numbers would mix up the two.
QRgb rgbOf(TColor AColor)
{
    const TColor v = ColorToRGB(AColor);
    return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

TEST_F(CheckBoxControl, PaintsTheElementAndCaptionInItsRectangles)
{
    TvlCheckBox* box = make("Wide");
    box->Style()->SetBorderStyle(ebsUltraFlat);
    box->SetChecked(true);
    QApplication::processEvents();
    QImage image(box->Width(), box->Height(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    box->PaintTo(image);
    const TvlCustomCheckBoxViewInfo* vi = box->ViewInfo();
    const TRect check = vi->CheckRect;
    EXPECT_EQ(image.pixel(check.Left + 1, check.Top + 1), rgbOf(clBtnShadow));  // the flat frame
    int mark = 0, ink = 0;
    // Two pixels on each side are left out to keep the frame from being counted, so of 13 columns
    // 9 are searched for the mark.
    for (int y = check.Top + 2; y < check.Bottom - 2; ++y)
        for (int x = check.Left + 2; x < check.Right - 2; ++x)
            mark += image.pixel(x, y) == rgbOf(clBtnText);
    // Counts only pixels of exactly the text colour. Smoothed edges of the letters do not count,
    // so the test asks for a small minimum and not for a number.
    for (int y = vi->TextRect.Top; y < vi->TextRect.Bottom; ++y)
        for (int x = vi->TextRect.Left; x < vi->TextRect.Right; ++x)
            ink += image.pixel(x, y) == rgbOf(vi->TextColor);
    EXPECT_GT(mark, 10);
    EXPECT_GT(ink, 10);
    box->SetChecked(false);
    // The old picture is wiped first, so the background found below must come from this painting
    // and no part of the former mark can remain.
    image.fill(Qt::magenta);
    box->PaintTo(image);
    for (int y = check.Top + 2; y < check.Bottom - 2; ++y)
        for (int x = check.Left + 2; x < check.Right - 2; ++x)
            ASSERT_EQ(image.pixel(x, y), rgbOf(clWindow));
}

}  // namespace

namespace {

TEST_F(CheckBoxControl, ReadOnlyOrVetoedEditingKeepsTheState)
{
    TvlCheckBox* box = make();
    box->Properties()->SetReadOnly(true);
    click(box);
    EXPECT_EQ(box->State(), cbsUnchecked);
    // Read-only is lifted again so that the veto alone has to stop the second click.
    box->Properties()->SetReadOnly(false);
    box->OnEditing = TvlEditEditingEvent::FromFunction([](TObject*, bool& ACanEdit) { ACanEdit = false; });
    click(box);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_TRUE(Events.empty());
    // Code may still set any state.
    box->SetState(cbsGrayed);
    EXPECT_EQ(box->State(), cbsGrayed);
}

}  // namespace

TEST_F(CheckBoxControl, LinkedActionCarriesCheckedWhileTheBoxFollowsIt)
{
    TAction action(Form.get());
    action.SetCaption(String::fromLatin1("&Linked"));
    action.SetChecked(true);
    TvlCheckBox* box = make();
    // Linking takes both the checked state and the caption from the action; the caption replaces
    // the one given by make.
    box->SetAction(&action);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->Caption(), String::fromLatin1("&Linked"));
    EXPECT_TRUE(box->ActionLink() != nullptr && box->ActionLink()->ClassName() == String::fromLatin1("TvlCheckBoxActionLink"));

    // The action's changes reach the box without clicks or change events.
    action.SetChecked(false);
    EXPECT_FALSE(box->Checked());
    action.SetChecked(true);
    EXPECT_TRUE(box->Checked());
    // The log has been running since the box was made, so this covers the linking as well as both
    // changes of the action.
    EXPECT_TRUE(Events.empty());

    // A grayed box went its own way: the action leaves it alone.
    box->Properties()->SetAllowGrayed(true);
    box->SetState(cbsGrayed);
    // The action goes from checked to unchecked here, so there is a real change that the grayed
    // box has to ignore.
    action.SetChecked(false);
    EXPECT_EQ(box->State(), cbsGrayed);
}

TEST_F(CheckBoxControl, ActionLinkedWhileLoadingKeepsTheStreamedState)
{
    TAction action(Form.get());
    action.SetChecked(true);
    // Plays through a load in the order of a form: state first if there is one, then the action,
    // then Loaded. The action stays checked for both calls, so only the streamed state makes the
    // difference.
    auto load = [this, &action](bool AStreamState) {
        auto* box = TvlCustomEdit::Create<TLoadedBox>(Form.get());
        box->SetParent(Form.get());
        box->Loading();
        // Unchecked is what a new box has anyway, so the box must remember that a state was set
        // and not compare it with the default.
        if (AStreamState)
            box->SetState(cbsUnchecked);
        box->SetAction(&action);  // defaults are checked while loading
        box->Loaded();
        return box->Checked();
    };
    EXPECT_FALSE(load(true)) << "the streamed state wins";
    EXPECT_TRUE(load(false)) << "without one the box takes the action's state";
}

namespace {

TEST_F(CheckBoxControl, FilterHelperEditsInAFixedCombo)
{
    TvlCheckBoxProperties source(nullptr);
    source.SetDisplayChecked(String::fromLatin1("Yes"));
    source.SetDisplayUnchecked(String::fromLatin1("No"));
    auto* combo = TvlCustomEdit::Create<TvlComboBox>(Form.get());
    // Set only so that InitializeEdit has a handler to remove, which the check of OnChange below
    // looks for.
    combo->Properties()->OnChange = TNotifyEvent::FromFunction([](TObject*) {});
    const TvlFilterCheckBoxHelper* helper = TvlFilterCheckBoxHelper::Instance();
    helper->InitializeEdit(combo, &source);
    // The checked text comes first and the unchecked second, which fixes the rows: True is 0 and
    // False is 1. Null has no row and is shown as no selection, -1, with an empty text.
    EXPECT_EQ(combo->Properties()->Items()->Text(), QStringLiteral("Yes\nNo\n"));
    EXPECT_EQ(combo->Properties()->DropDownListStyle(), lsFixedList);
    EXPECT_FALSE(combo->Properties()->OnChange);
    struct TCase {
        Variant Written;
        int Row;
        const char* Text;
    } cases[] = {{Variant(true), 0, "Yes"}, {Variant(false), 1, "No"}, {Null(), -1, ""}};
    for (const TCase& c : cases) {
        helper->WriteFilterValue(combo, &source, c.Written);
        EXPECT_EQ(combo->ItemIndex(), c.Row) << c.Text;
        String text;
        Variant value;
        helper->ReadFilterValue(combo, &source, text, value);
        // Each value has to survive the way into the combo and back. Null is tested apart, and for
        // the others the exact comparison asks for the Boolean itself and not for the row or the
        // text.
        EXPECT_TRUE(VarIsNull(c.Written) ? VarIsNull(value) : VarEqualsExact(value, c.Written)) << c.Text;
        EXPECT_EQ(text, String::fromLatin1(c.Text));
    }
}

}  // namespace
