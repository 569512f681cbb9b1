/*
 * Implements a list box as an outer container around a borderless inner list. The inner list keeps
 * the rows, count and selection, while the outer box keeps the settings, the events and the data
 * binding. Painting, measuring and searching a row start in the inner list and reach the outer
 * box's handlers through ListBox(). Changes of the bound value arrive in DataChange, which sets
 * the selected row. Size changes pass through SetBounds, which can cut the height to whole rows. A
 * descendant of the container has to call SetInnerList in its constructor before the list settings
 * are used.
 */
#include "ui/controls/vlListBox.h"


#include <algorithm>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/SysMetrics.h"
#include "ui/foundation/vlGraphics.h"

// ---- integral height ------------------------------------------------------------

int GetListIntegralHeight(const TRect& ABorders, int AWidth, int AScrollWidth, int ACount,
                          const std::function<int(int AIndex)>& AItemHeight, int AHeight)
{
    // The 4 is added only to a positive scroll width, so with 0 the horizontal bar counts only
    // when the usable width is negative.
    const int scrollWidth = AScrollWidth > 0 ? AScrollWidth + 4 : AScrollWidth;
    const int clientWidth = AWidth - ABorders.Left - ABorders.Right;
    auto barHeight = [&](bool AVerticalBar) {
        const int usable = clientWidth - (AVerticalBar ? GetSystemMetrics(SM_CXVSCROLL) : 0);
        return usable < scrollWidth ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    };
    // A row of no height would never fill the list.
    auto rowHeight = [&](int AIndex) { return std::max(1, AItemHeight(AIndex)); };
    // With borders of 2 and 2, rows of 16, no horizontal bar and AHeight 97, the sum runs 20, 36,
    // 52, 68, 84, 100. Since 100 is too much, the result is 84.
    int running = ABorders.Top + ABorders.Bottom;
    for (int i = 0;; ++i) {
        running += rowHeight(i);
        // While rows remain after row i the vertical bar is taken to show. It narrows the usable
        // width and so can bring in the horizontal bar as well.
        const int candidate = running + barHeight(i + 1 < ACount);
        if (candidate == AHeight)
            return AHeight;
        if (candidate > AHeight) {
            // One row is the minimum, so this result is larger than AHeight.
            if (i == 0)
                return candidate;
            // Goes back to the previous candidate, which was below AHeight. The row is measured a
            // second time, so AItemHeight must give the same height for the same index.
            running -= rowHeight(i);
            return running + barHeight(i < ACount);
        }
    }
}

// ---- the shared container -----------------------------------------------------------

TvlListBoxContainer::TvlListBoxContainer(TComponent* AOwner) : TvlContainer(AOwner)
{
    // The three handlers capture this, so the binding must not outlive the container. DataChange
    // is virtual: TvlListBox picks the row there.
    FDataBinding = std::make_unique<TvlCustomDataBinding>(this, this);
    FDataBinding->OnValueChanged = TvlDataBindingEvent::FromFunction([this] { DataChange(); });
    FDataBinding->OnSourceChanged = TvlDataBindingEvent::FromFunction([this] { DataSetChange(); });
    FDataBinding->OnUpdateRequest = TvlDataBindingEvent::FromFunction([this] { UpdateData(); });
}

const TClassInfo& TvlListBoxContainer::StaticClassInfo()
{
    using C = TvlListBoxContainer;
    // Built once, on the first call. The last value of an entry matches the field's initial value
    // where this class holds the field, so change both together.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlListBoxContainer", &TvlContainer::StaticClassInfo())
            .Bool("AutoComplete", &C::AutoComplete, &C::SetAutoComplete, true)
            .Int("AutoCompleteDelay", &C::AutoCompleteDelay, &C::SetAutoCompleteDelay, 500u)
            .Int("Columns", &C::Columns, &C::SetColumns, 0)
            .Bool("IntegralHeight", &C::IntegralHeight, &C::SetIntegralHeight, false)
            .Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
            .Int("ScrollWidth", &C::ScrollWidth, &C::SetScrollWidth, 0)
            .Int("TabWidth", &C::TabWidth, &C::SetTabWidth, 0)
            .Build();
    return info;
}

TvlListBoxContainer::~TvlListBoxContainer()
{
    // The inner list first, then the binding it asks.
    if (FInnerList != nullptr) {
        // Detaches the list before it is deleted, so the base is not left with a pointer to it.
        // Clearing the member then lets the overrides that test for null skip the list during the
        // rest of the teardown.
        SetInnerControl(nullptr);
        delete FInnerList;
        FInnerList = nullptr;
    }
    FDataBinding.reset();
}

void TvlListBoxContainer::SetInnerList(TvlCustomInnerListBox* AInnerList)
{
    // Set before the calls below, because SetBounds and AdjustInnerControlBounds leave out their
    // list work while this is null.
    FInnerList = AInnerList;
    FInnerList->SetParent(this);
    FInnerList->SetContainer(this);
    FInnerList->LookAndFeel()->SetMasterLookAndFeel(GetStyle()->LookAndFeel());
    SetInnerControl(FInnerList);
    FDataBinding->SetVisualControl(FInnerList);
}

void TvlListBoxContainer::SetIntegralHeight(bool Value)
{
    if (FIntegralHeight == Value)
        return;
    // No earlier height is kept, so switching this off does not bring back the height from before
    // the fit.
    FIntegralHeight = Value;
    AdjustInnerControlBounds();
}

void TvlListBoxContainer::SetScrollWidth(int Value)
{
    FScrollWidth = std::max(0, Value);
    ListSettingsChanged();
}

void TvlListBoxContainer::SetColumns(int Value)
{
    FColumns = std::max(0, Value);
    FInnerList->SetColumns(FColumns);
    ListSettingsChanged();
}

void TvlListBoxContainer::SetTabWidth(int Value)
{
    FTabWidth = std::max(0, Value);
    if (FInnerList->HandleAllocated())
        FInnerList->Invalidate();
}

void TvlListBoxContainer::ListSettingsChanged()
{
    // The bars are updated first. The height is then fitted again because the horizontal bar's
    // height is part of it.
    FInnerList->UpdateScrollBars();
    if (FIntegralHeight)
        AdjustInnerControlBounds();
}

int TvlListBoxContainer::ItemAtPos(const TPoint& P, bool AExisting) const
{
    // The inverse of the shift in ItemRect: with the inner list at (2, 2), the container's point
    // (10, 20) becomes (8, 18).
    return FInnerList->ItemAtPos(TPoint{P.X - FInnerList->Left(), P.Y - FInnerList->Top()}, AExisting);
}

TRect TvlListBoxContainer::ItemRect(int Index) const
{
    TRect r = FInnerList->ItemRect(Index);
    OffsetRect(r, FInnerList->Left(), FInnerList->Top());
    return r;
}

bool TvlListBoxContainer::IntegralHeightApplies() const
{
    // While loading, the settings the fit depends on may not all be read yet. With the left, right
    // and client alignments the parent sets the height, and a fitted one would work against the
    // layout.
    return FIntegralHeight && !ComponentState().Contains(csLoading) && Align() != alLeft && Align() != alRight
           && Align() != alClient;
}

void TvlListBoxContainer::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The null test also keeps resizing during base construction away from Count and the pure
    // virtual GetIntegralItemHeight. The new AWidth is used, not the current width, because it
    // decides whether the horizontal bar shows.
    if (FInnerList != nullptr && IntegralHeightApplies()) {
        TRect borders;
        GetBorderExtent(borders);
        AHeight = GetListIntegralHeight(borders, AWidth, FScrollWidth, Count(),
                                        [this](int i) { return GetIntegralItemHeight(i); }, AHeight);
    }
    TvlContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TvlListBoxContainer::AdjustInnerControlBounds()
{
    // The SetBounds call below can lead back here; the flag makes such a nested call return at
    // once.
    if (FInnerList == nullptr || FAdjusting)
        return;
    FAdjusting = true;
    try {
        // Passing the current bounds is enough, since SetBounds works out the fitted height
        // itself.
        if (IntegralHeightApplies())
            SetBounds(Left(), Top(), Width(), Height());
        const TRect before = FInnerList->BoundsRect();
        TvlContainer::AdjustInnerControlBounds();
        // Moves the list had queued for where it was would land on the
        // wrong rows now.
        if (FInnerList->BoundsRect() != before && FInnerList->HandleAllocated())
            KillMessages(FInnerList->Handle(), WM_MOUSEMOVE, WM_MOUSEMOVE);
    } catch (...) {
        // Left set, the flag would turn every later call into a no-op.
        FAdjusting = false;
        throw;
    }
    FAdjusting = false;
}

void TvlListBoxContainer::KeyDown(uint16_t& Key, TShiftState Shift)
{
    TvlContainer::KeyDown(Key, Shift);
    // The range covers Page Up, Page Down, End, Home and the four arrows. The base runs first, so
    // key handlers still see the key before it is cleared.
    if (Key >= VK_PRIOR && Key <= VK_DOWN && GuardsSelection() && !CanModify())
        Key = 0;
}

void TvlListBoxContainer::KeyPress(QChar& Key)
{
    TvlContainer::KeyPress(Key);
    // Escape goes to the binding even when the list is read-only. Characters from the space up are
    // dropped then, because typing can move the selection through auto-complete.
    if (Key == QChar(char16_t(27)))
        FDataBinding->RefreshControl();
    else if (Key >= QChar(32) && GuardsSelection() && !CanModify())
        Key = QChar(0);
}

void TvlListBoxContainer::DoExit()
{
    // Committing can move the focus and cause another exit; the flag stops a second commit inside
    // the first.
    if (GetIsDestroying() || FInDoExit)
        return;
    FInDoExit = true;
    try {
        FDataBinding->CommitOnExit();
    } catch (...) {
        // When the commit fails the focus returns here and the exception goes on, so the base
        // DoExit is not reached.
        FInDoExit = false;
        SetFocus();
        throw;
    }
    FInDoExit = false;
    TvlContainer::DoExit();
}

void TvlListBoxContainer::FontChanged()
{
    TvlContainer::FontChanged();
    AdjustInnerControlBounds();
    // The rows take their height from the font when the window is made.
    if (FInnerList != nullptr && FInnerList->HandleAllocated())
        RecreateControlWnd(FInnerList);
}

bool TvlListBoxContainer::ExecuteAction(TBasicAction* Action)
{
    // The binding is asked only when the base has not taken the action.
    return TvlContainer::ExecuteAction(Action) || FDataBinding->ExecuteAction(Action);
}

bool TvlListBoxContainer::UpdateAction(TBasicAction* Action)
{
    return TvlContainer::UpdateAction(Action) || FDataBinding->UpdateAction(Action);
}

// ---- the inner list box -------------------------------------------------------------

TvlListBox* TvlInnerListBox::ListBox() const { return dynamic_cast<TvlListBox*>(Container()); }

int TvlInnerListBox::MeasureItemHeight(int Index) const
{
    // ListBox() is null when the container is not a TvlListBox, which includes the time after the
    // outer box's own destructor has run. The methods here therefore test it and fall back.
    const TvlListBox* box = ListBox();
    return box != nullptr ? box->GetItemHeight(Index) : 0;
}

bool TvlInnerListBox::CanFocus() const
{
    const TvlListBox* box = ListBox();
    return box != nullptr ? box->CanFocus() : TvlCustomInnerListBox::CanFocus();
}

bool TvlInnerListBox::NeedDrawFocusRect() const
{
    const TvlListBox* box = ListBox();
    // With an OnDrawItem handler the focus rectangle is left to that handler.
    return box == nullptr || !box->OnDrawItem;
}

void TvlInnerListBox::Click()
{
    const TvlListBox* box = ListBox();
    if (box == nullptr || box->CanModify())
        TvlCustomInnerListBox::Click();
}

void TvlInnerListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State)
{
    TvlListBox* box = ListBox();
    if (box != nullptr && box->DoDrawItem(Canvas(), Index, State, Rect))
        return;
    // Fetched only after the handler has declined, so rows drawn by OnDrawItem cause no OnData
    // call from here.
    const String text = box != nullptr && Index >= 0 && Index < Count() ? box->GetItemText(Index) : String();
    const bool tabs = box != nullptr && box->TabWidth() > 0 && text.contains(u'\t');
    // The base draws plain rows of stored items. Virtual rows and texts with tabs to expand are
    // drawn below.
    if (box == nullptr || (!tabs && !box->IsVirtual())) {
        TvlCustomInnerListBox::DrawItem(Index, Rect, State);
        return;
    }
    // A tab moves the text on to the next stop, every TabWidth dialog units
    // (a quarter of the font's average character width each) from where the
    // text starts, as the platform's list box sets its tab stops.
    TCanvas* canvas = Canvas()->Canvas();
    canvas->FillRect(Rect);
    const int start = Rect.Left + 2;
    if (!tabs) {
        canvas->TextOut(start, Rect.Top, text);
        return;
    }
    TTextMetric metric;
    GetTextMetrics(canvas->Handle(), metric);
    // With TabWidth 32 and an average width of 6, a stop comes every 48 pixels. The minimum of 1
    // prevents a division by zero below.
    const int stop = std::max(1, box->TabWidth() * std::max(1, metric.tmAveCharWidth) / 4);
    int x = start;
    const QStringList parts = text.split(u'\t');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // With start 2 and stops of 48, text that ends at 32 continues at 50. Text that ends
        // exactly on a stop moves to the next one, and each further tab in a row adds one stop.
        if (i > 0)
            x = start + ((x - start) / stop + 1) * stop;
        canvas->TextOut(x, Rect.Top, parts[i]);
        x += canvas->TextWidth(parts[i]);
    }
}

void TvlInnerListBox::Dispatch(TMessage& Message)
{
    const TvlListBox* box = ListBox();
    if (Message.Msg == WM_LBUTTONDOWN && box != nullptr && !box->CanModify()) {
        // A read-only list does not select; the press still focuses the
        // list and reaches the application.
        if (CanFocus())
            SetFocus();
        const TPoint p = PointFromLParam(Message.LParam);
        // Called directly because the return below keeps the message from the base, whose handling
        // would select the row.
        MouseDown(mbLeft, KeysToShiftState(Message.WParam), p.X, p.Y);
        return;
    }
    TvlCustomInnerListBox::Dispatch(Message);
}

bool TvlInnerListBox::ExecuteAction(TBasicAction* Action)
{
    const TvlListBox* box = ListBox();
    // An action that reaches the inner list can thus still be served by the outer box's binding.
    return TvlCustomInnerListBox::ExecuteAction(Action)
           || (box != nullptr && box->DataBinding()->ExecuteAction(Action));
}

bool TvlInnerListBox::UpdateAction(TBasicAction* Action)
{
    const TvlListBox* box = ListBox();
    return TvlCustomInnerListBox::UpdateAction(Action)
           || (box != nullptr && box->DataBinding()->UpdateAction(Action));
}

// ---- the list box ----------------------------------------------------------------------

namespace {
// The names stand in the order of TListBoxStyle, so a new style goes into the same place in both.
const char* const listBoxStyleNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual",
                                         "lbVirtualOwnerDraw"};
}  // namespace

const TEnumInfo TListBoxStyleInfo{"TListBoxStyle", listBoxStyleNames};

const TClassInfo& TvlListBox::StaticClassInfo()
{
    using C = TvlListBox;
    static const TClassInfo info = TClassInfoBuilder<C>("TvlListBox", &TvlListBoxContainer::StaticClassInfo())
                                       .Bool("ExtendedSelect", &C::ExtendedSelect, &C::SetExtendedSelect, true)
                                       .Int("ItemHeight", &C::ItemHeight, &C::SetItemHeight, 16)
                                       .Enum("ListStyle", TListBoxStyleInfo, &C::ListStyle, &C::SetListStyle, lbStandard)
                                       .Bool("MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
                                       .Bool("Sorted", &C::Sorted, &C::SetSorted, false)
                                       .Build();
    return info;
}

TvlListBox::TvlListBox(TComponent* AOwner) : TvlListBoxContainer(AOwner)
{
    // The list has to exist before the size is set. The integral height is still off here, so 121
    // by 97 is taken unchanged.
    SetInnerList(GetInnerListBoxClass()(this));
    SetBounds(Left(), Top(), 121, 97);
}

TvlInnerListBoxClass TvlListBox::GetInnerListBoxClass() const
{
    // The new list gets the outer box as its owner, but the container's destructor deletes it
    // earlier than the base would.
    return [](TvlListBox* AListBox) { return new TvlInnerListBox(AListBox); };
}

void TvlListBox::SetItems(const TStrings* Value)
{
    Items()->Assign(Value);
    // When the binding has no data value, this leaves no row selected.
    DataChange();
}

bool TvlListBox::Sorted() const
{
    // Only a TStringList can sort; for other item lists this reads false and SetSorted does
    // nothing.
    const auto* list = dynamic_cast<const TStringList*>(Items());
    return list != nullptr && list->Sorted();
}

void TvlListBox::SetSorted(bool Value)
{
    if (auto* list = dynamic_cast<TStringList*>(Items()))
        list->SetSorted(Value);
}

void TvlListBox::SetItemHeight(int Value)
{
    // Heights below 1 are ignored, not clamped. lbStandard and lbVirtual keep the value but take
    // their row height from the font.
    if (Value < 1 || FItemHeight == Value)
        return;
    FItemHeight = Value;
    ListSettingsChanged();
}

void TvlListBox::SetListStyle(TListBoxStyle Value)
{
    if (FListStyle == Value)
        return;
    // Must be stored before the next line, because IsVirtual reads it.
    FListStyle = Value;
    InnerList()->SetVirtual(IsVirtual());
    ListSettingsChanged();
}

void TvlListBox::Clear()
{
    if (IsVirtual())
        SetCount(0);
    else
        Items()->Clear();
}

int TvlListBox::GetItemHeight(int AIndex) const
{
    switch (FListStyle) {
    case lbOwnerDrawFixed: case lbVirtualOwnerDraw:
        return FItemHeight;
    case lbOwnerDrawVariable: {
        int height = FItemHeight;
        // The integral height also asks for rows past the last one; those get FItemHeight without
        // an event. A handler that leaves height alone keeps FItemHeight too.
        if (AIndex >= 0 && AIndex < Count() && OnMeasureItem)
            OnMeasureItem(const_cast<TvlListBox*>(this), AIndex, height);
        return height;
    }
    case lbStandard: case lbVirtual:
        break;
    }
    return TextHeightForFont(InnerList()->Font(), QStringLiteral("Qq"));
}

bool TvlListBox::DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect)
{
    // The result tells the inner list's DrawItem whether to paint the row itself.
    if (!OnDrawItem)
        return false;
    OnDrawItem(this, ACanvas, AIndex, ARect, AState);
    return true;
}

void TvlListBox::DataChange()
{
    // Without a data source the stored value is Null: the empty item, if any.
    if (!DataBinding()->HasDataValue())
        SetItemIndex(-1);
    else if (IsVirtual())
        SetItemIndex(OnDataFind ? OnDataFind(this, VarToStr(DataBinding()->StoredValue(1, Focused()))) : -1);
    else
        SetItemIndex(Items()->IndexOf(VarToStr(DataBinding()->StoredValue(1, Focused()))));
}

void TvlListBox::SetCount(int Value)
{
    if (!IsVirtual())
        return;
    InnerList()->SetCount(Value);
}

String TvlListBox::GetItemText(int AIndex) const
{
    // Checked before the styles part, so OnData is called only with an index below Count. Without
    // a handler the text stays empty.
    if (AIndex < 0 || AIndex >= Count())
        return String();
    if (!IsVirtual())
        return Items()->Strings(AIndex);
    String data;
    if (OnData)
        OnData(const_cast<TvlListBox*>(this), AIndex, data);
    return data;
}

TObject* TvlListBox::GetItemObject(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        return nullptr;
    if (!IsVirtual())
        return Items()->Objects(AIndex);
    TObject* object = nullptr;
    if (OnDataObject)
        OnDataObject(const_cast<TvlListBox*>(this), AIndex, object);
    return object;
}

int TvlListBox::FindItem(const String& AText) const
{
    if (IsVirtual()) {
        const int found = OnDataFind ? OnDataFind(const_cast<TvlListBox*>(this), AText) : -1;
        // An answer outside the rows counts as not found: with a Count of 3, an answer of 3
        // becomes -1.
        return found >= 0 && found < Count() ? found : -1;
    }
    // The first match in list order wins: for "Apple" and "Apricot", "ap" gives 0 and "apr" gives
    // 1.
    for (int i = 0; i < Count(); ++i)
        if (Items()->Strings(i).startsWith(AText, Qt::CaseInsensitive))
            return i;
    return -1;
}

String TvlInnerListBox::DoGetData(int Index) const
{
    const TvlListBox* box = ListBox();
    return box != nullptr ? box->GetItemText(Index) : String();
}

int TvlInnerListBox::FindAutoCompleteItem(const String& AText) const
{
    const TvlListBox* box = ListBox();
    // FindItem serves both kinds of list, so typing in a list with stored items searches by the
    // start of the text, ignoring case.
    return box != nullptr ? box->FindItem(AText) : TvlCustomInnerListBox::FindAutoCompleteItem(AText);
}
