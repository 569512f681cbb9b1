// The image combo box as an editor: the popup list of images and
// descriptions, its lookup data, and the control whose value is always one
// of the items' values.
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlImageComboBox.h"
#include "ui/editors/vlEditScopes.h"
#include "ui/editors/vlTextEditPublished.h"
#include "ui/editors/vlTextEditScopes.h"
#include "ui/foundation/vlGraphics.h"

// ------------------------------------------------------------ list box

TvlImageComboBoxListBox::TvlImageComboBoxListBox(TComponent* AOwner) : TvlComboBoxListBox(AOwner) {}

// Gives nullptr when the list's combo has properties of another kind, or none. The methods below
// test for that and fall back to the base behaviour, a zero size or an undrawn row.
const TvlCustomImageComboBoxProperties* TvlImageComboBoxListBox::ImageComboProperties() const
{
    return dynamic_cast<const TvlCustomImageComboBoxProperties*>(ComboProperties());
}

// Measuring and drawing both take their list from here, so a row is sized for the same images that
// DoDrawItem puts in it.
const TImageList* TvlImageComboBoxListBox::images() const
{
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    if (properties == nullptr)
        return nullptr;
    return properties->LargeImages() != nullptr ? properties->LargeImages() : properties->Images();
}

// Sets FTextWidth, which GetItemHeight reads for its wrapping, so the width must be known before
// the rows are added up. AMaxHeight only helps to decide whether a scroll bar is needed; the
// height returned is not cut to it.
int TvlImageComboBoxListBox::GetHeight(int ARowCount, int AMaxHeight) const
{
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    const TvlCustomImageComboBox* combo = dynamic_cast<const TvlCustomImageComboBox*>(Combo());
    const bool multiLine = properties != nullptr && properties->MultiLineText();
    // With 0 left here, GetItemHeight gets a negative text width and uses the one-line height.
    FTextWidth = 0;
    FVertScrollBar = false;
    if (multiLine && combo != nullptr) {
        // Rows wrap in the popup's client width: the popup is as wide as
        // the editor until the user sizes it.
        int width = combo->Width();
        TRect extent;
        if (TvlCustomEditPopupWindow* popup = combo->PopupWindow()) {
            // A hidden popup may still have an old width, so it counts only while visible. The
            // frame is taken off in both cases: an editor 200 wide with an extent of 1 on each
            // side gives 198.
            if (popup->Visible())
                width = popup->Width();
            popup->ViewInfo()->GetClientExtent(extent);
        }
        FTextWidth = std::max(0, width - extent.Left - extent.Right);
    }
    int height = TvlComboBoxListBox::GetHeight(ARowCount);
    const int count = properties != nullptr ? properties->Items()->Count() : 0;
    // The bar is expected when the rows are too tall together or when there are more items than
    // rows. With a bar of 17, a text width of 198 becomes 181.
    if (multiLine && FTextWidth > 0 && (height > AMaxHeight || count > ARowCount)) {
        FVertScrollBar = true;
        FTextWidth = std::max(0, FTextWidth - GetSystemMetrics(SM_CXVSCROLL));
        // Measured again because narrower text can wrap onto more lines, which makes the first
        // height too small.
        height = TvlComboBoxListBox::GetHeight(ARowCount);
    }
    return height;
}

// A row is as tall as the larger of its text and its image. In multi-line mode the result depends
// on FTextWidth, so it holds for the width of the last GetHeight call.
int TvlImageComboBoxListBox::GetItemHeight(int AIndex) const
{
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    if (properties == nullptr || AIndex < 0)
        return TvlComboBoxListBox::GetItemHeight(AIndex);
    const TImageList* list = images();
    // The 2 is the left text margin of DoDrawItem. With images 16 wide, a row of 181 leaves 159 to
    // measure in; drawing has 161 beside a left image and 159 beside a right one. Text is thus
    // never measured wider than it is drawn in a row of that width.
    int textWidth = FTextWidth - 2;
    int imageHeight = 0;
    if (list != nullptr) {
        textWidth -= list->Width() + 4;
        imageHeight = list->Height() + 2;
    }
    int height = 0;
    // A width of 0 or less means that no wrapping width was set or that the image column takes it
    // all; the one-line height serves then.
    if (properties->MultiLineText() && textWidth > 0) {
        const String text =
            AIndex < properties->Items()->Count() ? properties->Items()->Items(AIndex)->Description() : String();
        TvlScreenCanvas* canvas = GetScreenCanvas();
        canvas->SetFont(Font());
        // DT_CALCRECT only measures, nothing is drawn. The other flags must stay the same as the
        // multi-line ones in DoDrawItem, or lines would break elsewhere and the text could be cut
        // off.
        TRect r{0, 0, textWidth, 0};
        height = DrawTextOnCanvas(canvas->Canvas(), text, r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX)
                 + 2;
    } else {
        height = TvlCustomEditListBox::GetItemHeight() + 2;
    }
    height = std::max(height, imageHeight);
    // Called after the maximum is taken, so it gets the full row height: text of 13 + 2 and an
    // image of 16 + 2 give 18.
    DoMeasureItem(AIndex, height);
    return height;
}

int TvlImageComboBoxListBox::GetItemWidth(int AIndex) const
{
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    if (properties != nullptr && properties->MultiLineText())
        return 0;
    return TvlComboBoxListBox::GetItemWidth(AIndex);
}

int TvlImageComboBoxListBox::GetMaxItemWidth() const
{
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    if (properties == nullptr)
        return 0;
    int widest = 0;
    // Descriptions are measured unwrapped. GetPopupWindowClientPreferredSize asks for this width
    // only without MultiLineText.
    for (int i = 0; i < properties->Items()->Count(); ++i)
        widest = std::max(widest, int(TextExtentForFont(Font(), properties->Items()->Items(i)->Description()).cx));
    const TImageList* list = images();
    // The image column is the image plus 4, as in DoDrawItem, and 4 more are spare. A description
    // of 90 with images 16 wide needs 114, without images 94.
    widest += list != nullptr ? list->Width() + 8 : 4;
    if (properties->Items()->Count() > properties->DropDownRows())
        widest += GetSystemMetrics(SM_CXVSCROLL);
    return widest;
}

bool TvlImageComboBoxListBox::DoDrawItem(int AIndex, const TRect& R, TOwnerDrawState AState)
{
    // True from the base class means the row is already drawn, so nothing may be painted over it.
    if (TvlComboBoxListBox::DoDrawItem(AIndex, R, AState))
        return true;
    const TvlCustomImageComboBoxProperties* properties = ImageComboProperties();
    if (properties == nullptr)
        return false;
    TvlCanvas* canvas = Canvas();
    canvas->FillRect(R);
    // A row without an item is only cleared, but still reported as drawn.
    if (AIndex < 0 || AIndex >= properties->Items()->Count())
        return true;
    const TvlImageComboBoxItem* item = properties->Items()->Items(AIndex);
    // Our controls read left to right only.
    TRect textRect = R;
    textRect.Left += 2;
    if (const TImageList* list = images()) {
        // For a row from 0 to 160 and images 16 wide the column is 20. On the left the image has 0
        // to 20 and the text 20 to 160; on the right the text has 2 to 140 and the image 140 to
        // 160.
        const int column = list->Width() + 4;
        TRect imageColumn = R;
        if (properties->ImageAlign() == iaRight) {
            imageColumn.Left = R.Right - column;
            textRect.Right = std::min(textRect.Right, imageColumn.Left);
        } else {
            imageColumn.Right = R.Left + column;
            textRect.Left = std::max(textRect.Left, imageColumn.Right);
        }
        // An item without a usable image keeps its empty column, so the descriptions stay aligned
        // from row to row.
        if (item->ImageIndex() >= 0 && item->ImageIndex() < list->Count())
            list->Draw(canvas->Canvas(), imageColumn.Left + 1, R.Top + (R.Height() - list->Height()) / 2,
                       item->ImageIndex(), Enabled());
    }
    if (!IsRectEmpty(textRect)) {
        // DT_VCENTER works only together with DT_SINGLELINE, so wrapped text starts at the top of
        // the row.
        const uint32_t flags = properties->MultiLineText() ? DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX
                                                           : DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
        DrawTextOnCanvas(canvas->Canvas(), item->Description(), textRect, flags);
    }
    return true;
}

// ------------------------------------------------------------ lookup data

String TvlImageComboBoxLookupData::GetItem(int AIndex) const
{
    const TvlImageComboBoxItems* items = imageProperties()->Items();
    return AIndex >= 0 && AIndex < items->Count() ? items->Items(AIndex)->Description() : String();
}

int TvlImageComboBoxLookupData::GetItemCount() const { return imageProperties()->Items()->Count(); }

std::function<TvlCustomEditListBox*(TComponent* AOwner)> TvlImageComboBoxLookupData::GetListBoxClass() const
{
    // The list belongs to the popup it is made in.
    return [](TComponent* AOwner) -> TvlCustomEditListBox* { return new TvlImageComboBoxListBox(AOwner); };
}

void TvlImageComboBoxLookupData::TextChanged()
{
    // UpdateDrawValue sets the lookup flag while it writes the description into the inner edit.
    // Without this test that write would come back here and look up the item again.
    if (!Edit()->LookupChanging())
        FollowEditValue();
}

void TvlImageComboBoxLookupData::FollowEditValue()
{
    const auto* edit = dynamic_cast<const TvlCustomTextEdit*>(Edit());
    if (edit == nullptr)
        return;
    const TvlCustomImageComboBoxProperties* properties = imageProperties();
    const TvlImageComboBoxItem* item = properties->FindItemByValue(edit->EditValue());
    // The key is the item's index, -1 for none. With the values 10, 20 and 30, an edit value of 20
    // gives key 1 and 25 gives -1. When two items share a value, the first one wins.
    InternalSetCurrentKey(item != nullptr ? item->Index() : -1);
}

// ------------------------------------------------------------ editor

TvlCustomImageComboBox::TvlCustomImageComboBox(TComponent* AOwner, bool AIsInplace)
    : TvlCustomImageComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

// Leaves Initialize to the public constructor of the class being built. A virtual call in a base
// constructor would not reach the overrides of a derived class, such as its CreateProperties.
TvlCustomImageComboBox::TvlCustomImageComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomImageComboBox::CreateProperties()
{
    return std::make_unique<TvlCustomImageComboBoxProperties>(this);
}

Variant TvlCustomImageComboBox::currentItemValue() const
{
    // Without lookup data there is no current item, and -1 turns into Null.
    return LookupKeyToEditValue(ILookupData() != nullptr ? ILookupData()->GetCurrentKey() : Variant(-1));
}

// The display value is the item's Value, not its description; the view data makes the text from
// it.
void TvlCustomImageComboBox::GetDisplayValue(Variant& V) const { V = currentItemValue(); }

void TvlCustomImageComboBox::PrepareEditValue(const Variant&, Variant& AEditValue, bool)
{
    // An edit value that no item holds leaves no current item, so it becomes Null here.
    AEditValue = currentItemValue();
}

Variant TvlCustomImageComboBox::LookupKeyToEditValue(const Variant& AKey) const
{
    // Null and empty keys are sorted out before AsInteger, as they hold no index. An index past
    // the end, such as 5 in a list of 3, also gives Null.
    const int index = VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : AKey.AsInteger();
    const TvlImageComboBoxItems* items = ActiveProperties()->Items();
    return index >= 0 && index < items->Count() ? items->Items(index)->Value() : Null();
}

bool TvlCustomImageComboBox::IsValidChar(QChar Key) const { return Key.isPrint(); }

void TvlCustomImageComboBox::SynchronizeDisplayValue()
{
    // Saved here and restored below, so that following a value does not itself count as a
    // modification of the editor.
    SaveModified();
    if (auto* lookup = dynamic_cast<TvlImageComboBoxLookupData*>(LookupData())) {
        const int before = ItemIndex();
        {
            // The lock lasts only for the inner block; it is released before the notification
            // below.
            TvlTextEditClickLock clicks(this);
            lookup->FollowEditValue();
        }
        // Sent only when the current item really moved, so setting a value of the same item again
        // stays quiet.
        if (ItemIndex() != before)
            NotifyUserModification();
    }
    RestoreModified();
    ResetTextCursorState();
    UpdateDrawValue();
}

void TvlCustomImageComboBox::UpdateDrawValue()
{
    // Must come first: the text of the view info is read below.
    TvlCustomComboBox::UpdateDrawValue();
    // The editor may be drawn before its set-up is complete or without an inner edit; there is no
    // text to replace then.
    if (!Initialized() || InnerEdit() == nullptr)
        return;
    // The description, whatever was typed: nothing else is a value here.
    const TvlEditRestore<bool> changing(FLookupChanging, true);
    // Written only when it differs, so an inner edit that already shows the description is left
    // alone. The lookup flag is put back when the method ends.
    if (InnerEdit()->GetEditValue() != Variant(ViewInfo()->Text))
        InnerEdit()->SetEditValue(Variant(ViewInfo()->Text));
}

TSize TvlCustomImageComboBox::GetPopupWindowClientPreferredSize() const
{
    TSize size = TvlCustomComboBox::GetPopupWindowClientPreferredSize();
    auto* list = dynamic_cast<TvlImageComboBoxListBox*>(ListBox());
    if (list == nullptr)
        return size;
    // Wrapped rows fit any width, so none is asked for. Their heights depend on the popup's width,
    // and the list window is made anew.
    if (ActiveProperties()->MultiLineText()) {
        size.cx = 0;
        list->RecreateWindow();
    } else {
        // Never narrower than the base size: 100 from the base and 114 from the list give 114.
        size.cx = std::max(int(size.cx), list->GetMaxItemWidth());
    }
    return size;
}

TvlImageComboBox::TvlImageComboBox(TComponent* AOwner, bool AIsInplace)
    : TvlImageComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlImageComboBox::TvlImageComboBox(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomImageComboBox(AOwner, AIsInplace, TDeferInitialize{})
{
}

// Must create this class or one derived from it, because Properties() casts to it without a check.
std::unique_ptr<TvlCustomEditProperties> TvlImageComboBox::CreateProperties()
{
    return std::make_unique<TvlImageComboBoxProperties>(this);
}

const TClassInfo& TvlImageComboBox::StaticClassInfo()
{
    using C = TvlImageComboBox;
    // Built once, at the first call, and shared by all editors of the class.
    static const TClassInfo info = [] {
        TClassInfoBuilder<C> builder("TvlImageComboBox", &TvlCustomEdit::StaticClassInfo());
        builder.Object("Properties", &C::Properties, [](C& c, TvlImageComboBoxProperties* v) { c.SetProperties(v); })
            .Var("EditValue", &C::EditValue, [](C& c, const Variant& v) { c.SetEditValue(v); })
            .Stored([](const C& c) { return c.IsEditValueStored(); });
        // The text is the description of the value's item: the stored value
        // brings it back, and reading it as typed text would lose the value.
        return PublishTextEditControl(builder, false).Build();
    }();
    return info;
}

// ------------------------------------------------------------ properties

TvlCustomEditClass TvlCustomImageComboBoxProperties::GetContainerClass() const
{
    // Custom properties also get the published editor class, which is made in place through
    // CreateInplace.
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlImageComboBox>(AOwner, AIsInplace);
    };
}

TvlTextEditLookupDataClass TvlCustomImageComboBoxProperties::GetLookupDataClass() const
{
    // This class casts its properties to the image combo box's without a check, and
    // SynchronizeDisplayValue follows the value only through this type of lookup.
    return [](IvlTextEditLookupDataOwner* AOwner) -> std::unique_ptr<TvlCustomTextEditLookupData> {
        return std::make_unique<TvlImageComboBoxLookupData>(AOwner);
    };
}

// ------------------------------------------------------------ filter helper

const TClassInfo& TvlFilterImageComboBoxHelper::StaticClassInfo()
{
    static const TClassInfo info{String::fromLatin1("TvlFilterImageComboBoxHelper"),
                                 &TvlFilterComboBoxHelper::StaticClassInfo(), {}};
    return info;
}

const TClassInfo& TvlFilterImageComboBoxHelper::HelperClass() const { return StaticClassInfo(); }

const TvlFilterImageComboBoxHelper* TvlFilterImageComboBoxHelper::Instance()
{
    // The single instance gives Register and Unregister the same pointer.
    static const TvlFilterImageComboBoxHelper instance;
    return &instance;
}

TvlClass TvlFilterImageComboBoxHelper::FilterEditClass() const
{
    return &TvlImageComboBoxProperties::StaticClassInfo();
}

TvlFilterControlOperators TvlFilterImageComboBoxHelper::SupportedOperators(const TvlCustomEditProperties*,
                                                                           TvlValueTypeClass, bool AExtended) const
{
    TvlFilterControlOperators result = 0;
    // Each operator number sets one bit of the result. The column's properties and value type play
    // no part.
    for (const TvlFilterControlOperator op : {1, 2, 9, 10})
        result |= FilterControlOperatorBit(op);
    if (AExtended)
        result |= FilterControlOperatorBit(13) | FilterControlOperatorBit(14);
    return result;
}

void TvlFilterImageComboBoxHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                        const TvlCustomEditProperties* ASource,
                                                        bool AKeepButtons) const
{
    // The base set-up goes first, so the settings below win over what it takes from ASource: a
    // column that hides its descriptions still shows them in the filter.
    TvlFilterComboBoxHelper::InitializeProperties(AProperties, ASource, AKeepButtons);
    if (auto* combo = dynamic_cast<TvlCustomImageComboBoxProperties*>(AProperties)) {
        combo->SetDropDownListStyle(lsFixedList);
        combo->SetImmediateDropDown(true);
        combo->SetShowDescriptions(true);
    }
}

void AddvlImageComboBoxUnit(TStartupList& AList)
{
    // The second function undoes the first, so both must name the same properties class and
    // helper.
    AList.Add(
        QStringLiteral("vlImageComboBox"),
        [] {
            GetFilterEditsController()->Register(&TvlImageComboBoxProperties::StaticClassInfo(),
                                                 TvlFilterImageComboBoxHelper::Instance());
        },
        [] {
            GetFilterEditsController()->Unregister(&TvlImageComboBoxProperties::StaticClassInfo(),
                                                   TvlFilterImageComboBoxHelper::Instance());
        });
}
