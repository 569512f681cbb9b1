// The combo box: its popup lists the items, sized by rows and the widest
// item; the list box, the lookup data and the editor.
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/editors/vlTextEditScopes.h"

// ------------------------------------------------------------ popup window

void TvlComboBoxPopupWindow::CalculateSize()
{
    // An editor that is not a combo box, null included, keeps the sizing of the base popup. For a
    // combo the width and height are picked separately below, then raised to the minimums, and the
    // position stays as it was.
    auto* combo = dynamic_cast<TvlCustomComboBox*>(Edit());
    if (combo == nullptr) {
        TvlCustomEditPopupWindow::CalculateSize();
        return;
    }
    ViewInfo()->GripCorner = 3;
    CalculateViewInfo();
    const TvlCustomComboBoxProperties* properties = combo->ActiveProperties();
    TRect extent;
    ViewInfo()->GetClientExtent(extent);
    // The extent holds the frame's thickness on each side, not a rectangle, so opposite sides are
    // added. With Left 1 and Right 1 the frame takes 2 pixels from the width.
    const int frameWidth = extent.Left + extent.Right;
    const int frameHeight = extent.Top + extent.Bottom;
    const TSize preferred = combo->GetPopupWindowClientPreferredSize();
    // A changed size only counts while the popup is sizeable; otherwise the size is worked out
    // afresh.
    const bool resized = Sizeable() && combo->PopupSizeChanged();
    int w = 0;
    // PopupWidth wins after a resize, or when automatic width is off and a positive width is set.
    // With automatic width the popup is never narrower than the editor: an editor of 120, a list
    // of 150 and a frame of 2 give 152. In the remaining case the popup takes the editor's width.
    if (resized || (!properties->DropDownAutoWidth() && PopupWidth() > 0))
        w = PopupWidth();
    else if (properties->DropDownAutoWidth())
        w = std::max(combo->Width(), preferred.cx + frameWidth);
    else
        w = combo->Width();
    int h = 0;
    // The list decides the height when no PopupHeight is set and the popup was not resized. It
    // also does so for a popup of fixed size with automatic width, even if PopupHeight has a
    // value.
    if ((!resized && PopupHeight() == 0) || (!Sizeable() && properties->DropDownAutoWidth()))
        h = preferred.cy + frameHeight;
    else
        h = PopupHeight();
    if (Sizeable()) {
        w = std::max(w, MinWidth());
        h = std::max(h, MinHeight());
    }
    // This minimum is applied last and to both dimensions, so it overrides every choice made
    // above, including a size kept from a resize.
    TSize minSize;
    GetMinSize(minSize);
    SetBounds(Left(), Top(), std::max(w, int(minSize.cx)), std::max(h, int(minSize.cy)));
}

// ------------------------------------------------------------ list boxes

TvlCustomComboBoxListBox::TvlCustomComboBoxListBox(TComponent* AOwner) : TvlCustomEditListBox(AOwner) {}

// Null when the list has no editor or its editor is not a combo box, so callers check the result
// before using it.
TvlCustomComboBox* TvlCustomComboBoxListBox::Combo() const { return dynamic_cast<TvlCustomComboBox*>(GetEdit()); }

const TvlCustomComboBoxProperties* TvlCustomComboBoxListBox::ComboProperties() const
{
    return GetEdit() != nullptr ? dynamic_cast<const TvlCustomComboBoxProperties*>(GetEdit()->LookupProperties())
                                : nullptr;
}

// Adds up the first ARowCount rows one by one, because GetItemHeight may give each row its own
// height. Counting starts at item 0, not at the first visible row, and zero rows give 0.
int TvlCustomComboBoxListBox::GetHeight(int ARowCount) const
{
    int height = 0;
    for (int i = 0; i < ARowCount; ++i)
        height += GetItemHeight(i);
    return height;
}

bool TvlCustomComboBoxListBox::DoDrawItem(int AIndex, const TRect& R, TOwnerDrawState AState)
{
    const TvlCustomComboBoxProperties* properties = ComboProperties();
    TvlCustomComboBox* combo = Combo();
    // False tells the caller that nothing was drawn here. Past this test the item counts as custom
    // drawn, and at most one handler runs: the one of the properties in use comes before the one
    // of the repository item.
    if (properties == nullptr || !IsComboBoxCustomDrawing(properties, combo))
        return false;
    TvlCanvas* canvas = Canvas();
    if (properties->OnDrawItem) {
        properties->OnDrawItem(combo, canvas, AIndex, R, AState);
    } else if (combo != nullptr && combo->RepositoryItem() != nullptr) {
        const auto* repository =
            dynamic_cast<const TvlCustomComboBoxProperties*>(combo->RepositoryItem()->Properties());
        if (repository != nullptr && repository->OnDrawItem)
            repository->OnDrawItem(combo, canvas, AIndex, R, AState);
    }
    return true;
}

String TvlCustomComboBoxListBox::GetItemText(int AIndex) const
{
    const TvlCustomComboBox* combo = Combo();
    if (combo == nullptr || combo->ILookupData() == nullptr)
        return TvlCustomEditListBox::GetItemText(AIndex);
    // The lookup data uses the item's index as its key, so the index can be handed over directly
    // as a Variant.
    return combo->ILookupData()->GetKeyDisplayText(Variant(AIndex));
}

void TvlCustomComboBoxListBox::RecreateWindow()
{
    // The list widget keeps the row heights it was given: ask for them again.
    const int count = Items()->Count();
    // Read before the count drops to zero, so the selection can be put back once the rows exist
    // again.
    const int index = ItemIndex();
    SetItemCount(0);
    SetItemCount(count);
    // Naming the base class skips the override in TvlComboBoxListBox, which would make the list
    // ignore the next mouse move.
    TvlCustomEditListBox::SetItemIndex(index);
}

// The ignore flag works once: the first move after it is raised clears it and is dropped, and
// later moves reach the base list again. SetItemIndex and PopupWindowShowed raise it.
void TvlCustomComboBoxListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    if (TvlCustomComboBox* combo = Combo(); combo != nullptr && combo->IgnoreNextListMouseMove()) {
        combo->SetIgnoreNextListMouseMove(false);
        return;
    }
    TvlCustomEditListBox::MouseMove(Shift, X, Y);
}

int TvlComboBoxListBox::GetItemHeight(int AIndex) const
{
    const TvlCustomComboBoxProperties* properties = ComboProperties();
    // An ItemHeight of zero or less means the base list's own row height. Either value is only a
    // starting point: with custom measuring on, a handler may change it for this row, so 16 can
    // become 30.
    int height = properties != nullptr && properties->ItemHeight() > 0 ? properties->ItemHeight()
                                                                       : TvlCustomEditListBox::GetItemHeight();
    DoMeasureItem(AIndex, height);
    return height;
}

void TvlComboBoxListBox::SetItemIndex(int Value)
{
    // Raised before the selection changes, so that a mouse move caused by the change is already
    // ignored. Code that must not lose the next move calls the base class version instead.
    if (TvlCustomComboBox* combo = Combo())
        combo->SetIgnoreNextListMouseMove(true);
    TvlCustomComboBoxListBox::SetItemIndex(Value);
}

// AHeight comes in holding the default height and goes to the handler by reference. It stays
// unchanged for a negative index, without custom measuring, or when no handler is found.
void TvlComboBoxListBox::DoMeasureItem(int AIndex, int& AHeight) const
{
    const TvlCustomComboBoxProperties* properties = ComboProperties();
    TvlCustomComboBox* combo = Combo();
    if (AIndex < 0 || properties == nullptr || !IsComboBoxCustomMeasuring(properties, combo))
        return;
    TvlCanvas* canvas = Canvas();
    if (properties->OnMeasureItem)
        properties->OnMeasureItem(combo, AIndex, canvas, AHeight);
    else if (combo != nullptr && combo->RepositoryItem() != nullptr)
        if (const auto* repository =
                dynamic_cast<const TvlCustomComboBoxProperties*>(combo->RepositoryItem()->Properties());
            repository != nullptr && repository->OnMeasureItem)
            repository->OnMeasureItem(combo, AIndex, canvas, AHeight);
}

void TvlComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomComboBoxListBox::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // A negative index means the button was released outside the items. The popup then stays open
    // and the selection is left alone.
    const int index = ItemAtPos(TPoint{X, Y}, true);
    if (index < 0)
        return;
    // The capture is released first, then the item is chosen, and only then does the popup close.
    // CloseUp accepts the current choice, so the new index has to be in place before it runs.
    SetCaptureControl(nullptr);
    SetItemIndexAndNotify(index);
    if (TvlCustomComboBox* combo = Combo())
        combo->CloseUp(vlpcrAccept);
}

// ------------------------------------------------------------ lookup data

std::function<TvlCustomEditListBox*(TComponent* AOwner)> TvlComboBoxLookupData::GetListBoxClass() const
{
    // The list belongs to the popup it is made in.
    return [](TComponent* AOwner) -> TvlCustomEditListBox* { return new TvlComboBoxListBox(AOwner); };
}

void TvlComboBoxLookupData::InitializeList(TWinControl* AParent)
{
    // The base call comes first because the list is only looked at afterwards, and it may still be
    // null then.
    TvlCustomTextEditLookupData::InitializeList(AParent);
    auto* combo = dynamic_cast<TvlCustomDropDownEdit*>(Edit());
    if (List() != nullptr && combo != nullptr && combo->PopupControlsLookAndFeel() != nullptr)
        List()->LookAndFeel()->SetMasterLookAndFeel(combo->PopupControlsLookAndFeel());
}

TSize TvlComboBoxLookupData::GetListPreferredSizeWithin(int AMaxHeight, int AMaxWidth) const
{
    // This cast is unchecked and relies on GetListBoxClass, which makes the list a
    // TvlComboBoxListBox. A different list class there needs a change here too.
    auto* list = static_cast<TvlComboBoxListBox*>(List());
    const auto* properties = static_cast<const TvlCustomComboBoxProperties*>(Properties());
    const int count = GetItemCount();
    if (list == nullptr)
        return TSize{0, 0};
    const int rows = std::min(properties->DropDownRows(), count);
    TSize size{0, list->GetHeight(rows, AMaxHeight)};
    int widest = 0;
    // Measures every item, not just the rows that fit, so that scrolling down does not reveal a
    // wider one. The cost grows with the length of the list.
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, list->GetItemWidth(i));
    size.cx = widest + 4;
    // The scroll width covers the items alone and so is set before the vertical scroll bar is
    // added. A widest item of 100 gives 104 here, and with a bar of 17 the list asks for 121.
    list->SetScrollWidth(size.cx);
    // A vertical bar is expected when there are more items than DropDownRows, such as 20 items for
    // 8 rows, or when the rows are higher than the space allowed.
    if (count > properties->DropDownRows() || size.cy > AMaxHeight)
        size.cx += GetSystemMetrics(SM_CXVSCROLL);
    // The width is not cut to AMaxWidth. Going over it only adds room for a horizontal scroll bar,
    // so that the bar does not cover the last row; the caller settles the final width.
    if (size.cx > AMaxWidth)
        size.cy += GetSystemMetrics(SM_CYHSCROLL);
    return size;
}

// ------------------------------------------------------------ editor

TvlCustomComboBox::TvlCustomComboBox(TComponent* AOwner, bool AIsInplace)
    : TvlCustomComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

// Derived classes use this constructor and call Initialize from their own. Virtual calls made
// while a base constructor runs would not reach the derived overrides.
TvlCustomComboBox::TvlCustomComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomDropDownEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

void TvlCustomComboBox::Initialize()
{
    // Lets Initialize be called again without repeating the setup.
    if (Initialized())
        return;
    TvlCustomDropDownEdit::Initialize();
    // Clicks come from choosing items, not from mouse clicks.
    SetControlStyle(ControlStyle() - TControlStyle{csClickEvents});
}

void TvlCustomComboBoxInnerEdit::Dispatch(TMessage& Message)
{
    // The clicked state is removed before the base class handles the button release, so the base
    // finds no pending click to report.
    if (Message.Msg == WM_LBUTTONUP)
        SetControlState(ControlState() - TControlState{csClicked});
    TvlCustomDropDownInnerEdit::Dispatch(Message);
}

TvlInnerEditClass TvlCustomComboBox::GetInnerEditClass() const
{
    return [](TvlCustomEdit* AEdit) { return std::make_unique<TvlCustomComboBoxInnerEdit>(AEdit); };
}

void TvlCustomComboBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TvlCustomDropDownEdit::MouseMove(Shift, X, Y);
    // The toolkit keeps sending a held button's moves to the editor that
    // was pressed, as a mouse capture does: over the list they move its
    // highlight, as a press there would.
    TvlComboBoxListBox* list = ListBox();
    // The list follows only while the popup exists and the mouse is captured or the left button is
    // held. The handle is checked last, before any conversion to the list's coordinates.
    if (list == nullptr || !HasPopupWindow() || !(HasMouseCapture(this) || Shift.Contains(ssLeft)) ||
        !list->HandleAllocated())
        return;
    const TPoint p = list->ScreenToClient(ClientToScreen(TPoint{X, Y}));
    if (!list->ClientRect().Contains(p))
        return;
    // The point goes from editor to screen to list coordinates before this lookup. The highlight
    // changes only when a different item is hit, and the base class version is called so that the
    // next real move over the list is not ignored.
    const int index = list->ItemAtPos(p, true);
    if (index >= 0 && index != list->ItemIndex())
        list->TvlCustomEditListBox::SetItemIndex(index);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomComboBox::CreateProperties()
{
    return std::make_unique<TvlCustomComboBoxProperties>(this);
}

// Null until the lookup data has a list, and also when that list is of another class.
TvlComboBoxListBox* TvlCustomComboBox::ListBox() const
{
    return LookupData() != nullptr ? dynamic_cast<TvlComboBoxListBox*>(LookupData()->List()) : nullptr;
}

// Only lookup data that exists and is empty stops the popup from opening; a missing lookup does
// not.
bool TvlCustomComboBox::CanDropDown() const { return !(ILookupData() != nullptr && ILookupData()->IsEmpty()); }

TSize TvlCustomComboBox::GetPopupWindowClientPreferredSize() const
{
    const TvlCustomComboBoxProperties* properties = ActiveProperties();
    if (ComboLookupData() == nullptr || PopupWindow() == nullptr)
        return TSize{0, 0};
    const TRect owner = GetPopupOwnerScreenBounds();
    TRect wa;
    // The work area is looked up at the editor's top left corner, so on several monitors the
    // limits come from the one holding that point.
    GetDesktopWorkArea(TPoint{owner.Left, owner.Top}, wa);
    TRect extent;
    PopupWindow()->ViewInfo()->GetClientExtent(extent);
    const bool shadow = EditViewInfo() != nullptr && EditViewInfo()->Shadow;
    const int above = owner.Top - wa.Top + (shadow ? cxContainerShadowWidth : 0);
    const int below = wa.Bottom - (owner.Top + Height());
    const int largestWidth = wa.Width() - extent.Left - extent.Right;
    // The list may use the larger of the spaces above and below the editor. In a work area from 0
    // to 1040, an editor at 700 with height 24 has 700 above and 316 below, so a frame of 2 leaves
    // 698 (with no shadow).
    const int largestHeight = std::max(above, below) - extent.Top - extent.Bottom;
    int maxWidth = largestWidth;
    // A popup with a fixed width must tell the list its real limit, so that room for a horizontal
    // scroll bar is added when needed. With DropDownWidth 0, an editor of 120 and a frame of 2,
    // the limit is 118.
    if (!properties->DropDownSizeable() && !properties->DropDownAutoWidth()) {
        const int width = properties->DropDownWidth() < 1 ? Width() : properties->DropDownWidth();
        maxWidth = std::min(width - extent.Left - extent.Right, largestWidth);
    }
    return ComboLookupData()->GetListPreferredSizeWithin(largestHeight, maxWidth);
}

// Resizing is never refused; the answer lies in AClientSize, which is replaced by a size fitted to
// the rows. Without a list, or when SnapComboListToRows returns false, the requested size stands.
bool TvlCustomComboBox::CanResizePopupClient(TSize& AClientSize) const
{
    TvlComboBoxListBox* list = ListBox();
    if (list == nullptr || ComboLookupData() == nullptr)
        return true;
    std::vector<int> heights;
    for (int i = 0; i < ComboLookupData()->GetItemCount(); ++i)
        heights.push_back(list->GetItemHeight(i));
    TvlComboListSize size{int(AClientSize.cx), int(AClientSize.cy)};
    if (!SnapComboListToRows(heights, {list->Width(), list->Height()}, size, 0, 0, list->ScrollWidth()))
        return true;
    AClientSize = TSize{size.Width, size.Height};
    return true;
}

void TvlCustomComboBox::Activate(TvlCustomEditData*& AEditData)
{
    TvlCustomDropDownEdit::Activate(AEditData);
    // Comes after the base activation, so the lookup data is matched against the text the editor
    // holds by then.
    if (ActiveProperties()->UseLookupData() && ILookupData() != nullptr)
        ILookupData()->TextChanged();
}

void TvlCustomComboBox::ChangeHandler(TObject* Sender)
{
    // Remembered before any handling, because both the base class and the lookup data may move the
    // index before it is compared at the end.
    const int before = ItemIndex();
    {
        // Both guards cover only the base call. They are released at the closing brace, before the
        // lookup data is told about the text.
        TvlTextEditChangeEventsHold changes(this);
        TvlTextEditClickLock clicks(this);
        TvlCustomDropDownEdit::ChangeHandler(Sender);
    }
    const TvlCustomComboBoxProperties* properties = ActiveProperties();
    // While FLookupChanging is set, the new text is not sent back to the lookup data, which would
    // otherwise answer its own change.
    if (ILookupData() == nullptr || FLookupChanging)
        return;
    const TvlEditEditingStyle style = properties->GetEditingStyle();
    // Never active for esNoEdit, active for esEdit only when IncrementalSearch is on, and active
    // for any other style.
    const bool incrementalSearchActive = !((style == esEdit && !properties->IncrementalSearch()) || style == esNoEdit);
    // The tests run from the plainest reason to the most costly, and one that succeeds is enough.
    // An open popup always follows the text, and so does any style other than esEdit; a popup
    // about to show counts only when incremental search is inactive.
    bool follow = HasPopupWindow();
    if (!follow && !incrementalSearchActive)
        follow = IsShowPending();
    if (!follow)
        follow = style != esEdit;
    if (!follow && TvlContainer::Focused()) {
        // The last test, for a focused esEdit editor, compares the text with that of the current
        // key. Case is ignored, so typing "abc" over "ABC" does not by itself start a new lookup.
        const String current = ILookupData()->GetKeyDisplayText(ILookupData()->GetCurrentKey());
        follow = current.compare(Text(), Qt::CaseInsensitive) != 0;
    }
    if (follow)
        ILookupData()->TextChanged();
    if (ItemIndex() != before && properties->IncrementalSearch())
        NotifyUserModification();
}

void TvlCustomComboBox::DblClick()
{
    TvlCustomDropDownEdit::DblClick();
    const TvlCustomComboBoxProperties* properties = ActiveProperties();
    // A double click steps to the next item only when Revertable is on, the popup is closed and
    // there are items to step through.
    if (!properties->Revertable() || HasPopupWindow() || ILookupData() == nullptr || ILookupData()->IsEmpty())
        return;
    const int before = ItemIndex();
    {
        TvlTextEditChangeEventsHold changes(this);
        TvlTextEditClickLock clicks(this);
        const int count = ComboLookupData()->GetItemCount();
        // Wraps to the first item after the last: with 3 items, index 2 gives 0. An index of -1,
        // no selection, also gives 0.
        SetItemIndex(before + 1 >= count ? 0 : before + 1);
    }
    // A list with one item wraps onto itself, so nothing is posted. ValidateEdit stands last and
    // runs only when the index moved and the value may be posted at once.
    if (ItemIndex() != before && CanPostEditValue() && properties->ImmediatePost() && ValidateEdit(true))
        InternalPostEditValue(false);
}

void TvlCustomComboBox::PopupWindowShowed(TObject* Sender)
{
    TvlCustomDropDownEdit::PopupWindowShowed(Sender);
    TPoint cursor;
    InternalGetCursorPos(cursor);
    // When the popup opens under the cursor, the next mouse move is dropped, so a resting mouse
    // does not replace the selected item.
    if (ILookupData() != nullptr && ILookupData()->IsMouseOverList(cursor))
        SetIgnoreNextListMouseMove(true);
}

void TvlCustomComboBox::SetupPopupWindow()
{
    TvlCustomDropDownEdit::SetupPopupWindow();
    if (TvlComboBoxListBox* list = ListBox())
        list->Invalidate();
}

void TvlCustomComboBox::InitializePopupWindow()
{
    TvlCustomDropDownEdit::InitializePopupWindow();
    // Has to follow the base call, after which the popup window is expected to exist.
    PopupWindow()->SetSysPanelVisible(ActiveProperties()->DropDownSizeable());
}

bool TvlCustomComboBox::CanSpellCheck() const
{
    // The base class must agree as well; list styles other than lsEditList turn spell checking
    // off.
    return TvlCustomDropDownEdit::CanSpellCheck() && ActiveProperties()->DropDownListStyle() == lsEditList;
}

TvlComboBox::TvlComboBox(TComponent* AOwner, bool AIsInplace) : TvlComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
    // By now the object is a TvlComboBox, so a call to CreateProperties from the setup makes
    // TvlComboBoxProperties rather than the properties of the base combo.
    Initialize();
}

TvlComboBox::TvlComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlComboBox::CreateProperties()
{
    return std::make_unique<TvlComboBoxProperties>(this);
}

const TClassInfo& TvlComboBox::StaticClassInfo()
{
    using C = TvlComboBox;
    // Built once, on the first call, and shared afterwards. Each Stored call qualifies the
    // property declared just before it, so their order in the chain matters.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlComboBox", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlComboBoxProperties* v) { c.SetProperties(v); })
            .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
            .Stored([](const C& c) { return c.IsEditValueStored(); })
            // The item of the value: the stored value brings it back.
            .Int("ItemIndex", &C::ItemIndex, [](C& c, int v) { c.SetItemIndex(v); })
            .Stored(false);
        // The text shows the value, which is stored on its own.
        return PublishTextEditControl(builder, false).Build();
    }();
    return info;
}

// ------------------------------------------------------------ filter helpers

const TClassInfo& TvlFilterDropDownEditHelper::StaticClassInfo()
{
    // The second member links to the parent's class info. The combo helper below links to this one
    // in turn, which forms the chain of helper classes.
    static const TClassInfo info{String::fromLatin1("TvlFilterDropDownEditHelper"),
                                 &TvlFilterMaskEditHelper::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TvlFilterDropDownEditHelper::HelperClass() const { return StaticClassInfo(); }

const TClassInfo& TvlFilterComboBoxHelper::StaticClassInfo()
{
    static const TClassInfo info{String::fromLatin1("TvlFilterComboBoxHelper"),
                                 &TvlFilterDropDownEditHelper::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TvlFilterComboBoxHelper::HelperClass() const { return StaticClassInfo(); }

const TvlFilterComboBoxHelper* TvlFilterComboBoxHelper::Instance()
{
    // One shared object, so the startup code registers and unregisters the same pointer.
    static const TvlFilterComboBoxHelper instance;
    return &instance;
}

TvlClass TvlFilterComboBoxHelper::FilterEditClass() const { return &TvlComboBoxProperties::StaticClassInfo(); }

void TvlFilterComboBoxHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool AKeepButtons) const
{
    // The base class goes first, so the settings below win over whatever it sets on AProperties.
    // Properties that are not for a combo box keep the base result.
    TvlFilterDropDownEditHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    auto* combo = dynamic_cast<TvlCustomComboBoxProperties*>(AProperties);
    if (combo == nullptr)
        return;
    combo->SetButtonGlyph(nullptr);
    combo->SetDropDownRows(8);
    combo->SetDropDownListStyle(lsEditList);
    combo->SetImmediateDropDown(false);
    combo->SetPopupAlignment(taLeftJustify);
    // This also turns off stepping through the items by double click, since DblClick returns early
    // for a combo that is not revertable.
    combo->SetRevertable(false);
}

void TvlFilterComboBoxHelper::InitializeFixedList(TvlCustomEditProperties* AProperties,
                                                  const QStringList& ATexts) const
{
    auto* combo = dynamic_cast<TvlCustomComboBoxProperties*>(AProperties);
    if (combo == nullptr)
        return;
    // Groups the changes below into one update that ends when the method returns.
    TvlEditUpdateScope<TvlCustomComboBoxProperties> update(combo);
    // Old items are removed first, so calling this again replaces the list instead of adding to
    // it.
    combo->Items()->Clear();
    for (const QString& text : ATexts)
        combo->Items()->Add(text);
    // Replaces the lsEditList style set by InitializeProperties, so this method has to run after
    // that one for the list to stay fixed.
    combo->SetDropDownListStyle(lsFixedList);
    combo->SetDefaultValuesProvider(nullptr);
    ClearPropertiesEvents(combo);
}

int TvlFilterComboBoxHelper::FilterItemIndex(const TvlCustomEdit* AEdit)
{
    const auto* combo = dynamic_cast<const TvlCustomComboBox*>(AEdit);
    // Gives -1 for an editor that is not a combo box, and for null, since a dynamic_cast of null
    // is null.
    return combo != nullptr ? combo->ItemIndex() : -1;
}

void TvlFilterComboBoxHelper::SetFilterItemIndex(TvlCustomEdit* AEdit, int AIndex)
{
    // Other editors are left untouched, without an error.
    if (auto* combo = dynamic_cast<TvlCustomComboBox*>(AEdit))
        combo->SetItemIndex(AIndex);
}

void AddvlDropDownEditUnit(TStartupList& AList)
{
    // The two functions mirror each other: the second takes back the same class and helper that
    // the first registers. A change to one pair must be made in both.
    AList.Add(
        QStringLiteral("vlDropDownEdit"),
        [] {
            GetFilterEditsController()->Register(&TvlComboBoxProperties::StaticClassInfo(),
                                                 TvlFilterComboBoxHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlComboBoxProperties::StaticClassInfo(),
                                                   TvlFilterComboBoxHelper::Instance());
        });
}
