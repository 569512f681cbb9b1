// vlButtonGroup.cpp - the items, columns and button rectangles of a button
// group, and the child buttons kept in step with the items.
#include "ui/controls/vlButtonGroup.h"

#include <algorithm>
#include <climits>

#include "platform/controls/Messages.h"
#include "ui/editors/vlEditPaintUtils.h"

namespace {

// Division rounded up: ceilDiv(7, 3) is (7 + 2) / 3 = 3. A divisor of zero or less gives 0, which
// lets an empty group report 0 rows instead of dividing by zero.
int ceilDiv(int A, int B) { return B <= 0 ? 0 : (A + B - 1) / B; }

}  // namespace

// ---- items -------------------------------------------------------------------------------

const TClassInfo* TvlButtonGroupItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlButtonGroupItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlButtonGroupItem>("TvlButtonGroupItem", &TvlCaptionItem::StaticClassInfo())
            .Bool("Enabled", &TvlButtonGroupItem::Enabled, &TvlButtonGroupItem::SetEnabled, true)
            .Build();
    return info;
}

void TvlButtonGroupItem::Assign(const TPersistent* Source)
{
    // The enabled state is copied only from another group item; the base class deals with the
    // remaining fields and with other kinds of source.
    if (const auto* item = dynamic_cast<const TvlButtonGroupItem*>(Source))
        SetEnabled(item->Enabled());
    TvlCaptionItem::Assign(Source);
}

void TvlButtonGroupItem::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    // False reports a change to this item alone, which Update receives as a non-null Item.
    Changed(false);
}

TvlButtonGroupItems::TvlButtonGroupItems(TPersistent* AOwner, TCollectionItemClass AItemClass)
    : TvlCaptionItems(AOwner, std::move(AItemClass))
{
}

TvlCustomEditProperties* TvlButtonGroupItems::ownerProperties() const
{
    // Null when the collection has no owner or the owner is not an edit properties object;
    // notifyItemChanged then does nothing.
    return dynamic_cast<TvlCustomEditProperties*>(Owner());
}

void TvlButtonGroupItems::notifyItemChanged(int AIndex, int AOperation)
{
    TvlCustomEditProperties* owner = ownerProperties();
    if (owner == nullptr || IsDestroying())
        return;
    // The details of a single change hold only while owner->Changed() runs, so they are left out
    // when the notice may be held back by a lock or when no single item was found. The control
    // then goes by the item count.
    if (owner->IsChangedLocked() || AIndex < 0) {
        owner->Changed();
        return;
    }
    // SetButtonCount reads these fields back through the collection during the Changed call below,
    // so they have to be filled before it.
    FChangedItemIndex = AIndex;
    FChangedItemOperation = AOperation;
    FItemChanged = true;
    try {
        owner->Changed();
    } catch (...) {
        // A flag left set would make later calls of SetButtonCount repeat this add or delete
        // instead of comparing counts.
        FItemChanged = false;
        throw;
    }
    FItemChanged = false;
}

void TvlButtonGroupItems::Update(TCollectionItem* Item)
{
    // The current IDs are compared with those of the previous call to tell a single add or delete
    // from a larger change. If the index stays at -1, listeners get a plain change notice.
    std::vector<int> ids;
    for (int i = 0; i < Count(); ++i)
        ids.push_back(TCollection::Items(i)->ID());
    int index = -1;
    int operation = bgoChange;
    if (Item != nullptr)
        index = Item->Index();
    else {
        // One item more or one less, the others in their order: a single
        // add or delete.
        const std::vector<int>& longer = ids.size() > FItemIDs.size() ? ids : FItemIDs;
        const std::vector<int>& shorter = ids.size() > FItemIDs.size() ? FItemIDs : ids;
        if (longer.size() == shorter.size() + 1) {
            size_t at = 0;
            while (at < shorter.size() && shorter[at] == longer[at])
                ++at;
            // After the first difference, the rest must match once the extra item is skipped.
            // Going from IDs 1, 2, 3 to 1, 3 stops at 1, and the remaining 3 equals 3, so item 1
            // was deleted. Going from 4, 7 to 4, 9, 7 gives an add at 1.
            if (std::equal(shorter.begin() + qsizetype(at), shorter.end(), longer.begin() + qsizetype(at) + 1)) {
                index = int(at);
                operation = ids.size() > FItemIDs.size() ? bgoAdd : bgoDelete;
            }
        }
    }
    // Stored before any listener runs, so an Update set off by one of them compares against the
    // present list.
    FItemIDs = std::move(ids);
    TvlCaptionItems::Update(Item);
    notifyItemChanged(index, operation);
}

// ---- properties ----------------------------------------------------------------------------

TvlCustomButtonGroupProperties::~TvlCustomButtonGroupProperties()
{
    // The items point back to this object as their owner, so they are destroyed here, under the
    // update lock, while the object is still whole.
    if (FItems != nullptr) {
        LockUpdate(true);
        FItems.reset();
    }
}

std::unique_ptr<TvlButtonGroupItems> TvlCustomButtonGroupProperties::CreateItems() const
{
    // The collection needs a non-const owner, since it calls Changed() on it, while Items() has to
    // work on a const properties object.
    return std::make_unique<TvlButtonGroupItems>(const_cast<TvlCustomButtonGroupProperties*>(this),
                                                 ItemClassOf<TvlButtonGroupItem>());
}

TvlButtonGroupItems* TvlCustomButtonGroupProperties::Items() const
{
    // Created on first use, so callers get a valid collection even if no item was ever added. This
    // object keeps ownership.
    if (FItems == nullptr)
        FItems = CreateItems();
    return FItems.get();
}

void TvlCustomButtonGroupProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomButtonGroupProperties*>(Source);
    if (source == nullptr) {
        TvlCustomGroupBoxProperties::Assign(Source);
        return;
    }
    // Groups the changes into one update. EndUpdate is called on the exception path as well, to
    // keep the calls balanced.
    BeginUpdate();
    try {
        TvlCustomGroupBoxProperties::Assign(Source);
        SetColumns(source->Columns());
        Items()->Assign(source->Items());
        SetWordWrap(source->WordWrap());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomButtonGroupProperties::SetColumns(int Value)
{
    // At least one column is kept, so GetColumnCount has a nonzero divisor whenever there are
    // items.
    Value = std::max(Value, 1);
    if (Value == FColumns)
        return;
    FColumns = Value;
    Changed();
}

void TvlCustomButtonGroupProperties::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    Changed();
}

int TvlCustomButtonGroupProperties::GetColumnCount() const
{
    // Gives the columns really filled, which can be fewer than FColumns because items run down
    // each column first. With 5 items and FColumns 4, rows are ceilDiv(5, 4) = 2 and columns
    // ceilDiv(5, 2) = 3. An empty group gives 0.
    const int count = Items()->Count();
    const int columns = std::min(FColumns, count);
    if (count == 0)
        return columns;
    const int rows = ceilDiv(count, columns);
    return ceilDiv(count, rows);
}

int TvlCustomButtonGroupProperties::GetRowCount() const { return ceilDiv(Items()->Count(), GetColumnCount()); }

uint32_t TvlCustomButtonGroupProperties::GetSpecialFeatures() const
{
    return TvlCustomGroupBoxProperties::GetSpecialFeatures() | (1u << 1);
}

uint32_t TvlCustomButtonGroupProperties::GetSupportedOperations() const
{
    // The two masks differ only in bit 0x20, which is present once the group has an item.
    return Items()->Count() == 0 ? 0x58F : 0x5AF;
}

// ---- view info ------------------------------------------------------------------------------

TRect TvlGroupBoxButtonViewInfo::GetGlyphRect(const TSize& AGlyphSize, TAlignment AAlignment) const
{
    // The glyph is centred vertically: for a top of 10, a height of 20 and a glyph 13 high, it
    // starts at 10 + 7 / 2 = 13. taRightJustify puts it at the left edge, with the caption to its
    // right; other alignments put it at the right edge.
    TRect r;
    r.Top = Bounds.Top + (Bounds.Height() - AGlyphSize.cy) / 2;
    r.Bottom = r.Top + AGlyphSize.cy;
    if (AAlignment == taRightJustify) {
        r.Left = Bounds.Left;
        r.Right = r.Left + AGlyphSize.cx;
    } else {
        r.Right = Bounds.Right;
        r.Left = r.Right - AGlyphSize.cx;
    }
    return r;
}

std::unique_ptr<TvlGroupBoxButtonViewInfo> TvlButtonGroupViewInfo::CreateGroupButton() const
{
    return std::make_unique<TvlGroupBoxButtonViewInfo>();
}

void TvlButtonGroupViewInfo::InternalPaint(TvlCanvas* ACanvas)
{
    TvlGroupBoxViewInfo::InternalPaint(ACanvas);
    // Standalone, the child buttons draw themselves.
    if (!IsInplace)
        return;
    for (int i = 0; i < int(GroupButtons.size()); ++i) {
        // Worked out once and given to both calls, so glyph and caption are placed from the same
        // rectangle.
        const TRect glyph = GroupButton(i)->GetGlyphRect(GlyphSize, ButtonAlignment);
        DrawButtonGlyph(ACanvas, i, glyph);
        DrawButtonCaption(ACanvas, i, glyph);
    }
}

// ---- view data ----------------------------------------------------------------------------

int TvlButtonGroupViewData::GetDrawTextFlags() const
{
    // 0x6A1 is used only when both auto-height and word wrap are on. MeasureContentCore builds its
    // measuring flags from the same value, so a change here has to be made there too.
    const bool autoHeight = (PaintOptions & vlepoAutoHeight) != 0;
    return autoHeight && Properties()->WordWrap() ? 0x6A1 : 0x261;
}

bool TvlButtonGroupViewData::IsButtonNativeStyle(const TvlLookAndFeel* ALookAndFeel) const
{
    return AreVisualStylesMustBeUsed(ALookAndFeel->NativeStyle(), totButton);
}

void TvlButtonGroupViewData::Calculate(TvlCanvas* ACanvas, const TRect& ABounds, const TPoint& AMousePos,
                                       TvlMouseButton AButton, TShiftState AShift, TvlCustomEditViewInfo* AViewInfo,
                                       bool AIsMouseEvent)
{
    // The base calculation comes first because the steps below read results from the view info,
    // such as the border style and background colour.
    TvlGroupBoxViewData::Calculate(ACanvas, ABounds, AMousePos, AButton, AShift, AViewInfo, AIsMouseEvent);
    auto* vi = static_cast<TvlButtonGroupViewInfo*>(AViewInfo);
    vi->DrawTextFlags = uint32_t(GetDrawTextFlags());
    const int count = Properties()->Items()->Count();
    // Entries that remain are reused, not rebuilt, because CalculateButtonStates needs the
    // previous state of a button to continue a press.
    vi->GroupButtons.resize(size_t(count));
    for (auto& button : vi->GroupButtons)
        if (button == nullptr)
            button = vi->CreateGroupButton();
    if (count == 0)
        return;
    // The order matters: InitButtons sets the column and row that LayoutButtons turns into bounds,
    // and CalculateButtonStates tests the mouse position against those bounds.
    InitButtons(vi);
    LayoutButtons(vi);
    CalculateButtonStates(vi, AMousePos, AButton, AShift);
}

void TvlButtonGroupViewData::InitButtons(TvlButtonGroupViewInfo* AViewInfo) const
{
    // Not zero whenever the loop below runs, since Calculate leaves early for an empty group.
    const int rows = Properties()->GetRowCount();
    const TvlEditBorderStyle border = Style()->GetBorderStyle();
    TvlEditButtonStyle style = bts3D;
    // In place, the look and feel decides the button style; standalone, the group's border style
    // does, with no border or a 3D border giving 3D buttons.
    if (IsInplace) {
        switch (Style()->LookAndFeel()->Kind()) {
        case lfFlat: style = btsFlat; break;
        case lfUltraFlat: style = btsUltraFlat; break;
        case lfOffice11: style = btsOffice11; break;
        default: style = bts3D; break;
        }
    } else if (border == ebsUltraFlat)
        style = btsUltraFlat;
    else if (border == ebsOffice11)
        style = btsOffice11;
    else
        style = AViewInfo->EditBorderStyle == ebsNone || AViewInfo->EditBorderStyle == ebs3D ? bts3D : btsFlat;
    for (int i = 0; i < int(AViewInfo->GroupButtons.size()); ++i) {
        TvlGroupBoxButtonViewInfo* b = AViewInfo->GroupButton(i);
        b->Index = i;
        b->HasBackground = AViewInfo->HasBackground;
        b->Data.Caption = Properties()->Items()->Items(i)->Caption();
        // Items fill one column before the next: with 2 rows, item 3 lands in column 3 / 2 = 1 and
        // row 3 % 2 = 1. DoEditKeyDown relies on the same order.
        b->Column = i / rows;
        b->Row = i % rows;
        b->Data.Style = style;
    }
}

void TvlButtonGroupViewData::LayoutButtons(TvlButtonGroupViewInfo* AViewInfo) const
{
    TvlButtonGroupMetrics m;
    // False asks for the layout metrics; MeasureContentCore passes true for the measuring ones.
    GetButtonMetrics(false, m);
    TRect e;
    GetClientExtent(e);
    const int columns = std::max(1, Properties()->GetColumnCount());
    const int rows = std::max(1, Properties()->GetRowCount());
    // Spacing lies only between columns. With a width of 200, no edges or correction, 3 columns
    // and a spacing of 4, each column gets (200 - 8) / 3 = 64, and columns start at 0, 68 and 136
    // before the indent. Pixels lost to rounding stay unused.
    const int columnWidth =
        (Bounds.Width() + m.LayoutWidthCorrection - e.Left - e.Right - (columns - 1) * m.ColumnSpacing) / columns;
    const int available = Bounds.Height() - e.Top - e.Bottom;
    const int rowHeight = available / rows;
    // Rows have equal height, and half of the leftover goes above them: 65 pixels in 3 rows give a
    // height of 21 and a first row moved down by 1.
    const int firstTop = Bounds.Top + e.Top + (available % rows) / 2;
    for (const auto& b : AViewInfo->GroupButtons) {
        // The indent shifts a button without narrowing it, so its right edge moves by the same
        // amount.
        const int left = Bounds.Left + e.Left + (columnWidth + m.ColumnSpacing) * b->Column + m.Indent;
        const int top = firstTop + rowHeight * b->Row;
        b->Bounds = TRect{left, top, left + columnWidth, top + rowHeight};
        b->VisibleBounds = b->Bounds;
    }
}

TSize TvlButtonGroupViewData::MeasureContentCore(TvlCanvas* ACanvas, const Variant& AEditValue,
                                                const TvlEditMeasureParams& AMeasureParams) const
{
    (void)AEditValue;
    // The font is selected before any text is measured. A negative MaxWidth asks for the natural
    // size; otherwise the width is given and only the height is worked out.
    ACanvas->SetFont(Style()->GetVisibleFont());
    const TSize margins = ContentSizeCorrection();
    const TvlButtonGroupItems* items = Properties()->Items();
    const int count = items->Count();
    const int columns = std::max(1, Properties()->GetColumnCount());
    const int rows = std::max(1, Properties()->GetRowCount());
    TvlButtonGroupMetrics m;
    GetButtonMetrics(true, m);
    // The sample has a tall letter and one with a descender, so the line height does not depend on
    // the captions.
    const int textHeight = ACanvas->TextHeight(QStringLiteral("Zg")) + margins.cy;
    if (AMeasureParams.MaxWidth < 0) {
        if (count == 0)
            return TSize{0, textHeight};
        int widest = 0;
        // Accelerator marks are removed first, so they add nothing to the width.
        for (int i = 0; i < count; ++i)
            widest = std::max(widest, ACanvas->TextWidth(RemoveAccelChars(items->Items(i)->Caption())));
        // Each column is as wide as the widest caption needs. With a caption of 50, ColumnExtra 6,
        // a glyph of 13, 2 columns, a spacing of 4 and TotalExtra 8, the width is 69 * 2 + 4 + 8 =
        // 150.
        const int width =
            (widest + m.ColumnExtra + m.GlyphSize.cx) * columns + (columns - 1) * m.ColumnSpacing + m.TotalExtra;
        return TSize{width, rows * std::max(m.GlyphSize.cy, textHeight)};
    }
    if (count == 0)
        return TSize{AMeasureParams.MaxWidth, textHeight};
    // Room left for text in one column, never below 1 so that wrapping still has a rectangle to
    // work in. With MaxWidth 200, no offsets or correction, 2 columns, a spacing of 4, a glyph of
    // 13 and a gap of 3, it is 196 / 2 - 16 = 82.
    const int captionWidth = std::max(
        1, (AMeasureParams.MaxWidth - EditContentParams.Offsets.Left - EditContentParams.Offsets.Right +
            m.MeasuringWidthCorrection - (columns - 1) * m.ColumnSpacing) / columns -
               m.GlyphSize.cx - m.TextGap);
    int rowHeight = textHeight;
    if (Properties()->WordWrap()) {
        // Measured as the auto-height layout draws them: wrapped, top-aligned.
        const int flags = (0x6A1 & ~vltfVCenter) | vltfTop;
        for (int i = 0; i < count; ++i) {
            const String caption = items->Items(i)->Caption();
            if (caption.isEmpty())
                continue;
            // The height is practically unlimited, and halving INT_MAX leaves headroom for sums on
            // the coordinates.
            TRect r = Rect(0, 0, captionWidth, INT_MAX / 2);
            ACanvas->TextExtentInRect(caption, r, flags);
            // The tallest caption sets the height for all rows, because LayoutButtons makes them
            // equal.
            rowHeight = std::max(rowHeight, r.Height() + margins.cy);
        }
    }
    int height = rowHeight * rows;
    // Standalone, the client edges that LayoutButtons takes off the height are added back here.
    if (!IsInplace) {
        TRect e;
        GetClientExtent(e);
        height += e.Top + e.Bottom;
    }
    return TSize{AMeasureParams.MaxWidth, height};
}

void TvlButtonGroupViewData::CalculateButtonStates(TvlButtonGroupViewInfo* AViewInfo, const TPoint& AMousePos,
                                                   TvlMouseButton AButton, TShiftState AShift) const
{
    // The view info is reused between calls, so the results of the previous pass are cleared
    // first.
    AViewInfo->IsButtonReallyPressed = false;
    AViewInfo->PressedButton = -1;
    AViewInfo->SelectedButton = -1;
    const TvlEditButtonTransparency transparency = Style()->ButtonTransparency();
    const bool buttonsHeld = AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
    for (int i = 0; i < int(AViewInfo->GroupButtons.size()); ++i) {
        TvlGroupBoxButtonViewInfo* b = AViewInfo->GroupButton(i);
        b->Data.NativeStyle = IsButtonNativeStyle(Style()->LookAndFeel());
        // With ebtInactive, buttons are transparent only while the editor is not selected.
        b->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
        b->Data.BackgroundColor = AViewInfo->BackgroundColor();
        if (!Enabled || !Properties()->Items()->Items(i)->Enabled())
            b->Data.State = bdsDisabled;
        else if (IsDesigning || !b->Bounds.Contains(AMousePos))
            b->Data.State = bdsNormal;
        else if (!buttonsHeld) {
            b->Data.State = bdsHot;
            AViewInfo->SelectedButton = i;
        } else if (AShift.Contains(ssLeft) && (AButton == cxmbLeft || b->Data.State == bdsPressed)) {
            // A press starts with the left button over this item, or goes on if the item was
            // already pressed. Dragging off resets the state to normal, so coming back with the
            // button still held does not press it again, and a press begun elsewhere does not
            // carry over.
            b->Data.State = bdsPressed;
            AViewInfo->PressedButton = i;
            AViewInfo->IsButtonReallyPressed = true;
        } else
            b->Data.State = bdsNormal;
        CalculateButtonNativeInfo(b);
    }
}

// ---- control ----------------------------------------------------------------------------------

TvlCustomButtonGroup::~TvlCustomButtonGroup()
{
    // The buttons' handlers are bound to methods of this class, so they are freed here, before
    // base destructors would free them as owned components.
    while (!FButtons.empty())
        freeButton(int(FButtons.size()) - 1);
}

void TvlCustomButtonGroup::Initialize()
{
    TvlCustomGroupBox::Initialize();
    // Set after the base initialization, so these values are the ones that last.
    SetAutoSize(false);
    SetTabStop(true);
}

void TvlCustomButtonGroup::freeButton(int AIndex)
{
    TWinControl* button = FButtons.at(size_t(AIndex));
    // Taken off the list before deletion, so code that runs while the button is destroyed finds no
    // dangling pointer in FButtons.
    FButtons.erase(FButtons.begin() + AIndex);
    delete button;  // owned by this group as a component
}

void TvlCustomButtonGroup::InitButton(TWinControl* AButton)
{
    AButton->SetParent(this);
    // Mouse and drag events of the child buttons are passed on to the group, which can then handle
    // them as its own.
    AButton->OnMouseDown = TMouseEvent(this, &TvlCustomButtonGroup::buttonMouseDown);
    AButton->OnMouseMove = TMouseMoveEvent(this, &TvlCustomButtonGroup::buttonMouseMove);
    AButton->OnMouseUp = TMouseEvent(this, &TvlCustomButtonGroup::buttonMouseUp);
    AButton->OnDragOver = TDragOverEvent(this, &TvlCustomButtonGroup::buttonDragOver);
    AButton->OnDragDrop = TDragDropEvent(this, &TvlCustomButtonGroup::buttonDragDrop);
}

void TvlCustomButtonGroup::buttonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const auto* button = static_cast<const TControl*>(Sender);
    // The press belongs to the button: the group must not take the focus.
    const bool saved = FInnerControlMouseDown;
    FInnerControlMouseDown = true;
    try {
        // Coordinates arrive relative to the button and are moved into the group's: X 5 on a
        // button whose Left is 40 becomes 45. The other forwarding handlers do the same.
        MouseDown(Button, Shift, X + button->Left(), Y + button->Top());
    } catch (...) {
        FInnerControlMouseDown = saved;
        throw;
    }
    // The earlier value is restored instead of false, so a nested press does not clear the flag
    // for the outer one.
    FInnerControlMouseDown = saved;
}

void TvlCustomButtonGroup::buttonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    const auto* button = static_cast<const TControl*>(Sender);
    MouseMove(Shift, X + button->Left(), Y + button->Top());
}

void TvlCustomButtonGroup::buttonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const auto* button = static_cast<const TControl*>(Sender);
    MouseUp(Button, Shift, X + button->Left(), Y + button->Top());
}

void TvlCustomButtonGroup::buttonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                          bool& Accept)
{
    const auto* button = static_cast<const TControl*>(Sender);
    // Accept is passed by reference, so the group's answer goes back to the button under the
    // pointer.
    DragOver(Source, X + button->Left(), Y + button->Top(), State, Accept);
}

void TvlCustomButtonGroup::buttonDragDrop(TObject* Sender, TObject* Source, int X, int Y)
{
    const auto* button = static_cast<const TControl*>(Sender);
    DragDrop(Source, X + button->Left(), Y + button->Top());
}

void TvlCustomButtonGroup::CursorChanged()
{
    TvlCustomGroupBox::CursorChanged();
    UpdateButtons();
}

void TvlCustomButtonGroup::EnabledChanged()
{
    TvlCustomGroupBox::EnabledChanged();
    UpdateButtons();
}

void TvlCustomButtonGroup::ContainerStyleChanged(TObject* Sender)
{
    TvlCustomGroupBox::ContainerStyleChanged(Sender);
    if (!FIsCreating)
        UpdateButtons();
}

void TvlCustomButtonGroup::SetButtonCount(int ACount)
{
    // Works in two ways. When the collection reports a single change, only the button concerned is
    // touched and the others survive; otherwise buttons are added or removed at the end until the
    // count fits.
    const TvlButtonGroupItems* items = ActiveProperties()->Items();
    if (items->ItemChanged()) {
        const int index = items->ChangedItemIndex();
        switch (items->ChangedItemOperation()) {
        case bgoAdd: {
            TWinControl* button = CreateButton();
            // CreateButton appends; the new item's button goes to its place.
            FButtons.pop_back();
            // FButtons[i] has to belong to item i, since enabling, arranging and key navigation
            // all go by index.
            FButtons.insert(FButtons.begin() + std::clamp(index, 0, int(FButtons.size())), button);
            InitButton(button);
            return;
        }
        case bgoDelete:
            if (index >= 0 && index < int(FButtons.size()))
                freeButton(index);
            return;
        default:
            // A change within an item leaves the number of buttons as it is.
            return;
        }
    }
    if (ACount == int(FButtons.size()))
        return;
    // Alignment is held off until the count is right, and turned on again on the exception path
    // too.
    DisableAlign();
    try {
        while (int(FButtons.size()) > ACount)
            freeButton(int(FButtons.size()) - 1);
        while (int(FButtons.size()) < ACount)
            InitButton(CreateButton());
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TvlCustomButtonGroup::SynchronizeButtonsStyle()
{
    for (TWinControl* button : FButtons)
        button->SetColor(GetBackgroundColor());
}

void TvlCustomButtonGroup::UpdateButtons()
{
    // The guard stops nested calls. While a single add is being reported, a second pass through
    // SetButtonCount would insert another button for the same item.
    if (FUpdatingButtons || !Initialized())
        return;
    FUpdatingButtons = true;
    try {
        TvlButtonGroupItems* items = ActiveProperties()->Items();
        // The count is settled first, because the steps below work on the buttons by item index.
        SetButtonCount(items->Count());
        ShortRefreshContainer(false);
        // A button is enabled only if both the group and its own item are.
        for (int i = 0; i < int(FButtons.size()) && i < items->Count(); ++i)
            FButtons[size_t(i)]->SetEnabled(Enabled() && items->Items(i)->Enabled());
        SynchronizeButtonsStyle();
        for (TWinControl* button : FButtons)
            button->SetCursor(Cursor());
    } catch (...) {
        // If the flag stayed set after an exception, later updates would be ignored.
        FUpdatingButtons = false;
        throw;
    }
    FUpdatingButtons = false;
}

void TvlCustomButtonGroup::ArrangeButtons()
{
    // Moves the child controls to the rectangles the view info calculated. The loop stops at the
    // shorter list, so buttons and view infos may briefly differ in number.
    const auto* vi = dynamic_cast<const TvlButtonGroupViewInfo*>(EditViewInfo());
    if (vi == nullptr)
        return;
    for (int i = 0; i < int(FButtons.size()) && i < int(vi->GroupButtons.size()); ++i) {
        const TRect& r = vi->GroupButtons[size_t(i)]->Bounds;
        FButtons[size_t(i)]->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    }
}

bool TvlCustomButtonGroup::RefreshContainer(const TPoint& P, TvlMouseButton Button, TShiftState Shift,
                                            bool IsMouseEvent)
{
    // The base call recalculates the view info, so the buttons can be moved only after it.
    const bool result = TvlCustomGroupBox::RefreshContainer(P, Button, Shift, IsMouseEvent);
    ArrangeButtons();
    return result;
}

void TvlCustomButtonGroup::PropertiesChanged(TObject* Sender)
{
    // Skipped while the component is being loaded. It runs ahead of the base handler, so that
    // handler finds the buttons already in step with the items.
    if (!ComponentState().Contains(csReading))
        UpdateButtons();
    TvlCustomGroupBox::PropertiesChanged(Sender);
}

int TvlCustomButtonGroup::GetButtonIndexAt(const TPoint& P) const
{
    // P is in the group's own coordinates, like the bounds of its children. Disabled buttons are
    // found too, and a point between buttons gives -1.
    for (int i = 0; i < int(FButtons.size()); ++i)
        if (FButtons[size_t(i)]->BoundsRect().Contains(P))
            return i;
    return -1;
}

int TvlCustomButtonGroup::GetFocusedButtonIndex() const
{
    for (int i = 0; i < int(FButtons.size()); ++i)
        if (FButtons[size_t(i)]->Focused())
            return i;
    return -1;
}

bool TvlCustomButtonGroup::FocusButton(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FButtons.size()))
        return false;
    TWinControl* button = FButtons[size_t(AIndex)];
    if (!button->Enabled() || !button->CanFocus())
        return false;
    button->SetFocus();
    // Asks again after SetFocus, since focus handlers can send the focus elsewhere; true means the
    // button really has it.
    return button->Focused();
}

bool TvlCustomButtonGroup::IsButtonNativeStyle() const
{
    return AreVisualStylesMustBeUsed(Style()->LookAndFeel()->NativeStyle(), totButton);
}

void TvlCustomButtonGroup::DoEditKeyDown(uint16_t& Key, TShiftState Shift)
{
    const int a = GetFocusedButtonIndex();
    if (a >= 0 && !FButtons.empty()) {
        const int count = int(FButtons.size());
        const int rows = std::max(1, ActiveProperties()->GetRowCount());
        const int column = a / rows, row = a % rows;
        // The last column can be short. With 5 items in 2 rows, column 2 holds min(2, 5 - 4) = 1
        // item, so Down on item 4 finds no target. Right on item 3 finds none either, as 3 + 2 is
        // not below 5.
        const int rowsInColumn = std::min(rows, count - column * rows);
        int target = -1;
        switch (Key) {
        case VK_LEFT:
            if (column > 0)
                target = a - rows;
            break;
        case VK_UP:
            if (row > 0)
                target = a - 1;
            break;
        case VK_RIGHT:
            if (a + rows < count)
                target = a + rows;
            break;
        case VK_DOWN:
            if (row < rowsInColumn - 1)
                target = a + 1;
            break;
        default:
            break;
        }
        // The key is cleared only when the focus moved. At an edge, or beside a disabled button,
        // it reaches the base class unchanged.
        if (target >= 0 && FocusButton(target))
            Key = 0;
    }
    TvlCustomGroupBox::DoEditKeyDown(Key, Shift);
}

void TvlCustomButtonGroup::ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData)
{
    Activate(AEditData);
    // The point comes in the parent's coordinates: AX 130 with Left 100 becomes 30. Without a
    // parent it is used as it is.
    const TPoint p = Parent() != nullptr ? TPoint{AX - Left(), AY - Top()} : TPoint{AX, AY};
    const int index = GetButtonIndexAt(p);
    if (index < 0)
        return;
    TWinControl* button = FButtons[size_t(index)];
    // The messages aim at the middle of the button instead of the point clicked, which keeps them
    // within its area.
    const TPoint centre{button->Width() / 2, button->Height() / 2};
    if (AShift.Contains(ssLeft)) {
        // The move goes first, with no buttons held, so the button sees the pointer over it before
        // the press arrives.
        SendMouseMessage(button, WM_MOUSEMOVE, TShiftState{}, centre);
        SendMouseMessage(button, WM_LBUTTONDOWN, AShift, centre);
    } else
        SendMouseMessage(button, WM_LBUTTONUP, AShift, centre);
}
