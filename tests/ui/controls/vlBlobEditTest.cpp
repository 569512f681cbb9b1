// Tests of the blob editor: its display texts and icons by kind and paint
// style, the kind taken from the data, the close keys and when the popup's
// value is saved, the buttons of an editable and a read-only editor, the
// picture popup's menu, and its registration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Startup.h"
#include "platform/rtl/TypInfo.h"
#include "tests/ui/editors/TextEditFixture.h"
#include "ui/controls/vlBlobEdit.h"
#include "ui/controls/vlEditRepositoryItems.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/foundation/vxGDIPlusClasses.h"

namespace {

// Checks the blob editor at two levels: first its properties object and helper functions alone,
// through tables of cases, then whole editors on a form whose popup is opened, changed and closed.
// The second group shares the BlobControl fixture, where make() builds a focused editor, open()
// drops its popup down and memoWidget() finds the widget that takes the keys. The order is make,
// set the properties, open, act, then look at the editor's value. Pending events are processed
// between such steps, so that the checks see the settled state.
String S(const char* AText) { return String::fromUtf8(AText); }

// A data provider that names the kind of its data and may have none.
class TBlobKindProvider : public TvlCustomEditDefaultValuesProvider {
public:
    // The two answers are independent, so a provider can name a kind and still report that it has
    // no data.
    TBlobKindProvider(int AKind, bool AAvailable)
        : TvlCustomEditDefaultValuesProvider(nullptr), Kind(AKind), Available(AAvailable)
    {
    }
    int ProvidedBlobKind() const override { return Kind; }
    bool HasDataAvailable() const override { return Available; }
    int Kind;
    bool Available;
};

}  // namespace

TEST(BlobEditProperties, DisplayTextsAndIconsByKindAndPaintStyle)
{
    using enum TvlBlobPaintStyle;
    const Variant null = Null();
    const Variant text = Variant(S("first\r\nsecond"));
    // The drawn text and GetDisplayText differ in several rows. A null memo draws "(memo)" in
    // lower case but has an empty display text, while an OLE value draws nothing and has the
    // display text "OLE". Text style cuts a memo at its first line break, whether CRLF or a lone
    // LF, and icon style gives the memo's text only when the full text is asked for.
    struct TCase {
        TvlBlobEditKind Kind;
        TvlBlobPaintStyle Style;
        Variant Value;
        bool FullText;
        const char* Drawn;    // the one-line text of the closed editor
        const char* Display;  // GetDisplayText
    } cases[] = {
        {bekMemo, bpsDefault, null, false, "(memo)", ""},
        {bekMemo, bpsDefault, text, false, "(MEMO)", "(MEMO)"},
        {bekPict, bpsDefault, null, false, "(picture)", ""},
        {bekPict, bpsDefault, Variant(S("x")), false, "(PICTURE)", "(PICTURE)"},
        {bekOle, bpsDefault, Variant(S("x")), false, "", "OLE"},
        {bekBlob, bpsDefault, Variant(S("x")), false, "", "BLOB"},
        {bekMemo, bpsText, text, false, "first", "first"},
        {bekMemo, bpsText, Variant(S("line\nnext")), false, "line", "line"},
        {bekMemo, bpsIcon, text, false, "", ""},
        {bekMemo, bpsIcon, text, true, "first\r\nsecond", "first\r\nsecond"},
        {bekPict, bpsText, Variant(S("x")), false, "", "(PICTURE)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Kind << "/" << int(c.Style) << "/" << c.Drawn);
        TvlBlobEditProperties p(nullptr);
        p.SetBlobEditKind(c.Kind);
        p.SetBlobPaintStyle(c.Style);
        EXPECT_EQ(BlobDisplayText(c.Value, &p, c.FullText), S(c.Drawn));
        EXPECT_EQ(p.GetDisplayText(c.Value, c.FullText), S(c.Display));
    }

    // Icons come in pairs, the even index for an empty value and the odd one for a filled value:
    // blob 0 and 1, memo 2 and 3, picture 4 and 5, OLE 6 and 7. An empty string counts as empty
    // just as null does, so a memo holding "" gets 2.
    struct TIconCase {
        TvlBlobEditKind Kind;
        Variant Value;
        int Index;
    } icons[] = {
        {bekBlob, null, 0},   {bekBlob, Variant(S("b")), 1}, {bekMemo, Variant(S("")), 2},
        {bekMemo, text, 3},   {bekPict, null, 4},            {bekPict, Variant(S("p")), 5},
        {bekOle, Variant(S("")), 6}, {bekOle, Variant(S("o")), 7},
        // A kind the data left automatic shows the blob icons (it had none).
        {bekAuto, null, 0},   {bekAuto, Variant(S("a")), 1},
    };
    for (const TIconCase& c : icons)
        EXPECT_EQ(BlobIconIndex(c.Kind, c.Value), c.Index) << c.Kind;
}

TEST(BlobEditProperties, KindComesFromTheDataAndTurnsTheButton)
{
    TvlBlobEditProperties p(nullptr);
    ASSERT_EQ(p.Buttons()->Count(), 1);
    EXPECT_EQ(p.BlobEditKind(), bekAuto);
    // Without a provider: a blob, with the ellipsis button.
    EXPECT_EQ(p.ResolvedBlobEditKind(), bekBlob);
    EXPECT_EQ(p.Buttons()->Items(0)->Kind(), bkEllipsis);

    // Data kinds 0 and 1 both end as a blob, 2 as a picture, 3 as a memo and 4 as OLE. Kind 3
    // without data stays bekAuto, which differs from the case of no provider above, where the kind
    // resolves to bekBlob.
    struct TCase {
        int DataKind;
        bool Available;
        TvlBlobEditKind Kind;
        TvlEditButtonKind Button;
    } cases[] = {
        {0, true, bekBlob, bkEllipsis}, {1, true, bekBlob, bkEllipsis}, {2, true, bekPict, bkDown},
        {3, true, bekMemo, bkDown},     {4, true, bekOle, bkEllipsis},  {3, false, bekAuto, bkDown},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.DataKind);
        TvlBlobEditProperties q(nullptr);
        TBlobKindProvider provider(c.DataKind, c.Available);
        q.SetDefaultValuesProvider(&provider);
        int changes = 0;
        // The counter is attached after the provider is set, so it catches a notification raised
        // while the kind is resolved from the data.
        q.OnPropertiesChanged = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
        EXPECT_EQ(q.ResolvedBlobEditKind(), c.Kind);
        if (c.Kind != bekAuto) {
            EXPECT_EQ(q.Buttons()->Items(0)->Kind(), c.Button);
        }
        EXPECT_EQ(changes, 0);  // the data's kind is nobody's change
        // A memo goes by its text, everything else by the value.
        EXPECT_EQ(q.GetEditValueSource(false), c.Kind == bekMemo ? 1 : 0);
        // The provider is declared after q and is therefore destroyed first. Detaching it here
        // keeps q from being left with a pointer to a dead object.
        q.SetDefaultValuesProvider(nullptr);
    }

    // Display values compare only as texts of a memo shown as text.
    TvlBlobEditProperties m(nullptr);
    m.SetBlobEditKind(bekMemo);
    EXPECT_FALSE(m.CompareDisplayValues(Variant(S("a")), Variant(S("a"))));
    // Under the default style even two equal texts compared as different. Once the memo is shown
    // as text the texts themselves are compared, and letter case counts, so "a" and "A" still
    // differ.
    m.SetBlobPaintStyle(TvlBlobPaintStyle::bpsText);
    EXPECT_TRUE(m.CompareDisplayValues(Variant(S("a")), Variant(S("a"))));
    EXPECT_FALSE(m.CompareDisplayValues(Variant(S("a")), Variant(S("A"))));
}

TEST(BlobEditProperties, DefaultsAssignAndGraphicClassName)
{
    TvlBlobEditProperties p(nullptr);
    EXPECT_EQ(p.PopupMinWidth(), 160);
    EXPECT_EQ(p.PopupMinHeight(), 140);
    EXPECT_EQ(p.PopupWidth(), 250);
    EXPECT_EQ(p.PopupHeight(), 200);
    EXPECT_TRUE(p.AlwaysSaveData());
    EXPECT_EQ(p.PictureGraphicClassName(), S("TBitmap"));
    EXPECT_FALSE(p.IsPictureGraphicClassNameStored());
    // The name is looked up without regard to case and reads back in its registered spelling, so
    // "tjpegimage" gives "TJPEGImage". An unknown name changes nothing, whereas an empty one is
    // accepted and clears the setting.
    p.SetPictureGraphicClassName(S("tjpegimage"));
    EXPECT_EQ(p.PictureGraphicClassName(), S("TJPEGImage"));
    p.SetPictureGraphicClassName(S("TNoSuchPicture"));  // unknown: kept
    EXPECT_EQ(p.PictureGraphicClassName(), S("TJPEGImage"));
    p.SetPictureGraphicClassName(String());
    EXPECT_TRUE(p.IsPictureGraphicClassNameEmpty());
    p.SetBlobEditKind(bekPict);
    p.SetAlwaysSaveData(false);
    p.SetMemoWantReturns(false);

    TvlBlobEditProperties copy(nullptr);
    copy.Assign(&p);
    EXPECT_EQ(copy.BlobEditKind(), bekPict);
    // The button follows the assigned kind: a picture drops a popup down, so the ellipsis of a new
    // object has become bkDown in the copy.
    EXPECT_EQ(copy.Buttons()->Items(0)->Kind(), bkDown);
    EXPECT_FALSE(copy.AlwaysSaveData());
    EXPECT_FALSE(copy.MemoWantReturns());
    // The source's class name was emptied above, so a null class shows that the empty state was
    // copied and did not fall back to the TBitmap default.
    EXPECT_EQ(copy.PictureGraphicClass(), nullptr);
    // Reading the pseudo-property empties the name whatever it says.
    copy.SetPictureGraphicClassName(S("TBitmap"));
    copy.ReadIsPictureGraphicClassNameEmpty(false);
    EXPECT_EQ(copy.PictureGraphicClassName(), String());
}

TEST(BlobEditProperties, CloseKeysTable)
{
    // Escape cancels whatever AlwaysSave says. F4, written as VK_F1 + 3, and Alt with Up or Down
    // close the popup too, but give mrOk only with AlwaysSave and mrCancel without it. Return
    // gives mrOk even without AlwaysSave, provided that EnterCloses is set or Ctrl is held. mrNone
    // means that the key does not close the popup, as with Alt+F4, a plain Down or an ordinary
    // letter.
    struct TCase {
        uint16_t Key;
        TShiftState Shift;
        bool EnterCloses;
        bool AlwaysSave;
        TModalResult Result;
    } cases[] = {
        {VK_ESCAPE, {}, false, true, mrCancel},
        {VK_ESCAPE, {}, false, false, mrCancel},
        {VK_F1 + 3, {}, false, true, mrOk},
        {VK_F1 + 3, {}, false, false, mrCancel},
        {VK_F1 + 3, {ssAlt}, false, true, mrNone},
        {VK_UP, {ssAlt}, false, true, mrOk},
        {VK_DOWN, {ssAlt}, false, false, mrCancel},
        {VK_DOWN, {}, false, true, mrNone},
        {VK_RETURN, {}, false, true, mrNone},
        {VK_RETURN, {}, true, false, mrOk},
        {VK_RETURN, {ssCtrl}, false, false, mrOk},
        {'A', {}, true, true, mrNone},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BlobPopupCloseKeyResult(c.Key, c.Shift, c.EnterCloses, c.AlwaysSave), c.Result)
            << c.Key << " enter " << c.EnterCloses << " always " << c.AlwaysSave;
}

namespace {

struct BlobControl : TTextEditFixture {
    BlobControl()
    {
        // These units are registered in a list of their own, beside what the base fixture sets up,
        // so that the destructor can finalize them separately.
        AddvxGDIPlusClassesUnit(More);
        AddvlImageUnit(More);
        AddvlBlobEditUnit(More);
        More.Initialize();
    }
    ~BlobControl() override
    {
        // The form and its editors must go before the units they rely on are finalized. Leaving
        // this to the base class would be too late, since its destructor runs only after this
        // body.
        Form.reset();
        More.Finalize();
    }
    // The kind is set before the value, so the value arrives at an editor that already knows how
    // to treat it. The form takes the editor as its child: a test may leave it there for the
    // fixture to clean up, or delete it early as the looping tests do.
    TvlBlobEdit* make(TvlBlobEditKind AKind, const Variant& AValue)
    {
        auto* edit = TvlCustomEdit::Create<TvlBlobEdit>(Form.get());
        edit->Properties()->SetBlobEditKind(AKind);
        edit->SetParent(Form.get());
        edit->SetBounds(10, 10, 120, 21);
        edit->HandleNeeded();
        edit->PopupWindow()->LockDeactivate(true);
        edit->SetEditValue(AValue);
        edit->SetFocus();
        QApplication::processEvents();
        return edit;
    }
    static void open(TvlBlobEdit* AEdit)
    {
        AEdit->SetDroppedDown(true);
        QApplication::processEvents();
    }
    // Keys have to go to the widget of the memo's inner edit, not to the blob editor. The cast is
    // unchecked, so call this only for an editor of kind bekMemo whose popup has been opened.
    static QWidget* memoWidget(TvlBlobEdit* AEdit)
    {
        return static_cast<TvlPopupMemo*>(AEdit->PopupControl())->InnerEdit()->GetControl()->Widget();
    }
    TStartupList More;
};

}  // namespace

TEST_F(BlobControl, MemoPopupSavesByCloseKeyAndAlwaysSaveData)
{
    struct TCase {
        const char* Name;
        int Key;  // 0: the popup closes without a key (focus left)
        Qt::KeyboardModifiers Modifiers;
        // This is the opposite of EnterCloses in the close key table: plain Enter closes the popup
        // only when the memo does not want returns, while Ctrl+Enter closes it even when it does.
        bool WantReturns;
        bool AlwaysSave;
        bool Saved;
    } cases[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier, true, true, false},
        {"F4 always", Qt::Key_F4, Qt::NoModifier, true, true, true},
        {"F4", Qt::Key_F4, Qt::NoModifier, true, false, false},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true, false, false},
        {"Alt+Up always", Qt::Key_Up, Qt::AltModifier, true, true, true},
        {"Enter without returns", Qt::Key_Return, Qt::NoModifier, false, false, true},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true, false, true},
        {"elsewhere always", 0, Qt::NoModifier, true, true, true},
        {"elsewhere", 0, Qt::NoModifier, true, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvlBlobEdit* edit = make(bekMemo, Variant(S("old")));
        edit->Properties()->SetAlwaysSaveData(c.AlwaysSave);
        edit->Properties()->SetMemoWantReturns(c.WantReturns);
        open(edit);
        ASSERT_TRUE(edit->DroppedDown());
        auto* memo = dynamic_cast<TvlPopupMemo*>(edit->PopupControl());
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), S("old"));
        ASSERT_NE(edit->OKButton(), nullptr);
        // Nothing has been changed yet, so there is nothing to confirm and OK starts disabled.
        EXPECT_FALSE(edit->OKButton()->Enabled());
        Type(memoWidget(edit), QStringLiteral("x"));
        EXPECT_TRUE(memo->EditModified());
        EXPECT_TRUE(edit->OKButton()->Enabled());  // the first change enables OK
        if (c.Key != 0)
            Key(memoWidget(edit), c.Key, c.Modifiers);
        else
            edit->CloseUp(vlpcrOther);
        QApplication::processEvents();
        EXPECT_FALSE(edit->DroppedDown());
        const String value = VarToStr(edit->EditValue());
        // Only a difference from "old" is checked, so the test does not depend on where in the
        // text the typed x lands.
        EXPECT_EQ(value != S("old"), c.Saved) << value.toStdString();
        // A consumed key never types into the memo.
        EXPECT_FALSE(memo->Text().contains(QChar('\n')));
        // The memo is read before this point because it came from the editor's popup. Deleting the
        // editor lets the next row start with a new one.
        delete edit;
    }
}

TEST_F(BlobControl, ButtonsOfEditableAndReadOnlyEditors)
{
    TvlBlobEdit* edit = make(bekMemo, Variant(S("text")));
    open(edit);
    ASSERT_NE(edit->CancelButton(), nullptr);
    ASSERT_NE(edit->OKButton(), nullptr);
    EXPECT_EQ(edit->CancelButton()->Caption(), S("&Cancel"));
    EXPECT_EQ(edit->OKButton()->Caption(), S("&OK"));
    const int h = edit->CancelButton()->Height();
    const int w = edit->ButtonWidth();
    EXPECT_EQ(edit->CancelButton()->Width(), w);
    EXPECT_EQ(edit->PopupWindow()->MinSysPanelHeight(), h + h / 3);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The divisions are integer ones. With h 25, w 75 and a scroll bar of 17, each button takes 8
    // + 75 = 83, so the minimum is 166 + 17 + 12 = 195.
    EXPECT_EQ(edit->Properties()->PopupMinWidth(), (h / 3 + w) * 2 + bar + h / 2);
    // Placed from the grip: Cancel beside it, OK left of Cancel.
    const TvlCustomEditPopupWindowViewInfo* info = edit->PopupWindow()->ViewInfo();
    const TRect g = info->GripRect;
    const int panel = edit->PopupWindow()->MinSysPanelHeight();
    // The positions below hold only for a grip in this corner, so another corner stops the test
    // here.
    ASSERT_EQ(info->GripCorner, 3);
    // With h 25 and w 75 the panel is 25 + 8 = 33 high. Cancel then starts 4 + 75 = 79 left of the
    // grip and its top lies 25 + 4 - 2 = 27 above the grip's bottom; OK starts another 83 further
    // left.
    EXPECT_EQ(edit->CancelButton()->Left(), g.Left - h / 6 - w);
    EXPECT_EQ(edit->CancelButton()->Top(), g.Bottom - h - (panel - h) / 2 + 2);
    EXPECT_EQ(edit->OKButton()->Left(), edit->CancelButton()->Left() - (h / 3 + w));
    EXPECT_EQ(edit->OKButton()->Top(), edit->CancelButton()->Top());
    // Cancel closes without saving even after a change.
    Type(memoWidget(edit), QStringLiteral("y"));
    static_cast<TCustomButton*>(edit->CancelButton())->Click();
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(VarToStr(edit->EditValue()), S("text"));
    // OK saves.
    open(edit);
    Type(memoWidget(edit), QStringLiteral("z"));
    static_cast<TCustomButton*>(edit->OKButton())->Click();
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_NE(VarToStr(edit->EditValue()), S("text"));

    // Read-only: one button, "&Close", a read-only memo, and the minimum
    // width counts that one button.
    TvlBlobEdit* viewer = make(bekMemo, Variant(S("text")));
    viewer->Properties()->SetReadOnly(true);
    open(viewer);
    ASSERT_NE(viewer->CancelButton(), nullptr);
    EXPECT_EQ(viewer->OKButton(), nullptr);
    EXPECT_EQ(viewer->CancelButton()->Caption(), S("&Close"));
    EXPECT_TRUE(static_cast<TvlPopupMemo*>(viewer->PopupControl())->ActiveProperties()->ReadOnly());
    const int vh = viewer->CancelButton()->Height();
    // With the same sample sizes as above, h 25, w 75 and a bar of 17, one button gives 83 + 17 +
    // 12 = 112.
    EXPECT_EQ(viewer->Properties()->PopupMinWidth(), (vh / 3 + viewer->ButtonWidth()) + bar + vh / 2);
    viewer->SetDroppedDown(false);
}

TEST_F(BlobControl, PicturePopupMenuAndSavedPicture)
{
    // A picture of 5 by 3 is turned into a byte value. Finding the width 5 again in the popup
    // shows that the editor decoded that value.
    TBitmap b;
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(0xFF3070C0);
    b.SetImage(image);
    TPicture picture;
    picture.Assign(&b);
    const AnsiString bytes = SavePictureToValue(&picture);

    TvlBlobEdit* edit = make(bekPict, Variant(bytes));
    // This removes only Load and Save from the picture's menu; Copy stays. Turning
    // ShowPicturePopup off further down empties the menu altogether.
    edit->Properties()->SetShowExPopupItems(false);
    open(edit);
    auto* popupImage = dynamic_cast<TvlPopupImage*>(edit->PopupControl());
    ASSERT_NE(popupImage, nullptr);
    EXPECT_EQ(popupImage->Picture()->Width(), 5);
    EXPECT_FALSE(popupImage->EditModified());
    const TvlPopupMenuItems items = popupImage->Properties()->PopupMenuLayout()->MenuItems();
    EXPECT_FALSE(items.Contains(pmiLoad));
    EXPECT_FALSE(items.Contains(pmiSave));
    EXPECT_TRUE(items.Contains(pmiCopy));
    // The picture asks for its own size (plus the frame of 4).
    EXPECT_EQ(edit->GetPopupWindowClientPreferredSize().cx, 5 + 4);

    // A cleared picture is saved by OK; the popup keeps its image between
    // openings and the kind switch to a memo replaces it.
    int assigned = 0;
    // The counter spans both the deletion and the click on OK, so a final count of 1 means that
    // the two together raised the event once.
    edit->Properties()->OnAssignPicture = TvlImageAssignPictureEvent::FromFunction([&](TObject* Sender, const TPicture* P) {
        EXPECT_EQ(Sender, edit);
        EXPECT_EQ(P, popupImage->Picture());
        ++assigned;
    });
    popupImage->DeletePicture();
    EXPECT_TRUE(popupImage->EditModified());
    ASSERT_NE(edit->OKButton(), nullptr);
    static_cast<TCustomButton*>(edit->OKButton())->Click();
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_TRUE(VarToStr(edit->EditValue()).isEmpty());
    EXPECT_EQ(assigned, 1);

    edit->Properties()->SetShowPicturePopup(false);
    open(edit);
    // The same pointer shows that the popup control was reused and not built anew for this
    // opening.
    EXPECT_EQ(edit->PopupControl(), popupImage);
    EXPECT_TRUE(popupImage->Properties()->PopupMenuLayout()->MenuItems().Empty());
    edit->SetDroppedDown(false);
    // Do not use popupImage after this line, since the next opening puts a memo in its place.
    edit->Properties()->SetBlobEditKind(bekMemo);
    open(edit);
    EXPECT_NE(dynamic_cast<TvlPopupMemo*>(edit->PopupControl()), nullptr);
    edit->SetDroppedDown(false);
}

TEST_F(BlobControl, TypedCharacterReplacesTheMemoWithAutoReplace)
{
    TvlBlobEdit* edit = make(bekMemo, Variant(S("long text")));
    edit->Properties()->SetMemoAutoReplace(true);
    open(edit);
    auto* window = static_cast<TvlBlobEditPopupWindow*>(edit->PopupWindow());
    // With auto replace on, the character takes the place of the whole "long text" instead of
    // being inserted into it, and this counts as a change by the user.
    window->SendCharToFocusedControl(QChar('q'));
    auto* memo = static_cast<TvlPopupMemo*>(edit->PopupControl());
    EXPECT_EQ(memo->Text(), S("q"));
    EXPECT_TRUE(memo->EditModified());
    // F4 saves here because AlwaysSaveData is left at its default of true; with it off, the same
    // key would discard the "q".
    Key(memoWidget(edit), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(VarToStr(edit->EditValue()), S("q"));
}

TEST_F(BlobControl, AValueSetInThePopupMemoWithoutValidationIsTheBlobEditors)
{
    TvlBlobEdit* edit = make(bekMemo, Variant(S("long text")));
    open(edit);
    auto* memo = static_cast<TvlPopupMemo*>(edit->PopupControl());
    // The value goes straight to the blob editor while the popup is still open. The memo keeps
    // showing its old text, so the two differ until the popup closes.
    memo->SetEditValueNoValidate(Variant(S("corrected")));
    EXPECT_EQ(VarToStr(edit->EditValue()), S("corrected"));
    EXPECT_EQ(memo->Text(), S("long text"));
    edit->SetDroppedDown(false);
}

TEST_F(BlobControl, TheMemoKeepsToItsLetterCaseAndLengthLimit)
{
    TvlBlobEdit* edit = make(bekMemo, Variant(S("ab")));
    edit->Properties()->SetMemoCharCase(ecUpperCase);
    edit->Properties()->SetMemoMaxLength(5);
    open(edit);
    auto* memo = static_cast<TvlPopupMemo*>(edit->PopupControl());
    EXPECT_EQ(memo->Text(), S("ab"));  // the value stands as it is
    // The caret goes between a and b. The limit of 5 less the 2 characters present leaves room for
    // 3, so x, y and z go in as XYZ and the w is dropped.
    memo->SetSelStart(1);
    Type(memoWidget(edit), QStringLiteral("xyzw"));
    // What is typed goes in upper case, and what finds no room is not taken.
    EXPECT_EQ(memo->Text(), S("aXYZb"));
    EXPECT_TRUE(memo->EditModified());
    Key(memoWidget(edit), Qt::Key_F4);
    QApplication::processEvents();
    EXPECT_EQ(VarToStr(edit->EditValue()), S("aXYZb"));
}

TEST_F(BlobControl, TextPastedIntoTheMemoTakesItsLetterCase)
{
    // Two characters are present and the limit is 4, so only "xY" of the pasted "xYzw" fits. The
    // case rule applies to the pasted part alone, which is why "ab" stays lower case in the "abXY"
    // row.
    for (const auto& [charCase, expected] : {std::pair{ecUpperCase, "abXY"}, std::pair{ecLowerCase, "abxy"}}) {
        TvlBlobEdit* edit = make(bekMemo, Variant(S("ab")));
        edit->Properties()->SetMemoCharCase(charCase);
        edit->Properties()->SetMemoMaxLength(4);
        open(edit);
        auto* memo = static_cast<TvlPopupMemo*>(edit->PopupControl());
        memo->SetSelStart(2);
        QApplication::clipboard()->setText(QStringLiteral("xYzw"));
        // The key event carries the control character that Ctrl+V produces as its text. It has to
        // act as a paste and must not end up in the memo itself.
        Key(memoWidget(edit), Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        EXPECT_EQ(memo->Text(), S(expected));
        edit->SetDroppedDown(false);
        delete edit;
    }
}

TEST_F(BlobControl, ClosedEditorPaintsTheIconCentred)
{
    TvlBlobEdit* edit = make(bekPict, Null());
    edit->Style()->SetBorderStyle(ebsNone);
    QApplication::processEvents();
    auto* info = static_cast<TvlBlobEditViewInfo*>(edit->EditViewInfo());
    EXPECT_EQ(info->IconIndex, 4);
    const TRect c = info->ClientRect;
    // The icon is 16 pixels square. In a client area of 120 by 21 it would start 52 from the left
    // and, as the halves are cut, 2 from the top.
    EXPECT_EQ(info->IconRect.Left, c.Left + (c.Width() - 16) / 2);
    EXPECT_EQ(info->IconRect.Top, c.Top + (c.Height() - 16) / 2);
    edit->SetEditValue(Variant(S("x")));
    QApplication::processEvents();
    EXPECT_EQ(static_cast<TvlBlobEditViewInfo*>(edit->EditViewInfo())->IconIndex, 5);
    // The filled picture icon has green in its lower part; the text style shows no icon.
    QImage shot(edit->Width(), edit->Height(), QImage::Format_RGB32);
    // Magenta has no green in it, so the green value read below must come from what the editor
    // painted and not from this background.
    shot.fill(Qt::magenta);
    edit->PaintTo(shot);
    // The view info is fetched again because the value has changed since the first look at it.
    const TRect r = static_cast<TvlBlobEditViewInfo*>(edit->EditViewInfo())->IconRect;
    EXPECT_EQ(QColor(shot.pixel(r.Left + 5, r.Top + 10)).green(), 0x80);
    edit->Properties()->SetBlobPaintStyle(TvlBlobPaintStyle::bpsDefault);
    QApplication::processEvents();
    // An index of -1 means no icon. The text takes its place, in capitals because the editor now
    // holds a value.
    EXPECT_EQ(static_cast<TvlBlobEditViewInfo*>(edit->EditViewInfo())->IconIndex, -1);
    EXPECT_EQ(static_cast<TvlBlobEditViewInfo*>(edit->EditViewInfo())->Text, S("(PICTURE)"));
}

TEST_F(BlobControl, RegistersTheEditorAndItsRepositoryItem)
{
    EXPECT_EQ(FindEditPropertiesClass(QStringLiteral("TvlBlobEditProperties")),
              &TvlBlobEditProperties::StaticClassInfo());
    ASSERT_NE(BlobEditIcons(), nullptr);
    // Eight icons are one empty and one filled icon for each of the four kinds, which matches the
    // indexes 0 to 7 that BlobIconIndex returns.
    EXPECT_EQ(BlobEditIcons()->Count(), 8);
    TvlEditRepositoryBlobItem item(nullptr);
    EXPECT_EQ(item.Properties()->ClassName(), S("TvlBlobEditProperties"));
}

// The blob editor writes its settings under its own name; its text, which
// only names the kind of the data, is not written.
TEST_F(BlobControl, StoresItsSettingsButNotTheTextOfItsData)
{
    TvlBlobEdit source(nullptr);
    source.Properties()->SetBlobEditKind(bekMemo);
    source.Properties()->SetMemoCharCase(ecUpperCase);
    source.Properties()->SetMemoMaxLength(12);
    source.SetEditValue(Variant(S("some notes")));
    source.SetTextHint(S("notes"));
    ASSERT_EQ(source.ClassInfo()->ClassName, S("TvlBlobEdit"));
    TMemoryStream stream;
    WriteComponent(&stream, &source);
    // Writing leaves the position at the end of the stream, so without going back to 0 the reader
    // would find nothing.
    stream.SetPosition(0);
    TvlBlobEdit loaded(nullptr);
    ReadComponent(&stream, &loaded);
    EXPECT_EQ(loaded.Properties()->BlobEditKind(), bekMemo);
    EXPECT_EQ(loaded.Properties()->MemoCharCase(), ecUpperCase);
    EXPECT_EQ(loaded.Properties()->MemoMaxLength(), 12);
    EXPECT_EQ(loaded.TextHint(), S("notes"));
    // The value was set on the source but does not travel with the settings, so the loaded editor
    // still has its initial null.
    EXPECT_TRUE(VarIsNull(loaded.EditValue()));
    EXPECT_FALSE(IsStoredProp(&source, S("Text")));
}
