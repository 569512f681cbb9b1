// The drop-down editor, the combo box and the popup editor as controls:
// the close reasons, the posted show message, the combo's popup sized by
// its rows, and the popup editor giving its hosted control back.
#include <QApplication>
#include <QImage>
#include <QListWidget>

#include "TextEditFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/TypInfo.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlImageComboBox.h"

namespace {

struct TDropDownFixture : TTextEditFixture {
    // The editors close their popups as the form goes, reporting here.
    ~TDropDownFixture() override { Form.reset(); }
    TvlComboBox* MakeCombo(const QStringList& AItems, int AWidth = 120)
    {
        auto* combo = TvlCustomEdit::Create<TvlComboBox>(Form.get());
        for (const QString& item : AItems)
            combo->Properties()->Items()->Add(item);
        Place(combo, AWidth);
        return combo;
    }
    // Images and descriptions for the values "0" to "3".
    TvlImageComboBox* MakeImageCombo(const QStringList& ADescriptions, int AWidth = 120)
    {
        auto* combo = TvlCustomEdit::Create<TvlImageComboBox>(Form.get());
        for (int i = 0; i < ADescriptions.size(); ++i) {
            TvlImageComboBoxItem* item = combo->Properties()->Items()->Add();
            item->SetValue(Variant(String::number(i)));
            item->SetDescription(ADescriptions[i]);
        }
        Place(combo, AWidth);
        return combo;
    }
    void Place(TvlCustomComboBox* combo, int AWidth)
    {
        combo->Properties()->OnPopupClose = TvlEditPopupCloseEvent(this, &TDropDownFixture::closed);
        combo->SetParent(Form.get());
        combo->SetBounds(10, 40, AWidth, 21);
        combo->HandleNeeded();
        // The offscreen screen activates every window it shows, even one
        // that takes no focus, and the activation then going back to the
        // form would close the list as if the application had been left.
        combo->PopupWindow()->LockDeactivate(true);
        combo->SetFocus();
        QApplication::processEvents();
    }
    static QWidget* Inner(TvlCustomDropDownEdit* AEdit) { return AEdit->InnerEdit()->GetControl()->Widget(); }
    // Opens with F4 and lets the posted show message run.
    static void Open(TvlCustomDropDownEdit* AEdit)
    {
        Key(Inner(AEdit), Qt::Key_F4);
        QApplication::processEvents();
    }
    static QStringList Numbered(int ACount)
    {
        QStringList items;
        for (int i = 0; i < ACount; ++i)
            items << QStringLiteral("Item %1").arg(i);
        return items;
    }
    void closed(TObject*, int AReason) { Reasons.push_back(AReason); }
    void initPopup(TObject*) { ++Inits; }
    void finalizePopup(TObject*) { ++Finals; }

    std::vector<int> Reasons;
    int Inits = 0;
    int Finals = 0;
};

}  // namespace

TEST_F(TDropDownFixture, KeysCloseWithTheirReasons)
{
    TvlComboBox* combo = MakeCombo(Fruit());
    combo->Properties()->SetPostPopupValueOnTab(true);
    struct TCase {
        int Key;
        bool ReadOnly;
        int Reason;
    } cases[] = {
        {Qt::Key_F4, false, vlpcrCloseKey},
        {Qt::Key_Escape, false, vlpcrCancel},
        {Qt::Key_Return, false, vlpcrAccept},
        {Qt::Key_Return, true, vlpcrCancel},  // editing not allowed
        {Qt::Key_Tab, false, vlpcrTab},
    };
    for (const TCase& c : cases) {
        combo->Properties()->SetReadOnly(c.ReadOnly);
        combo->SetFocus();
        Open(combo);
        ASSERT_TRUE(combo->DroppedDown()) << c.Key;
        Reasons.clear();
        Key(Inner(combo), c.Key);
        QApplication::processEvents();
        EXPECT_FALSE(combo->DroppedDown()) << c.Key;
        EXPECT_EQ(Reasons, std::vector<int>{c.Reason}) << c.Key;
    }
    // Alt+Down opens and Alt+Up closes as a close key.
    combo->Properties()->SetReadOnly(false);
    combo->SetFocus();
    Key(Inner(combo), Qt::Key_Down, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_TRUE(combo->DroppedDown());
    Reasons.clear();
    Key(Inner(combo), Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(Reasons, std::vector<int>{vlpcrCloseKey});
}

TEST_F(TDropDownFixture, EnterTakesTheHighlightedItemAndEscapeKeepsTheValue)
{
    TvlComboBox* combo = MakeCombo(Fruit());
    combo->SetItemIndex(0);
    for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
        Open(combo);
        ASSERT_TRUE(combo->DroppedDown());
        // Down moves the highlight in the open list.
        Key(Inner(combo), Qt::Key_Down);
        Key(Inner(combo), key);
        QApplication::processEvents();
        EXPECT_EQ(combo->ItemIndex(), key == Qt::Key_Escape ? 0 : 1) << key;
        EXPECT_EQ(combo->Text(), key == Qt::Key_Escape ? S("Apple") : S("apricot"));
    }
}

TEST_F(TDropDownFixture, DroppedDownTwicePostsOneShow)
{
    TvlComboBox* combo = MakeCombo(Fruit());
    combo->Properties()->OnInitPopup = TNotifyEvent(this, &TDropDownFixture::initPopup);
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(true);
    int posted = 0;
    TMessage found;
    while (PeekPostedMessage(combo->PopupWindow()->ReceiverHandle(), VLM_POPUPWINDOW, VLM_POPUPWINDOW, &found, true))
        ++posted;
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(Inits, 1);
    EXPECT_FALSE(combo->DroppedDown());
    // Closing with no popup shown reports nothing.
    combo->SetDroppedDown(false);
    EXPECT_TRUE(Reasons.empty());
}

TEST_F(TDropDownFixture, ComboPopupIsSizedByItsRows)
{
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    struct TCase {
        int Count;
        int Rows;
        bool ScrollBar;
    } cases[] = {{20, 8, true}, {3, 3, false}, {8, 8, false}};
    for (const TCase& c : cases) {
        TvlComboBox* combo = MakeCombo(Numbered(c.Count));
        Open(combo);
        ASSERT_TRUE(combo->DroppedDown()) << c.Count;
        TvlComboBoxListBox* list = combo->ListBox();
        ASSERT_NE(list, nullptr);
        const int row = list->GetItemHeight(0);
        ASSERT_GT(row, 0);
        int widest = 0;
        for (int i = 0; i < c.Count; ++i)
            widest = std::max(widest, list->GetItemWidth(i));
        const TSize preferred = combo->GetPopupWindowClientPreferredSize();
        EXPECT_EQ(preferred.cy, c.Rows * row) << c.Count;
        EXPECT_EQ(preferred.cx, widest + 4 + (c.ScrollBar ? bar : 0)) << c.Count;
        // The list fills the client area, exactly the rows high.
        EXPECT_EQ(list->Height(), c.Rows * row) << c.Count;
        combo->SetDroppedDown(false);
        delete combo;
    }
}

// Auto size (on by default) gives a standalone editor the height its
// properties measure: frame, button and text, not the text alone.
TEST_F(TDropDownFixture, AutoSizedEditorsTakeTheHeightTheirPropertiesMeasure)
{
    auto* text = TvlCustomEdit::Create<TvlTextEdit>(Form.get());
    text->SetParent(Form.get());
    text->SetBounds(10, 80, 120, 40);
    text->HandleNeeded();
    TvlComboBox* combo = MakeCombo(Fruit(), 193);
    QApplication::processEvents();
    GetScreenCanvas()->SetFont(Form->Font());
    const int textHeight = GetScreenCanvas()->TextHeight(QStringLiteral("Wg"));
    for (TvlCustomEdit* edit : {static_cast<TvlCustomEdit*>(text), static_cast<TvlCustomEdit*>(combo)}) {
        SCOPED_TRACE(edit->ClassName().toStdString());
        EXPECT_EQ(edit->Height(), MeasuredHeight(edit));
        EXPECT_GT(edit->Height(), textHeight + 2);
        // The inner edit sits inside the frame.
        const TRect inner = edit->InnerEdit()->GetControl()->BoundsRect();
        EXPECT_GE(inner.Top, 1);
        EXPECT_LE(inner.Bottom, edit->Height() - 1);
    }
    EXPECT_EQ(combo->Width(), 193);
}

// A click in the combo box's text is no click of the combo box; a plain
// text editor's is.
TEST_F(TDropDownFixture, ClickInTheComboTextFiresNoOnClick)
{
    TvlComboBox* combo = MakeCombo(Fruit());
    auto* text = TvlCustomEdit::Create<TvlTextEdit>(Form.get());
    text->SetParent(Form.get());
    text->SetBounds(10, 80, 120, 21);
    text->HandleNeeded();
    QApplication::processEvents();
    for (const auto& [edit, clicks] :
         {std::pair{static_cast<TvlCustomEdit*>(combo), 0}, std::pair{static_cast<TvlCustomEdit*>(text), 1}}) {
        SCOPED_TRACE(edit->ClassName().toStdString());
        int count = 0;
        edit->OnClick = TNotifyEvent::FromFunction([&](TObject*) { ++count; });
        QWidget* inner = edit->InnerEdit()->GetControl()->Widget();
        const QPoint p(5, inner->height() / 2);
        Mouse(inner, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
        Mouse(inner, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_EQ(count, clicks);
        edit->OnClick = TNotifyEvent();
    }
    EXPECT_FALSE(combo->DroppedDown());
}

// With the button still held, moving from the editor into the open list
// tracks the item under the pointer.
TEST_F(TDropDownFixture, DraggingFromTheEditorIntoTheListTracksItsItems)
{
    TvlComboBox* combo = MakeCombo(Numbered(6));
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    TvlComboBoxListBox* list = combo->ListBox();
    const int row = list->GetItemHeight(0);
    for (const int item : {2, 4}) {
        const TPoint inList{10, item * row + row / 2};
        const TPoint inCombo = combo->ScreenToClient(list->ClientToScreen(inList));
        Mouse(combo->Widget(), QEvent::MouseMove, QPoint(inCombo.X, inCombo.Y), Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(list->ItemIndex(), item);
    }
    // Without the button nothing is tracked from the editor.
    const TPoint inCombo = combo->ScreenToClient(list->ClientToScreen(TPoint{10, row / 2}));
    Mouse(combo->Widget(), QEvent::MouseMove, QPoint(inCombo.X, inCombo.Y), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(list->ItemIndex(), 4);
    combo->SetDroppedDown(false);
}

// The rows the list shows are as high as ItemHeight and OnMeasureItem make
// them, as the popup was sized for.
TEST_F(TDropDownFixture, ComboListRowsTakeTheMeasuredHeights)
{
    TvlComboBox* combo = MakeCombo(Numbered(4));
    combo->Properties()->SetItemHeight(30);
    combo->Properties()->OnMeasureItem =
        TMeasureItemEvent::FromFunction([](TvlCustomComboBox*, int AIndex, TvlCanvas*, int& AHeight) {
            if (AIndex == 1)
                AHeight = 45;
        });
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    TvlComboBoxListBox* list = combo->ListBox();
    auto* widget = qobject_cast<QListWidget*>(list->Widget());
    ASSERT_NE(widget, nullptr);
    const int heights[] = {30, 45, 30, 30};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(widget->visualItemRect(widget->item(i)).height(), heights[i]) << i;
    EXPECT_EQ(combo->GetPopupWindowClientPreferredSize().cy, 135);
    combo->SetDroppedDown(false);
}

TEST_F(TDropDownFixture, ComboPopupWidthFollowsAutoWidth)
{
    const QStringList items{QStringLiteral("A rather long item that is wider than the editor"), QStringLiteral("B")};
    TvlComboBox* combo = MakeCombo(items, 60);
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_GT(combo->PopupWindow()->Width(), 60);
    combo->SetDroppedDown(false);
    combo->Properties()->SetDropDownAutoWidth(false);
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->PopupWindow()->Width(), 60);
}

TEST_F(TDropDownFixture, EmptyComboDoesNotOpen)
{
    TvlComboBox* combo = MakeCombo({});
    combo->Properties()->OnInitPopup = TNotifyEvent(this, &TDropDownFixture::initPopup);
    combo->Properties()->OnFinalizePopup = TNotifyEvent(this, &TDropDownFixture::finalizePopup);
    Open(combo);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(combo->PopupWindow()->Visible());
    // The drop-down was finalised at once.
    EXPECT_EQ(Inits, 1);
    EXPECT_EQ(Finals, 1);
}

TEST_F(TDropDownFixture, RevertableCyclesAndOneRowStillPages)
{
    TvlComboBox* combo = MakeCombo(Fruit());
    combo->SetItemIndex(2);
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 2);  // not Revertable
    combo->Properties()->SetRevertable(true);
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(combo->Text(), S("Apple"));
    combo->DblClick();
    EXPECT_EQ(combo->ItemIndex(), 1);

    combo->Properties()->SetDropDownRows(1);
    combo->SetItemIndex(0);
    Key(Inner(combo), Qt::Key_PageDown);
    EXPECT_EQ(combo->ItemIndex(), 1);
    Key(Inner(combo), Qt::Key_PageUp);
    EXPECT_EQ(combo->ItemIndex(), 0);
}

namespace {

// An editor of a grid column: made in place, activated as the grid does.
struct TInplaceComboFixture : TDropDownFixture {
    TvlComboBox* MakeInplaceCombo()
    {
        auto* combo = TvlCustomEdit::CreateInplace<TvlComboBox>(Form.get(), true);
        for (const QString& item : Numbered(20))
            combo->Properties()->Items()->Add(item);
        Place(combo, 120);
        combo->SetVisible(false);
        return combo;
    }
    // Drags the popup's grip by (ADX, ADY) as the user does.
    static void DragGrip(TvlCustomDropDownEdit* AEdit, int ADX, int ADY)
    {
        QWidget* w = AEdit->PopupWindow()->Widget();
        const TRect grip = AEdit->PopupWindow()->ViewInfo()->GripHitRect;
        const QPoint from((grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2);
        const QPoint to = from + QPoint(ADX, ADY);
        Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
};

}  // namespace

// A cell's editor opens its popup on activation with ImmediatePopup; with
// only ImmediateDropDown the typed character that activates it opens it;
// otherwise activation leaves it closed.
TEST_F(TInplaceComboFixture, ImmediatePopupOpensOnActivation)
{
    struct TCase {
        bool ImmediatePopup;
        bool ImmediateDropDown;
        bool ByKey;
        bool Opens;
    } cases[] = {
        {true, false, false, true},   {true, true, false, true},   {false, true, true, true},
        {false, true, false, false},  {false, false, true, false}, {false, false, false, false},
    };
    for (const TCase& c : cases) {
        TvlComboBox* combo = MakeInplaceCombo();
        combo->Properties()->SetImmediatePopup(c.ImmediatePopup);
        combo->Properties()->SetImmediateDropDown(c.ImmediateDropDown);
        TvlCustomEditData* data = nullptr;
        if (c.ByKey)
            combo->ActivateByKey(QChar('I'), data);
        else
            combo->Activate(data);
        const std::unique_ptr<TvlCustomEditData> owned(data);
        QApplication::processEvents();
        const std::string name = std::to_string(c.ImmediatePopup) + std::to_string(c.ImmediateDropDown) +
                                 std::to_string(c.ByKey);
        EXPECT_TRUE(combo->Visible()) << name;
        EXPECT_EQ(combo->DroppedDown(), c.Opens) << name;
        // Deactivation closes it with reason 0 and leaves no show pending.
        Reasons.clear();
        combo->Deactivate();
        QApplication::processEvents();
        EXPECT_FALSE(combo->DroppedDown()) << name;
        EXPECT_EQ(Reasons, c.Opens ? std::vector<int>{vlpcrOther} : std::vector<int>{}) << name;
        delete combo;
    }
}

// A popup resized in one cell keeps that size for the other cells of the
// column (its edit data), but not for another column; a standalone
// editor writes the size into its properties instead.
TEST_F(TInplaceComboFixture, ResizedPopupSizeIsKeptPerColumn)
{
    TvlCustomEditData* columnData = nullptr;
    TSize resized;
    {
        TvlComboBox* first = MakeInplaceCombo();
        first->Properties()->SetDropDownSizeable(true);
        first->Activate(columnData);
        Open(first);
        ASSERT_TRUE(first->DroppedDown());
        const TSize opened{first->PopupWindow()->Width(), first->PopupWindow()->Height()};
        DragGrip(first, 60, -50);
        resized = TSize{first->PopupWindow()->Width(), first->PopupWindow()->Height()};
        EXPECT_EQ(resized.cx, opened.cx + 60);
        EXPECT_LT(resized.cy, opened.cy);
        first->Deactivate();
        delete first;
    }
    const std::unique_ptr<TvlCustomEditData> owned(columnData);
    const auto* data = dynamic_cast<const TvlCustomDropDownEditData*>(columnData);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->PopupSizeChanged);
    EXPECT_EQ(data->PopupWidth, resized.cx);
    EXPECT_EQ(data->PopupHeight, resized.cy);

    // Another cell of the same column opens at the stored size ...
    TvlComboBox* second = MakeInplaceCombo();
    second->Properties()->SetDropDownSizeable(true);
    second->Activate(columnData);
    Open(second);
    ASSERT_TRUE(second->DroppedDown());
    EXPECT_EQ(second->PopupWindow()->Width(), resized.cx);
    EXPECT_EQ(second->PopupWindow()->Height(), resized.cy);
    second->Deactivate();
    EXPECT_EQ(second->Properties()->DropDownWidth(), 0);  // the properties stay as they were

    // ... a cell of another column at its own.
    TvlComboBox* other = MakeInplaceCombo();
    other->Properties()->SetDropDownSizeable(true);
    TvlCustomEditData* otherData = nullptr;
    other->Activate(otherData);
    const std::unique_ptr<TvlCustomEditData> ownedOther(otherData);
    Open(other);
    ASSERT_TRUE(other->DroppedDown());
    EXPECT_NE(other->PopupWindow()->Width(), resized.cx);
    other->Deactivate();

    // A standalone editor keeps the size in PopupWidth and PopupHeight.
    TvlComboBox* standalone = MakeCombo(Numbered(20));
    standalone->Properties()->SetDropDownSizeable(true);
    Open(standalone);
    ASSERT_TRUE(standalone->DroppedDown());
    DragGrip(standalone, 40, 0);
    EXPECT_EQ(standalone->Properties()->PopupWidth(), standalone->PopupWindow()->Width());
    EXPECT_EQ(standalone->Properties()->PopupHeight(), standalone->PopupWindow()->Height());
    EXPECT_GT(standalone->Properties()->PopupWidth(), 120);
}

// The edit area of an owner-drawn fixed list is drawn by OnDrawItem: in a
// grid cell (no editor) with the item of the cell's text and no control;
// in the focused editor with its item, the editor and the focused state.
TEST_F(TDropDownFixture, OwnerDrawnFixedListDrawsTheEditArea)
{
    const TColor colours[3] = {clRed, clLime, clBlue};
    struct TCall {
        TvlCustomComboBox* Control;
        int Index;
        TOwnerDrawState State;
    };
    std::vector<TCall> calls;
    auto draw = [&](TvlCustomComboBox* AControl, TvlCanvas* ACanvas, int AIndex, const TRect& ARect,
                    TOwnerDrawState AState) {
        calls.push_back({AControl, AIndex, AState});
        ACanvas->SetBrushColor(colours[AIndex]);
        ACanvas->FillRect(ARect);
    };
    const auto rgb = [](TColor C) {
        const uint32_t c = uint32_t(ColorToRGB(C));
        return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };

    // A cell: the text "apricot" is item 1.
    TvlComboBoxProperties properties(nullptr);
    for (const QString& item : Fruit())
        properties.Items()->Add(item);
    properties.SetDropDownListStyle(lsFixedList);
    properties.OnDrawItem = TvlEditDrawItemEvent::FromFunction(draw);
    QImage image(90, 30, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        TDeviceContext dc(&image);
        TCanvas canvas;
        canvas.SetHandle(&dc);
        TvlCanvas vc(&canvas);
        TvlEditStyle style(nullptr, csNormal, nullptr, true);
        style.SetColor(clWhite);
        style.SetButtonTransparency(ebtHideInactive);
        auto viewData = properties.CreateViewData(&style, true);
        auto info = properties.CreateViewInfo();
        viewData->Calculate(&vc, Rect(0, 0, 80, 20), TPoint{-1, -1}, cxmbNone, {}, info.get(), false);
        const Variant value(S("apricot"));
        info->Value = value;
        viewData->EditValueToDrawValue(value, info.get());
        info->Paint(&vc);
        canvas.SetHandle(nullptr);
    }
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Control, nullptr);
    EXPECT_EQ(calls[0].Index, 1);
    EXPECT_EQ(calls[0].State, TOwnerDrawState{odComboBoxEdit});
    EXPECT_EQ(image.pixel(40, 10), rgb(clLime));
    EXPECT_EQ(image.pixel(85, 25), qRgb(255, 0, 255));  // nothing outside the cell

    // The focused editor: its item 2 through the handler, with the editor.
    TvlComboBox* combo = MakeCombo(Fruit());
    combo->Properties()->SetDropDownListStyle(lsFixedList);
    combo->Properties()->OnDrawItem = TvlEditDrawItemEvent::FromFunction(draw);
    combo->SetItemIndex(2);
    combo->SetFocus();
    QApplication::processEvents();
    calls.clear();
    const QImage shot = combo->Widget()->grab().toImage();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Control, combo);
    EXPECT_EQ(calls.back().Index, 2);
    EXPECT_TRUE(calls.back().State.Contains(odComboBoxEdit));
    EXPECT_TRUE(calls.back().State.Contains(odSelected));
    EXPECT_TRUE(calls.back().State.Contains(odFocused));
    EXPECT_EQ(shot.pixel(30, shot.height() / 2), rgb(clBlue));
}

// ---- the popup editor --------------------------------------------------------------

namespace {

struct TPopupEditFixture : TDropDownFixture {
    TvlPopupEdit* MakePopupEdit(TWinControl* AParent)
    {
        auto* edit = TvlCustomEdit::Create<TvlPopupEdit>(Form.get());
        edit->Properties()->OnPopupClose = TvlEditPopupCloseEvent(this, &TDropDownFixture::closed);
        edit->SetParent(AParent);
        edit->SetBounds(10, 10, 120, 21);
        edit->HandleNeeded();
        edit->PopupWindow()->LockDeactivate(true);
        edit->SetFocus();
        QApplication::processEvents();
        return edit;
    }
    TPanel* MakePanel()
    {
        auto* panel = new TPanel(Form.get());
        panel->SetParent(Form.get());
        panel->SetBounds(200, 100, 150, 90);
        panel->SetAlign(alNone);
        panel->SetVisible(false);
        return panel;
    }
    // A popup editor on the form, open with a hidden panel in its popup.
    TvlPopupEdit* OpenWithPanel(TPanel*& APanel)
    {
        APanel = MakePanel();
        TvlPopupEdit* edit = MakePopupEdit(Form.get());
        edit->Properties()->SetPopupControl(APanel);
        edit->SetDroppedDown(true);
        QApplication::processEvents();
        return edit;
    }
};

}  // namespace

TEST_F(TPopupEditFixture, HostedPanelComesBackHiddenWithItsGeometry)
{
    TPanel* panel = nullptr;
    TvlPopupEdit* edit = OpenWithPanel(panel);
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(panel->Parent(), edit->PopupWindow());
    EXPECT_TRUE(panel->Visible());
    EXPECT_EQ(panel->Align(), alClient);

    // A change of the settings while open sets the popup up again: the
    // control's home stays the form.
    edit->Properties()->SetPopupClientEdge(true);
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(panel->Parent(), edit->PopupWindow());

    edit->CloseUp(vlpcrAccept);
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(panel->Parent(), Form.get());
    EXPECT_FALSE(panel->Visible());
    EXPECT_EQ(panel->Align(), alNone);
    EXPECT_EQ(panel->BoundsRect(), Bounds(200, 100, 150, 90));
    EXPECT_EQ(Reasons, std::vector<int>{vlpcrAccept});
}

TEST_F(TPopupEditFixture, FirstCloseReasonWins)
{
    TPanel* panel = nullptr;
    TvlPopupEdit* edit = OpenWithPanel(panel);
    ASSERT_TRUE(edit->DroppedDown());
    // A control in the popup accepts; before the close message runs, the
    // focus leaves the editor.
    edit->CloseWithReason(vlpcrAccept);
    edit->CloseUp(vlpcrOther);
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(Reasons, std::vector<int>{vlpcrAccept});
}

TEST_F(TPopupEditFixture, HostedFormRegainsItsFrame)
{
    auto* form = new TForm(Form.get());
    form->SetBounds(0, 0, 160, 120);
    ASSERT_EQ(form->BorderStyle(), bsSizeable);
    TvlPopupEdit* edit = MakePopupEdit(Form.get());
    edit->Properties()->SetPopupControl(form);
    edit->SetDroppedDown(true);
    QApplication::processEvents();
    ASSERT_TRUE(edit->DroppedDown());
    EXPECT_EQ(form->BorderStyle(), bsNone);
    edit->SetDroppedDown(false);
    EXPECT_EQ(form->BorderStyle(), bsSizeable);
    EXPECT_EQ(form->Parent(), nullptr);
    EXPECT_FALSE(form->Visible());
}

TEST_F(TPopupEditFixture, CircularHostRaisesAndStaysClosed)
{
    TPanel* panel = MakePanel();
    panel->SetVisible(true);
    TvlPopupEdit* edit = MakePopupEdit(panel);
    edit->Properties()->SetPopupControl(panel);
    try {
        edit->SetDroppedDown(true);
        FAIL() << "no error";
    } catch (const EvlEditError& e) {
        EXPECT_EQ(e.Message(), S("Circular referencing is not allowed"));
    }
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(panel->Parent(), Form.get());
    // Without a control the popup editor does not open at all.
    edit->Properties()->SetPopupControl(nullptr);
    edit->SetDroppedDown(true);
    QApplication::processEvents();
    EXPECT_FALSE(edit->DroppedDown());
}

TEST_F(TDropDownFixture, ComboFilterHelperSetsUpAPlainList)
{
    TStartupList units;
    AddvlDropDownEditUnit(units);
    units.Initialize();
    const TvlCustomFilterEditHelper* helper =
        GetFilterEditsController()->FindHelper(&TvlComboBoxProperties::StaticClassInfo());
    EXPECT_EQ(helper, TvlFilterComboBoxHelper::Instance());
    EXPECT_TRUE(helper->KeepsEditButtons());
    TvlComboBoxProperties source(nullptr), target(nullptr);
    source.SetDropDownListStyle(lsFixedList);
    source.SetDropDownRows(3);
    source.SetRevertable(true);
    target.Assign(&source);
    target.SetImmediateDropDown(true);
    target.SetPopupAlignment(taRightJustify);
    helper->InitializeProperties(&target, &source, true);
    EXPECT_EQ(target.DropDownListStyle(), lsEditList);
    EXPECT_EQ(target.DropDownRows(), 8);
    EXPECT_FALSE(target.Revertable());
    EXPECT_FALSE(target.ImmediateDropDown());
    EXPECT_EQ(target.PopupAlignment(), taLeftJustify);
    EXPECT_EQ(target.Buttons()->Count(), 1);
    units.Finalize();
    EXPECT_NE(GetFilterEditsController()->FindHelper(&TvlComboBoxProperties::StaticClassInfo()),
              TvlFilterComboBoxHelper::Instance());
}

// The editor's hint shows over its text, but not while its list is open over it.
TEST_F(TDropDownFixture, NoHintOverTheTextWhileTheListIsOpen)
{
    TvlComboBox* combo = MakeCombo(Numbered(3));
    combo->SetHint(QStringLiteral("Pick one"));
    combo->SetShowHint(true);
    App->SetShowHint(true);
    QWidget* inner = Inner(combo);
    auto hover = [&] {
        App->CancelHint();
        const QPoint at(5, inner->height() / 2);
        Mouse(inner, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        App->ActivateHint(TPoint{inner->mapToGlobal(at).x(), inner->mapToGlobal(at).y()});
        return App->HintWindow() != nullptr && App->HintWindow()->Widget()->isVisible();
    };
    EXPECT_TRUE(hover());
    ASSERT_EQ(App->HintControl(), combo->InnerEdit()->GetControl());
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    EXPECT_FALSE(hover());
    combo->SetDroppedDown(false);
    EXPECT_TRUE(hover());
    App->CancelHint();
}

TEST_F(TDropDownFixture, ImageComboValueIsAlwaysAnItemValueOrNull)
{
    const QStringList states{QStringLiteral("Queued"), QStringLiteral("Running"), QStringLiteral("Done"),
                             QStringLiteral("Failed")};
    TvlImageComboBox* combo = MakeImageCombo(states);
    EXPECT_TRUE(VarIsNull(combo->EditValue()));
    // The integer 2 finds the item of "2"; the editor shows its description.
    combo->SetEditValue(Variant(2));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(combo->Text(), S("Done"));
    // Typing looks items up by description, Enter takes the item's Value; a
    // text no item has changes nothing.
    Type(Inner(combo), QStringLiteral("F"));
    EXPECT_EQ(combo->ItemIndex(), 3);
    Key(Inner(combo), Qt::Key_Return);
    EXPECT_EQ(VarToStr(combo->EditValue()), S("3"));
    EXPECT_EQ(combo->Text(), S("Failed"));
    Type(Inner(combo), QStringLiteral("xyz"));
    Key(Inner(combo), Qt::Key_Return);
    EXPECT_EQ(VarToStr(combo->EditValue()), S("3"));
    EXPECT_EQ(combo->Text(), S("Failed"));
    // A value outside the items is kept by the data but chooses no item.
    combo->SetEditValue(Variant(QStringLiteral("7")));
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), S(""));
    // Choosing from the list gives the item's Value, not its text.
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    Key(Inner(combo), Qt::Key_Down);
    Key(Inner(combo), Qt::Key_Return);
    QApplication::processEvents();
    const Variant chosen = combo->EditValue();
    ASSERT_FALSE(VarIsNull(chosen));
    EXPECT_NE(combo->Properties()->FindItemByValue(chosen), nullptr);
    EXPECT_EQ(combo->Text(), combo->Properties()->FindItemByValue(chosen)->Description());
    // Revertable cycles through the items, not through an empty text list.
    combo->SetEditValue(Variant(QStringLiteral("3")));
    combo->Properties()->SetRevertable(true);
    combo->DblClick();
    EXPECT_EQ(VarToStr(combo->EditValue()), S("0"));
}

TEST_F(TDropDownFixture, ImageComboMeasuresWrappedRows)
{
    const QString longText =
        QStringLiteral("A description long enough to wrap over several rows of a narrow popup list");
    TvlImageComboBox* combo = MakeImageCombo({QStringLiteral("Short"), longText}, 100);
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    auto* list = dynamic_cast<TvlImageComboBoxListBox*>(combo->ListBox());
    ASSERT_NE(list, nullptr);
    const int line = TextExtentForFont(list->Font(), QStringLiteral("Wg")).cy;
    // One line each: "Wg" + 2, and the width raised to the widest row.
    EXPECT_EQ(list->GetItemHeight(0), line + 2);
    EXPECT_EQ(list->GetItemHeight(1), line + 2);
    EXPECT_GE(combo->GetPopupWindowClientPreferredSize().cx, list->GetMaxItemWidth());
    combo->SetDroppedDown(false);

    combo->Properties()->SetMultiLineText(true);
    Open(combo);
    ASSERT_TRUE(combo->DroppedDown());
    list = dynamic_cast<TvlImageComboBoxListBox*>(combo->ListBox());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(combo->GetPopupWindowClientPreferredSize().cx, 0);
    // Measured in the popup's width less its frame, the long row wraps.
    EXPECT_GT(list->TextWidth(), 0);
    EXPECT_LE(list->TextWidth(), 100);
    EXPECT_EQ(list->GetItemHeight(0), line + 2);
    EXPECT_GE(list->GetItemHeight(1), 2 * line + 2);
    EXPECT_EQ(list->GetItemWidth(1), 0);

    // An image list taller than the text sets the row's least height.
    TImageList images(nullptr);
    images.SetHeight(40);
    combo->Properties()->SetImages(&images);
    EXPECT_GE(list->GetItemHeight(0), 42);
    combo->Properties()->SetImages(nullptr);
}

namespace {

template <class C>
void storeAndRead(C& ASource, C& ALoaded)
{
    TMemoryStream stream;
    WriteComponent(&stream, &ASource);
    stream.SetPosition(0);
    ReadComponent(&stream, &ALoaded);
}

}  // namespace

// The combo box and the popup editor write their own settings under their
// own names, and read them back.
TEST_F(TDropDownFixture, ComboBoxAndPopupEditStoreTheirSettings)
{
    EXPECT_EQ(TvlComboBox(nullptr).ClassInfo()->ClassName, QStringLiteral("TvlComboBox"));
    TvlComboBox combo(nullptr);
    combo.Properties()->Items()->Add(QStringLiteral("One"));
    combo.Properties()->Items()->Add(QStringLiteral("Two"));
    combo.Properties()->SetDropDownListStyle(lsFixedList);
    combo.SetItemIndex(1);
    combo.SetTextHint(QStringLiteral("pick"));
    TvlComboBox comboRead(nullptr);
    storeAndRead(combo, comboRead);
    EXPECT_EQ(comboRead.Properties()->Items()->Count(), 2);
    EXPECT_EQ(comboRead.Properties()->DropDownListStyle(), lsFixedList);
    EXPECT_EQ(comboRead.ItemIndex(), 1);
    EXPECT_EQ(comboRead.Text(), QStringLiteral("Two"));
    EXPECT_EQ(comboRead.TextHint(), QStringLiteral("pick"));
    EXPECT_TRUE(IsPublishedProp(&comboRead, QStringLiteral("ItemIndex")));
    EXPECT_FALSE(IsStoredProp(&comboRead, QStringLiteral("ItemIndex")));

    TvlPopupEdit popup(nullptr);
    popup.Properties()->SetPopupWidth(300);
    popup.Properties()->SetImmediatePopup(false);
    popup.SetText(QStringLiteral("abc"));
    TvlPopupEdit popupRead(nullptr);
    storeAndRead(popup, popupRead);
    EXPECT_EQ(popupRead.Properties()->PopupWidth(), 300);
    EXPECT_FALSE(popupRead.Properties()->ImmediatePopup());
    EXPECT_EQ(popupRead.Text(), QStringLiteral("abc"));
}
