// The editor control: values and change events, validation, Enter and
// Escape, posting in and out of place, the repository link, activation by
// key and mouse, buttons under the mouse and auto size.
#include "EditControlFixture.h"

#include <algorithm>

#include "platform/controls/ActnList.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/TypInfo.h"

namespace {

using TEditControl = TEditControlFixture;

// Counts the exceptions that reach a dispatch point.
struct TReportedErrors {
    // The handler captures this, so the object has to stay where it was built for as long as the
    // handler is installed.
    TReportedErrors()
    {
        SetApplicationExceptionHandler([this](const Exception& E) { Texts.push_back(E.Message()); });
    }
    // Removes the handler before Texts is gone; an exception reported later would otherwise be
    // written into a dead object.
    ~TReportedErrors() { SetApplicationExceptionHandler(nullptr); }
    std::vector<String> Texts;
};

struct TCounter {
    int Count = 0;
    void Handle(TObject*) { ++Count; }
};

TEST_F(TEditControl, TwoValuesInALockGiveOneChangeAndNoneWhenDropped)
{
    TTestEdit* edit = MakeEdit();
    TCounter changes, valueChanges;
    edit->Properties()->OnChange = TNotifyEvent(&changes, &TCounter::Handle);
    edit->Properties()->OnEditValueChanged = TNotifyEvent(&valueChanges, &TCounter::Handle);

    // Both assignments fall inside the lock. The changes are only noted, and the unlock fires one
    // event of each kind for the pair.
    edit->LockChangeEvents(true);
    edit->SetEditValue(Variant(String::fromLatin1("a")));
    edit->SetEditValue(Variant(String::fromLatin1("b")));
    EXPECT_EQ(changes.Count, 0);
    edit->LockChangeEvents(false);
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(valueChanges.Count, 1);

    edit->LockChangeEvents(true);
    edit->SetEditValue(Variant(String::fromLatin1("c")));
    // The second argument drops the noted change instead of firing it. The value "c" stays in the
    // editor, only its event is lost.
    edit->LockChangeEvents(false, false);
    EXPECT_EQ(changes.Count, 1);

    // The same value (1 and 1.0 are equal) fires nothing.
    edit->SetEditValue(Variant(1));
    // The count was 1; replacing "c" by 1 makes it 2, and 1.0 adds nothing. The text also stays
    // "1", as the equal value is not written again.
    edit->SetEditValue(Variant(1.0));
    EXPECT_EQ(changes.Count, 2);
    EXPECT_EQ(edit->Text(), String::fromLatin1("1"));
}

TEST_F(TEditControl, EnterValidatesOnceAndEscapeRestoresTheEnteredValue)
{
    TTestEdit* edit = MakeEdit();
    edit->Properties()->SetValidateOnEnter(true);
    // The focus has to be elsewhere while "start" is set, so that the later SetFocus is a real
    // entry and takes "start" as the value to go back to.
    Unfocus();
    edit->SetEditValue(Variant(String::fromLatin1("start")));
    int validations = 0;
    edit->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
        [&](TObject*, Variant&, String&, bool&) { ++validations; });
    edit->SetFocus();
    ASSERT_TRUE(edit->Focused());

    // With everything selected the typed characters replace "start" instead of being added to it.
    edit->Inner()->SelectAll();
    Type(edit->InnerWidget(), QStringLiteral("abc"));
    EXPECT_TRUE(edit->ModifiedAfterEnter());
    Key(edit->InnerWidget(), Qt::Key_Return);
    EXPECT_EQ(validations, 1);
    EXPECT_EQ(VarToStr(edit->EditValue()), String::fromLatin1("abc"));
    // Nothing was typed since the last Enter, so there is nothing to validate and the count stays
    // at 1.
    Key(edit->InnerWidget(), Qt::Key_Return);
    EXPECT_EQ(validations, 1);

    // Escape puts back what the editor held when it was entered.
    Type(edit->InnerWidget(), QStringLiteral("de"));
    Key(edit->InnerWidget(), Qt::Key_Escape);
    // Escape goes back past the "abc" that Enter had already accepted: the value to restore is
    // taken on entry and is not moved on by a successful Enter.
    EXPECT_EQ(edit->Text(), String::fromLatin1("start"));
    EXPECT_EQ(VarToStr(edit->EditValue()), String::fromLatin1("start"));
    EXPECT_FALSE(edit->ModifiedAfterEnter());
}

TEST_F(TEditControl, ValidationErrorKeepsTheFocusAndTheTypedText)
{
    TTestEdit* edit = MakeEdit();
    TTestEdit* other = MakeEdit();
    other->SetTop(40);
    edit->Properties()->SetValidateOnEnter(true);
    // The handler only sets the flag and the text; the editor turns them into the exception whose
    // message is checked below.
    edit->Properties()->OnValidate = TvlEditValidateEvent::FromFunction([](TObject*, Variant&, String& AText, bool& AError) {
        AText = String::fromLatin1("Not a number");
        AError = true;
    });
    edit->SetFocus();
    Type(edit->InnerWidget(), QStringLiteral("xy"));

    // Enter: the error reaches the application's handler, not the toolkit.
    TReportedErrors errors;
    Key(edit->InnerWidget(), Qt::Key_Return);
    ASSERT_EQ(errors.Texts.size(), 1u);
    EXPECT_EQ(errors.Texts[0], String::fromLatin1("Not a number"));
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), String::fromLatin1("xy"));

    // Leaving: the focus comes back once the focus change is over.
    other->SetFocus();
    // The focus is given back by queued work, not inside SetFocus, so the queue has to run before
    // the check. The second pass handles what the first one may have queued.
    QApplication::processEvents();
    QApplication::processEvents();
    // One error came from Enter and one from leaving; the return of the focus must not report a
    // third.
    EXPECT_EQ(errors.Texts.size(), 2u);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(edit->Text(), String::fromLatin1("xy"));
    // The rejected text still counts as modified, so the next attempt to leave validates it again.
    EXPECT_TRUE(edit->ModifiedAfterEnter());
}

// A repository item whose properties are the test editor's kind.
class TTestRepositoryItem : public TvlEditRepositoryItem {
public:
    // The properties are created from this constructor because a virtual call made in the base
    // constructor would not yet reach the override below.
    explicit TTestRepositoryItem(TComponent* AOwner) : TvlEditRepositoryItem(AOwner) { RecreateProperties(); }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreatePropertiesOfItem() override
    {
        return std::make_unique<TTestEditProperties>(this);
    }
};

TEST_F(TEditControl, HandlersRunOwnThenItemsAndAnErrorKeepsTheTypedTextUnlessReplaced)
{
    TTestEdit* edit = MakeEdit();
    // The form owns the item, so the test does not delete it.
    auto* item = new TTestRepositoryItem(Form.get());
    edit->SetRepositoryItem(item);
    std::vector<std::string> order;
    // Both handlers hold references to these locals. While replacement is null the item's handler
    // leaves the value alone; assigning it later changes what the same handler does.
    Variant replacement = Null();
    // This handler raises the error first, which shows that the item's handler still runs after an
    // error and can still supply a value.
    edit->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
        [&](TObject* ASender, Variant&, String&, bool& AError) {
            order.push_back(ASender == edit ? "own by editor" : "own");
            AError = true;
        });
    item->Properties()->OnValidate = TvlEditValidateEvent::FromFunction(
        [&](TObject* ASender, Variant& AValue, String&, bool&) {
            order.push_back(ASender == edit ? "item by editor" : "item");
            if (!VarIsNull(replacement))
                AValue = replacement;
        });
    edit->SetFocus();
    Type(edit->InnerWidget(), QStringLiteral("typed"));
    auto* properties = static_cast<TTestEditProperties*>(edit->ActiveProperties());

    // The value handed in is not what the user typed: an error that leaves
    // it alone gives the typed text back.
    Variant display(String::fromLatin1("stale"));
    String text;
    // userValue starts as the opposite of the expected result, so the check below shows that the
    // call itself cleared it.
    bool error = false, userValue = true;
    properties->DoValidate(display, text, userValue, edit, error);
    EXPECT_EQ(order, (std::vector<std::string>{"own by editor", "item by editor"}));
    EXPECT_TRUE(error);
    EXPECT_FALSE(userValue);
    // "stale" was passed in, but neither handler changed it, so the call gives back "typed" from
    // the editor.
    EXPECT_EQ(VarToStr(display), String::fromLatin1("typed"));

    // The error is still raised, but now the item's handler supplies a value. It wins over the
    // typed text, and userValue goes from false back to true to say so.
    replacement = Variant(String::fromLatin1("fixed"));
    error = false;
    properties->DoValidate(display, text, userValue, edit, error);
    EXPECT_TRUE(userValue);
    EXPECT_EQ(VarToStr(display), String::fromLatin1("fixed"));

    // Through the editor: the default text, and the handler's value shown.
    EXPECT_FALSE(edit->ValidateEdit(false));
    // The failed validation comes back as the result, not as an exception, and the handler's value
    // replaces what was typed.
    EXPECT_EQ(edit->Text(), String::fromLatin1("fixed"));
    // Neither handler fills in a message. Starting from an empty text shows that the default one
    // was put in by this call.
    text.clear();
    error = false;
    properties->ValidateDisplayValue(display, text, error, edit);
    EXPECT_EQ(text, String::fromLatin1("Invalid input value. Use escape key to abandon changes"));
    // Cuts the link while the editor and the item are both alive, so it does not matter which of
    // them the form frees first.
    edit->SetRepositoryItem(nullptr);
}

TEST_F(TEditControl, PostingErrorReachesTheCallerInPlaceAndStandalone)
{
    TTestEdit* cell = MakeEdit(true);
    // An in-place editor hands its value on through this event, so a throwing handler acts as a
    // failed write. The standalone editor below fails in the write itself.
    cell->OnValuePosted = TNotifyEvent::FromFunction([](TObject*) { throw EvlEditError(String::fromLatin1("disk full")); });
    // Without the modified flag there would be nothing to post and no exception to see.
    cell->SetModifiedAfterEnter(true);
    EXPECT_THROW(cell->InternalPostEditValue(false), EvlEditError);
    EXPECT_TRUE(cell->EditModified());  // still to be posted
    // The posting flag has to be lowered while the exception passes through; left up, the editor
    // would look as if it were still posting.
    EXPECT_FALSE(cell->IsPosting());

    TTestEdit* edit = MakeEdit();
    edit->FailWrite = true;
    edit->SetModifiedAfterEnter(true);
    EXPECT_THROW(edit->InternalPostEditValue(false), EvlEditError);
    EXPECT_FALSE(edit->IsPosting());
}

TEST_F(TEditControl, ActivationByKeyTypesTheKey)
{
    TTestEdit* edit = MakeEdit(true);
    // Hidden first, so that showing the editor and focusing it are left to the activation.
    edit->SetVisible(false);
    edit->SetEditValue(Variant(String::fromLatin1("old")));
    TvlCustomEditData* data = nullptr;
    edit->ActivateByKey(QChar('x'), data);
    EXPECT_TRUE(edit->Visible());
    EXPECT_TRUE(edit->Focused());
    // The key replaces "old" instead of being added to it, as when typing over a selected cell.
    EXPECT_EQ(edit->Text(), String::fromLatin1("x"));
    // Updates left switched off after the activation would keep the inner editor from painting.
    EXPECT_TRUE(edit->InnerWidget()->updatesEnabled());
}

TEST_F(TEditControl, ActivationByMouseOnTheButtonPressesAndReleasesWithoutAGrabLeft)
{
    TTestEdit* edit = MakeEdit(true);
    edit->SetVisible(false);
    TvlCustomEditData* data = nullptr;
    // On the button, in the form's coordinates; the button is no longer
    // held when the editor gets the replayed press.
    edit->ActivateByMouse(TShiftState{ssLeft}, edit->Left() + edit->Width() - 4, edit->Top() + 10, data);
    EXPECT_EQ(edit->Log, (std::vector<std::string>{"down 0", "up 0", "click 0"}));
    // The capture is kept in two places, the control library and Qt, and both must be free; a grab
    // left in either would send later mouse events to this editor.
    EXPECT_EQ(GetCaptureControl(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    // The activating click started the double-click timer, so another press within the interval
    // would count as a double click.
    EXPECT_TRUE(edit->DoubleClickTimer()->Enabled());

    // A press and a release outside the button: up without click.
    edit->Log.clear();
    QWidget* w = edit->Widget();
    const QPoint button(edit->Width() - 4, 10);
    // A move with no button held puts the mouse over the button first, as a real mouse would
    // before pressing.
    Mouse(w, QEvent::MouseMove, button, Qt::NoButton, Qt::NoButton);
    // Stops the timer so that the next press is taken as a single one.
    edit->DoubleClickTimer()->SetEnabled(false);
    Mouse(w, QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    // Dragging off the button already gives the "up 0"; the release that follows outside adds
    // neither an up nor a click.
    Mouse(w, QEvent::MouseMove, QPoint(200, 10), Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, QPoint(200, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(edit->Log, (std::vector<std::string>{"down 0", "up 0"}));
}

TEST_F(TEditControl, ClickAfterAnActivatingClickIsADoubleClickUntilTheTimerEnds)
{
    TTestEdit* edit = MakeEdit(true);
    int doubleClicks = 0;
    edit->OnDblClick = TNotifyEvent::FromFunction([&](TObject*) { ++doubleClicks; });
    TvlCustomEditData* data = nullptr;
    const QPoint text(5, 10);
    // ActivateByMouse takes the position in the parent's coordinates, so the editor's own offset
    // is added. The direct mouse events below use the widget's coordinates.
    edit->ActivateByMouse(TShiftState{ssLeft}, edit->Left() + text.x(), edit->Top() + text.y(), data);
    // The activation stands for the first click, so this single press completes a double click.
    Mouse(edit->InnerWidget(), QEvent::MouseButtonPress, text, Qt::LeftButton, Qt::LeftButton);
    Mouse(edit->InnerWidget(), QEvent::MouseButtonRelease, text, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doubleClicks, 1);

    // Starts the wait again. The test clock then moves one millisecond past the interval, so the
    // same press is an ordinary click and the count stays at 1.
    edit->ActivateByMouse(TShiftState{ssLeft}, edit->Left() + text.x(), edit->Top() + text.y(), data);
    Clock.Advance(unsigned(QApplication::doubleClickInterval()) + 1);
    Mouse(edit->InnerWidget(), QEvent::MouseButtonPress, text, Qt::LeftButton, Qt::LeftButton);
    Mouse(edit->InnerWidget(), QEvent::MouseButtonRelease, text, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doubleClicks, 1);
    // The clicks were on the text, so no button events may have been logged.
    EXPECT_TRUE(edit->Log.empty());
}

// A provider of read-only data.
struct TReadOnlySource : TvlCustomEditDefaultValuesProvider {
    // It has no owner and lives on the test's stack, so it has to be detached from the properties
    // before the test ends.
    TReadOnlySource() : TvlCustomEditDefaultValuesProvider(nullptr) {}
    bool ProvidedReadOnly() const override { return true; }
};

TEST_F(TEditControl, ANewProviderRefreshesTheEditorAtOnce)
{
    TTestEdit* edit = MakeEdit();
    // Guards the test: an editor that was read-only from the start would pass the next check
    // without any refresh.
    ASSERT_FALSE(edit->InnerEdit()->GetReadOnly());
    TReadOnlySource source;
    edit->Properties()->SetDefaultValuesProvider(&source);
    EXPECT_TRUE(edit->InnerEdit()->GetReadOnly());
    // Detaching has to bring the old state back at once as well, and it happens while the source
    // is still alive.
    edit->Properties()->SetDefaultValuesProvider(nullptr);
    EXPECT_FALSE(edit->InnerEdit()->GetReadOnly());
}

// Data that refuses digits, unless its own text handler takes what is typed.
struct TLettersSource : TvlCustomEditDefaultValuesProvider {
    TLettersSource() : TvlCustomEditDefaultValuesProvider(nullptr) {}
    bool OwnTextHandler = false;
    bool AcceptsChar(QChar AChar) const override { return !AChar.isDigit(); }
    bool IsOnSetTextAssigned() const override { return OwnTextHandler; }
};

TEST_F(TEditControl, ACharacterIsRefusedOnlyWhenNeitherTheDataNorItsTextHandlerTakesIt)
{
    TTestEdit* edit = MakeEdit();
    TLettersSource source;
    edit->Properties()->SetDefaultValuesProvider(&source);
    edit->SetFocus();
    // OwnTextHandler is flipped while the source stays attached and without any notice to the
    // editor, so the answer must be asked for during typing and not kept from the attachment.
    for (const bool own : {false, true}) {
        source.OwnTextHandler = own;
        // Empties the text between the passes; otherwise the second one would start from the "ab"
        // of the first.
        edit->Inner()->SetEditValue(Variant(String()));
        Type(edit->InnerWidget(), QStringLiteral("a1b"));
        // Without a text handler the "1" is refused and "ab" remains; with one, all three
        // characters pass although AcceptsChar still says no to the digit.
        EXPECT_EQ(edit->Text(), own ? QStringLiteral("a1b") : QStringLiteral("ab")) << own;
    }
    edit->Properties()->SetDefaultValuesProvider(nullptr);
}

TEST_F(TEditControl, AutoSizeWithAlignTopKeepsTheWidth)
{
    TTestEdit* measured = MakeEdit();
    // Auto size overrides the 80 asked for, so reading the height back gives the measured one.
    measured->SetHeight(80);
    const int height = measured->Height();
    // The frame and the button's least content height are in the measure.
    EXPECT_EQ(height, MeasuredHeight(measured));
    EXPECT_GT(height, 2);
    TTestEdit* edit = MakeEdit();
    edit->SetAlign(alTop);
    QApplication::processEvents();
    // Alignment and auto size share the bounds: alTop sets the width from the form, and the
    // measured height stays.
    EXPECT_EQ(edit->Width(), Form->ClientWidth());
    EXPECT_EQ(edit->Height(), height);

    TTestEdit* client = MakeEdit();
    client->SetAlign(alClient);
    QApplication::processEvents();
    EXPECT_EQ(client->Width(), Form->ClientWidth());
    // With alClient the form decides the height too, so the measured height no longer holds the
    // editor down.
    EXPECT_GT(client->Height(), height);
}

// An auto-width editor anchored on its horizontal alignment.
class TAnchoredEdit : public TTestEdit {
public:
    using TTestEdit::TTestEdit;
    bool CanAutoWidth() const override { return true; }
    bool UseAnchorX() const override { return true; }
};

TEST_F(TEditControl, AutoWidthKeepsTheAnchorOfTheAlignment)
{
    auto* edit = TvlCustomEdit::CreateInplace<TAnchoredEdit>(Form.get(), false);
    edit->SetParent(Form.get());
    // The window has to exist before the bounds are set, so that the width can be measured in the
    // loop.
    edit->HandleNeeded();
    for (const TAlignment horz : {taCenter, taRightJustify}) {
        SCOPED_TRACE(int(horz));
        edit->Properties()->Alignment()->SetHorz(horz);
        // An odd width: its middle is at 10 + 60 + 1.
        edit->SetBounds(10, 10, 121, 21);
        // The anchor is a point that stays put while the width changes: 71 when centred, 10 + 121
        // = 131 when right-aligned. In the centred case a measured width of 40 puts Left at 51,
        // and 41 puts it at 50, because the odd pixel counts to the left half.
        const int w = edit->Width();
        // If the width had stayed at 121, both anchor checks would hold without any adjustment
        // having taken place.
        ASSERT_NE(w, 121);  // measured
        if (horz == taCenter)
            EXPECT_EQ(edit->Left() + w / 2 + w % 2, 71);
        else
            EXPECT_EQ(edit->Left() + w, 131);
    }
}

TEST_F(TEditControl, AutoSizedEditorDoesNotWriteItsHeight)
{
    TTestEdit* edit = MakeEdit();
    // The height follows from the measure when the form is loaded, so writing it would be
    // redundant. Once auto size is off it is the only source of the height and has to be written.
    EXPECT_FALSE(IsStoredProp(edit, String::fromLatin1("Height")));
    EXPECT_TRUE(IsStoredProp(edit, String::fromLatin1("Width")));
    edit->SetAutoSize(false);
    EXPECT_TRUE(IsStoredProp(edit, String::fromLatin1("Height")));
    EXPECT_FALSE(IsStoredProp(edit, String::fromLatin1("AnchorX")));
}

}  // namespace

namespace {

// ---- the editor's window as its view info sees it, streaming, actions

// What a data-aware view data was asked to draw, and whether as a copy.
std::vector<std::string> drawnValues;

// Replaces the conversion of the value by a note of what was asked for, and adds a second note
// when the calculation was for a copy. The order of the notes is part of what the test checks.
class TRecordingViewData : public TvlCustomEditViewData {
public:
    using TvlCustomEditViewData::TvlCustomEditViewData;
    void EditValueToDrawValue(const Variant& AEditValue, TvlCustomEditViewInfo*) const override
    {
        drawnValues.push_back(VarToStr(AEditValue).toStdString());
    }
    void Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos, TvlMouseButton AButton,
                   TShiftState AShift, TvlCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override
    {
        // The base runs first, so the flag is read from the finished view info.
        TvlCustomEditViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
        if (AViewInfo->IsPaintCopyDrawing)
            drawnValues.push_back("as a copy");
    }
};

class TRecordingProperties : public TTestEditProperties {
public:
    using TTestEditProperties::TTestEditProperties;
    std::unique_ptr<TvlCustomEditViewData> CreateViewData(TvlCustomEditStyle* AStyle, bool AIsInplace,
                                                          bool APreviewMode = false) const override
    {
        auto data = std::make_unique<TRecordingViewData>(this, AStyle, AIsInplace);
        // The constructor is not given the preview flag, so it has to be passed on by hand.
        data->PreviewMode = APreviewMode;
        return data;
    }

protected:
    // Properties cloned through this method must be of the same class; otherwise the clone would
    // create ordinary view data and nothing would be recorded.
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override
    {
        return std::make_unique<TRecordingProperties>(AOwner);
    }
};

// An editor over data: a stored value of its own, and a binding that
// counts its unbound refreshes and acts on every action.
class TDataEdit : public TTestEdit {
public:
    using TTestEdit::TTestEdit;
    // The overrides read these switches whenever they are asked, so a test can change them on a
    // living editor.
    bool DataAware = true;
    bool ButtonDC = false;
    int UnboundRefreshes = 0;
    int BindingActions = 0;
    bool IsButtonDC(HDC) const override { return ButtonDC; }

protected:
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override
    {
        return std::make_unique<TRecordingProperties>(this);
    }
    TvlEditDataBindingClass GetDataBindingClass() const override
    {
        // Gives back a factory, not a binding. It may name TDataBinding before its declaration
        // because member function bodies are compiled with the whole class known.
        return [](TvlCustomEdit* AEdit) { return std::make_unique<TDataBinding>(AEdit); };
    }

private:
    class TDataBinding : public TvlEditDataBinding {
    public:
        using TvlEditDataBinding::TvlEditDataBinding;
        // The cast holds because the factory above creates this binding for a TDataEdit.
        TDataEdit* Owner() const { return static_cast<TDataEdit*>(Edit()); }
        bool IsDataAware() const override { return Owner()->DataAware; }
        // Differs on purpose from the editor's own value, so a test can tell which of the two was
        // drawn.
        void ReadStoredValue(Variant& V) const override { V = Variant(String::fromLatin1("stored")); }
        void RefreshUnboundDisplay() override { ++Owner()->UnboundRefreshes; }
        bool ExecuteAction(TBasicAction*) override
        {
            ++Owner()->BindingActions;
            return true;
        }
    };
};

TEST_F(TEditControl, TheViewInfoKnowsTheEditorsWindowAndRepaintsOnlyWhatChanged)
{
    TTestEdit* edit = MakeEdit();
    // The test editor measures no content: keep its height.
    edit->SetAutoSize(false);
    edit->SetHeight(21);
    // The pointer is kept through the recalculations below, which refill the same view info.
    TvlCustomEditViewInfo* vi = edit->EditViewInfo();
    EXPECT_TRUE(vi->HasInnerEdit);
    EXPECT_EQ(vi->InnerEditRect, edit->Inner()->BoundsRect());
    EXPECT_FALSE(vi->IsContainerInnerControl);
    EXPECT_FALSE(vi->IsPaintCopyDrawing);
    // A transparent editor is not opaque: its repaints erase.
    edit->SetTransparent(true);
    EXPECT_TRUE(vi->HasBackground);
    edit->SetTransparent(false);
    EXPECT_FALSE(vi->HasBackground);
    edit->Inner()->SetVisible(false);
    // The view info holds the result of the last calculation, so the hidden inner editor is seen
    // only after a new one.
    edit->CalculateViewInfoAtCursor();
    EXPECT_FALSE(vi->HasInnerEdit);
    edit->Inner()->SetVisible(true);
    edit->CalculateViewInfoAtCursor();

    auto old = edit->ActiveProperties()->CreateViewInfo();
    // The copy plays the state before a change. With nothing different, nothing outside the inner
    // editor needs painting.
    old->Assign(vi);
    EXPECT_FALSE(vi->RepaintExceptInnerEdit(edit, vi->InnerEditRect, old.get()));
    old->ButtonsInfo[0]->Data.State = bdsDisabled;
    EXPECT_TRUE(vi->RepaintExceptInnerEdit(edit, vi->InnerEditRect, old.get()));
    // Brings the copy level again, so that the container state is the only difference in the last
    // check.
    old->Assign(vi);
    old->ContainerState = TvlContainerState{csDisabled};
    EXPECT_TRUE(vi->Repaint(edit, old.get()));
}

TEST_F(TEditControl, AButtonLeftAndEnteredAgainWithTheButtonHeldShowsPressedAgain)
{
    TTestEdit* edit = MakeEdit(true);
    QWidget* w = edit->Widget();
    const QPoint button(edit->Width() - 4, 10);
    // Reads the state afresh at each call, since it changes with every mouse event.
    const auto state = [&] { return edit->EditViewInfo()->ButtonsInfo[0]->Data.State; };
    edit->SetFocus();  // the press changes no focus
    QApplication::processEvents();
    Mouse(w, QEvent::MouseMove, button, Qt::NoButton, Qt::NoButton);
    Mouse(w, QEvent::MouseButtonPress, button, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(edit->CapturedButton(), 0);
    EXPECT_EQ(state(), bdsPressed);
    EXPECT_TRUE(edit->LeftButtonDownOnButton());
    // A move with the left button held: Qt reports no button as the cause of a move and lists the
    // held one separately. The button looks normal while the mouse is away but can be pressed
    // again on return.
    Mouse(w, QEvent::MouseMove, QPoint(40, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(state(), bdsNormal);
    Mouse(w, QEvent::MouseMove, button, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(state(), bdsPressed);
    EXPECT_TRUE(edit->EditViewInfo()->IsButtonReallyPressed);
    Mouse(w, QEvent::MouseButtonRelease, button, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(edit->LeftButtonDownOnButton());
    // Press and leave give the first "down 0" and "up 0", the return gives the second down, and
    // the release over the button gives the last up and the only click.
    EXPECT_EQ(edit->Log, (std::vector<std::string>{"down 0", "up 0", "down 0", "up 0", "click 0"}));
}

TEST_F(TEditControl, DataAwareEditorPaintedAsACopyShowsTheStoredValue)
{
    auto* edit = TvlCustomEdit::Create<TDataEdit>(Form.get());
    // Keeps the height of 21 set below, as in the test of the view info above.
    edit->SetAutoSize(false);
    edit->Properties()->Buttons()->Add()->SetKind(bkEllipsis);
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 120, 21);
    edit->SetEditValue(Variant(String::fromLatin1("own")));
    edit->HandleNeeded();
    QApplication::processEvents();
    QImage image(edit->Width(), edit->Height(), QImage::Format_ARGB32);

    // Creating the editor may already have drawn values; only those of the painting count.
    drawnValues.clear();
    edit->SetControlState(edit->ControlState() + TControlState{csPaintCopy});
    EXPECT_TRUE(edit->IsDBEditPaintCopyDrawing());
    edit->PaintTo(image);
    // The value is "stored" from the binding and not the editor's "own", and the second note shows
    // that the view info was marked as a copy.
    EXPECT_EQ(drawnValues, (std::vector<std::string>{"stored", "as a copy"}));
    edit->SetControlState(edit->ControlState() - TControlState{csPaintCopy});
    drawnValues.clear();
    edit->PaintTo(image);
    // Ordinary painting uses the view info already calculated, so no value is converted again.
    EXPECT_TRUE(drawnValues.empty());
    edit->DataAware = false;
    edit->SetControlState(edit->ControlState() + TControlState{csPaintCopy});
    // The paint-copy state alone is not enough; the binding must be data-aware as well.
    EXPECT_FALSE(edit->IsDBEditPaintCopyDrawing());
    edit->SetControlState(edit->ControlState() - TControlState{csPaintCopy});

    // An editor that paints its buttons on the context itself gets none.
    int buttons = 0;
    edit->EditViewInfo()->OnCustomDrawButton = [&](TObject*, TvlCanvas*, int, bool&) { ++buttons; };
    edit->PaintTo(image);
    EXPECT_EQ(buttons, 1);
    edit->ButtonDC = true;
    edit->PaintTo(image);
    // The count stays at the 1 of the painting before, so the button was skipped this time.
    EXPECT_EQ(buttons, 1);
}

TEST_F(TEditControl, ReadingHoldsPropertyChangesAndTheFirstParentingRefreshes)
{
    auto* edit = TvlCustomEdit::Create<TDataEdit>(Form.get());
    EXPECT_EQ(edit->UnboundRefreshes, 0);
    edit->SetParent(Form.get());
    EXPECT_EQ(edit->UnboundRefreshes, 1);
    edit->SetParent(nullptr);
    edit->SetParent(Form.get());
    // Only the first parent triggers the refresh; taking the editor out and putting it back does
    // not count again.
    EXPECT_EQ(edit->UnboundRefreshes, 1);
    edit->SetName(QStringLiteral("Edit1"));
    EXPECT_EQ(edit->UnboundRefreshes, 2);

    // The modified flag serves as a probe: applying a property change clears it, so its value
    // tells whether the change got through.
    edit->SetModifiedAfterEnter(true);
    TComponent* component = edit;
    component->Loading();
    edit->Properties()->SetReadOnly(true);
    EXPECT_TRUE(edit->ModifiedAfterEnter());  // nothing applied while reading
    component->Loaded();
    // The change held back during reading is applied when loading ends.
    EXPECT_FALSE(edit->ModifiedAfterEnter());
    // Read-only goes back to false first so that the next assignment is a real change. The flag is
    // raised after that, because this change clears it too.
    edit->Properties()->SetReadOnly(false);
    edit->SetModifiedAfterEnter(true);
    edit->Properties()->SetReadOnly(true);  // attached again
    EXPECT_FALSE(edit->ModifiedAfterEnter());
}

TEST_F(TEditControl, InPlaceEditorTakesItsParentsTabPlaceAndActionsReachTheBinding)
{
    auto* panel = new TPanel(Form.get());
    panel->SetParent(Form.get());
    panel->SetBounds(0, 100, 200, 50);
    // The panel holds only this in-place editor, so the form's tab order should list the editor
    // where the panel would be.
    auto* cell = TvlCustomEdit::CreateInplace<TDataEdit>(Form.get(), true);
    cell->SetParent(panel);
    cell->SetBounds(0, 0, 100, 20);
    std::vector<TWinControl*> list;
    Form->GetTabOrderList(list);
    EXPECT_EQ(std::count(list.begin(), list.end(), panel), 0);
    EXPECT_EQ(std::count(list.begin(), list.end(), cell), 1);
    cell->SetVisible(false);
    // Starts from an empty list, so the counts come from this call alone. With the editor hidden,
    // the panel gets its own place back.
    list.clear();
    Form->GetTabOrderList(list);
    EXPECT_EQ(std::count(list.begin(), list.end(), panel), 1);

    auto* edit = TvlCustomEdit::Create<TDataEdit>(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(10, 10, 120, 21);
    edit->SetFocus();
    QApplication::processEvents();
    TAction action(nullptr);
    // The action has no handler of its own, so it is offered to the focused editor, whose binding
    // accepts it; that is why the editor is focused first.
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(edit->BindingActions, 1);
    // Asked of the text itself, an action and its update reach the binding too.
    EXPECT_TRUE(edit->Inner()->ExecuteAction(&action));
    EXPECT_EQ(edit->BindingActions, 2);
}

}  // namespace
