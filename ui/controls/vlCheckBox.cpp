// vlCheckBox.cpp - the check states' value formats, the caption items and
// the check box properties with their registration.
#include "ui/controls/vlCheckBox.h"

#include <QString>
#include <algorithm>
#include <limits>

#include "platform/rtl/Startup.h"
#include "platform/rtl/SysUtils.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlImageComboBox.h"

namespace {

// ---- reading texts ---------------------------------------------------------------

// A cursor over a text that never reads past its end.
struct TTextReader {
    // Held by reference, so the text must outlive the reader; the read functions below pass a
    // local String that does.
    const String& Text;
    qsizetype Pos = 0;

    bool AtEnd() const { return Pos >= Text.size(); }
    QChar Peek() const { return AtEnd() ? QChar() : Text.at(Pos); }
    // Moves past C only when it is the next character. The AtEnd() test is needed beside Peek(),
    // which gives a null character at the end and would match a search for one.
    bool Skip(QChar C)
    {
        if (Peek() != C || AtEnd())
            return false;
        ++Pos;
        return true;
    }
    // At least one decimal digit; a value beyond 2147483647 fails.
    bool ReadNumber(int& AValue)
    {
        // 64 bits wide, so the limit is tested before anything can overflow: the largest value
        // carried into the next digit is 2147483647, and ten times that plus 9 still fits. AValue
        // is written only on success.
        int64_t value = 0;
        const qsizetype start = Pos;
        while (!AtEnd() && Text.at(Pos) >= QLatin1Char('0') && Text.at(Pos) <= QLatin1Char('9')) {
            value = value * 10 + (Text.at(Pos).unicode() - u'0');
            if (value > std::numeric_limits<int32_t>::max())
                return false;
            ++Pos;
        }
        // No digit was read, as at the end of the text or before a separator.
        if (Pos == start)
            return false;
        AValue = int(value);
        return true;
    }
};

// Null reads as the empty text; anything but a text does not read.
bool valueText(const Variant& AValue, String& AText)
{
    if (VarIsNull(AValue)) {
        AText.clear();
        return true;
    }
    if (!VarIsStr(AValue))
        return false;
    AText = AValue.AsString();
    return true;
}

// A missing list and a negative count both read as no items, so callers can loop and size by the
// result without a test of their own.
int itemCount(const IvlCaptionList* AItems) { return AItems != nullptr ? std::max(0, AItems->GetCount()) : 0; }

// ---- building --------------------------------------------------------------------------

String captionsToText(const TvlCheckStates& AStates, const IvlCaptionList* AItems)
{
    // Writes each caption as its length, a colon and the text, the grayed ones first and the
    // checked ones after a semicolon. "One" unchecked, "Two" checked and "Three" grayed give
    // "5:Three;3:Two". The length is what lets a caption hold digits, colons or semicolons and
    // still be read back by readCaptions.
    String grayed, checked;
    // The states and the items may differ in number; only the positions that both have are
    // written.
    const int count = std::min(int(AStates.size()), itemCount(AItems));
    for (int i = 0; i < count; ++i) {
        if (AStates[size_t(i)] == cbsUnchecked)
            continue;
        const String caption = AItems->GetCaption(i);
        String& list = AStates[size_t(i)] == cbsGrayed ? grayed : checked;
        list += String::number(caption.size()) + QLatin1Char(':') + caption;
    }
    // The semicolon is written only before a checked list. With nothing grayed the text starts
    // with it, as in ";3:Two", which tells the reader that the first entry is already a checked
    // one.
    return checked.isEmpty() ? grayed : grayed + QLatin1Char(';') + checked;
}

// Zero-based positions in the same two-part layout as the captions: checked, grayed, checked gives
// "1;0,2".
String indicesToText(const TvlCheckStates& AStates)
{
    String grayed, checked;
    for (size_t i = 0; i < AStates.size(); ++i) {
        if (AStates[i] == cbsUnchecked)
            continue;
        String& list = AStates[i] == cbsGrayed ? grayed : checked;
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += String::number(i);
    }
    return checked.isEmpty() ? grayed : grayed + QLatin1Char(';') + checked;
}

// One bit for each checked item, item 0 in the lowest: checked, unchecked, checked gives 5. A
// grayed item leaves its bit clear and so reads back as unchecked, and items from the 65th on are
// not written.
Variant statesToInteger(const TvlCheckStates& AStates)
{
    // Bit 63 is an item like the others: the mask is built unsigned.
    uint64_t bits = 0;
    // The limit of 64 also keeps the shift below the width of the mask, where it would be
    // undefined.
    for (size_t i = 0; i < std::min<size_t>(AStates.size(), 64); ++i)
        if (AStates[i] == cbsChecked)
            bits |= uint64_t{1} << i;
    // With item 63 checked the number comes out negative; readInteger turns it back to unsigned
    // before it tests the bits.
    return Variant(static_cast<long long>(static_cast<int64_t>(bits)));
}

// One digit for each item, the ordinal of its state, with no separators. Unlike the integer format
// this keeps grayed apart from unchecked, and it has no limit of 64 items.
String statesToText(const TvlCheckStates& AStates)
{
    String result;
    for (const TvlCheckBoxState state : AStates)
        result += QChar(u'0' + int(state));
    return result;
}

// ---- reading -------------------------------------------------------------------------

bool readCaptions(const Variant& AValue, const IvlCaptionList* AItems, TvlCheckStates& AStates)
{
    // Parses the whole text into entries first and only then matches them to the items. AStates
    // must already have one element for each item, as CalculateCheckStates arranges.
    String text;
    if (!valueText(AValue, text))
        return false;
    struct TEntry {
        String Caption;
        bool Checked;
    };
    std::vector<TEntry> entries;
    TTextReader reader{text};
    bool checkedList = false;
    while (!reader.AtEnd()) {
        // The semicolon counts once. A second one is not skipped, so ReadNumber meets it and the
        // whole text fails; so does a semicolon with nothing after it.
        if (!checkedList && reader.Skip(QLatin1Char(';')))
            checkedList = true;
        int length = 0;
        if (!reader.ReadNumber(length) || !reader.Skip(QLatin1Char(':')))
            return false;
        // Tested before the copy, because mid() would quietly return a shorter text. "9:Two" fails
        // here: 9 is more than the 3 characters left.
        if (length > text.size() - reader.Pos)
            return false;
        entries.push_back(TEntry{text.mid(reader.Pos, length), checkedList});
        reader.Pos += length;
    }
    // An entry goes to the first item of the same caption, the case ignored, and is then used up,
    // so two items with equal captions need two entries. Items without an entry stay unchecked.
    for (int i = 0; i < itemCount(AItems); ++i) {
        const String caption = AItems->GetCaption(i);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const TEntry& e) {
            return QString::compare(e.Caption, caption, Qt::CaseInsensitive) == 0;
        });
        if (entry == entries.end())
            continue;
        AStates[size_t(i)] = entry->Checked ? cbsChecked : cbsGrayed;
        // Erased only after its Checked flag was read, as erasing ends the iterator.
        entries.erase(entry);
    }
    // An entry left over names a caption that is not in the list, and that makes the whole value
    // unreadable.
    return entries.empty();
}

// Reads "1;0,2" as item 1 grayed and items 0 and 2 checked. Null and the empty text are valid and
// leave each item as it was passed in, which is unchecked.
bool readIndices(const Variant& AValue, TvlCheckStates& AStates)
{
    String text;
    if (!valueText(AValue, text))
        return false;
    TTextReader reader{text};
    bool checkedList = false;
    while (!reader.AtEnd()) {
        if (!checkedList && reader.Skip(QLatin1Char(';')))
            checkedList = true;
        int index = 0;
        // An index past the last item fails the value. ReadNumber takes no sign, so the index
        // cannot be negative.
        if (!reader.ReadNumber(index) || index >= int(AStates.size()))
            return false;
        // A later mention wins: an index in both lists ends as checked, since the checked list
        // comes second.
        AStates[size_t(index)] = checkedList ? cbsChecked : cbsGrayed;
        // The result is not tested because the comma is optional here: the last index of a list is
        // followed by a semicolon or the end.
        reader.Skip(QLatin1Char(','));
    }
    return true;
}

// Takes Null as 0, a text that holds a whole number, or a numeric or date value. With three items
// 5 checks the first and the third; bits beyond the last item are ignored.
bool readInteger(const Variant& AValue, TvlCheckStates& AStates)
{
    int64_t value = 0;
    if (VarIsNull(AValue))
        value = 0;
    else if (VarIsStr(AValue)) {
        if (!TryStrToInt64(AValue.AsString(), value))
            return false;
    } else if (VarIsNumeric(AValue) || VarIsDate(AValue)) {
        // A conversion to an integer that throws is turned into an unreadable value here, so the
        // exception does not reach the caller.
        try {
            value = AValue.AsInt64();
        } catch (const std::exception&) {
            return false;
        }
    } else
        return false;
    // Unsigned, so that the sign bit is an ordinary bit for item 63: -1 checks each of the first
    // 64 items.
    const uint64_t bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < std::min<size_t>(AStates.size(), 64); ++i)
        AStates[i] = (bits >> i) & 1u ? cbsChecked : cbsUnchecked;
    return true;
}

// Reads one digit for each item. A shorter text leaves the remaining items unchecked, and
// characters beyond the last item are not looked at.
bool readStatesText(const Variant& AValue, TvlCheckStates& AStates)
{
    String text;
    if (!valueText(AValue, text))
        return false;
    const qsizetype count = std::min<qsizetype>(text.size(), qsizetype(AStates.size()));
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = text.at(i).unicode();
        // The states before a wrong character are already written by now; CalculateCheckStates
        // clears them when it sees the failure.
        if (c < u'0' || c > u'2')
            return false;
        AStates[size_t(i)] = TvlCheckBoxState(c - u'0');
    }
    return true;
}

}  // namespace

// Builds the edit value in the chosen format. AItems is used by the caption format alone; the
// others go by position and write a state even where there is no item for it.
Variant CheckStatesToEditValue(const TvlCheckStates& ACheckStates, const IvlCaptionList* AItems,
                               TvlCheckStatesValueFormat AValueFormat)
{
    switch (AValueFormat) {
    case cvfCaptions:
        return captionsToText(ACheckStates, AItems);
    case cvfIndices:
        return indicesToText(ACheckStates);
    case cvfInteger:
        return statesToInteger(ACheckStates);
    case cvfStatesString:
        return statesToText(ACheckStates);
    // The custom format has no conversion of its own here and gives Null.
    case cvfCustom:
        break;
    }
    return Null();
}

// The reverse of CheckStatesToEditValue. False means that the value could not be read, and the
// states are then all unchecked, one for each item.
bool CalculateCheckStates(const Variant& AValue, const IvlCaptionList* AItems, TvlCheckStatesValueFormat AValueFormat,
                          TvlCheckStates& ACheckStates)
{
    // The size is set before any reader runs, because the readers index into the states and never
    // resize them. It also drops whatever the caller passed in.
    ACheckStates.assign(size_t(itemCount(AItems)), cbsUnchecked);
    bool result = false;
    switch (AValueFormat) {
    case cvfCaptions:
        result = readCaptions(AValue, AItems, ACheckStates);
        break;
    case cvfIndices:
        result = readIndices(AValue, ACheckStates);
        break;
    case cvfInteger:
        result = readInteger(AValue, ACheckStates);
        break;
    case cvfStatesString:
        result = readStatesText(AValue, ACheckStates);
        break;
    case cvfCustom:
        break;
    }
    // A reader may fail halfway, with some states already set; this clears them so that a caller
    // never gets a partly read value.
    if (!result)
        std::fill(ACheckStates.begin(), ACheckStates.end(), cbsUnchecked);
    return result;
}

// ---- caption items -----------------------------------------------------------------

const TClassInfo* TvlCaptionItem::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCaptionItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlCaptionItem>("TvlCaptionItem", &TCollectionItem::StaticClassInfo())
            .Str("Caption", &TvlCaptionItem::Caption, &TvlCaptionItem::SetCaption)
            .Int("Tag", &TvlCaptionItem::Tag, &TvlCaptionItem::SetTag, 0)
            .Build();
    return info;
}

// Copies through the setters, so that a new caption still sorts the collection or reports the
// change. Any other kind of source is left to the base class.
void TvlCaptionItem::Assign(const TPersistent* Source)
{
    if (const auto* item = dynamic_cast<const TvlCaptionItem*>(Source)) {
        SetCaption(item->Caption());
        SetTag(item->Tag());
    } else
        TCollectionItem::Assign(Source);
}

void TvlCaptionItem::SetCaption(const String& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    // An item outside such a collection, or without a collection at all, gives null here and only
    // reports its change. In a sorted collection the new caption may belong elsewhere, so the
    // whole collection is sorted instead.
    auto* items = dynamic_cast<TvlOwnedInterfacedCollection*>(Collection());
    if (items != nullptr && items->Sorted())
        items->Sort();
    else
        Changed(false);
}

// Both items must be caption items, as the casts are not checked. The result is brought down to
// -1, 0 or 1, and captions that differ only in case count as equal.
int TvlCaptionItems::CompareItems(TCollectionItem* AItem1, TCollectionItem* AItem2)
{
    // The user's locale with the case folded away.
    const String a = static_cast<TvlCaptionItem*>(AItem1)->Caption().toCaseFolded();
    const String b = static_cast<TvlCaptionItem*>(AItem2)->Caption().toCaseFolded();
    const int result = QString::localeAwareCompare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// ---- properties ----------------------------------------------------------------------

TvlCustomCheckBoxProperties::TvlCustomCheckBoxProperties(TPersistent* AOwner)
    : TvlCustomEditProperties(AOwner), FDisplayChecked(GetResourceString(vlEditConsts::vlSEditCheckBoxChecked)),
      FDisplayGrayed(GetResourceString(vlEditConsts::vlSEditCheckBoxGrayed)),
      FDisplayUnchecked(GetResourceString(vlEditConsts::vlSEditCheckBoxUnchecked)), FValueChecked(true), FValueGrayed(Null()),
      FValueUnchecked(false)
{
}

TvlCustomCheckBoxProperties::~TvlCustomCheckBoxProperties() = default;

// Lets the state value setters tell a form being read from a change made by code. Without an owner
// component nothing counts as loading.
bool TvlCustomCheckBoxProperties::IsOwnerLoading() const
{
    const TComponent* owner = GetOwnerComponent(this);
    return owner != nullptr && owner->ComponentState().Contains(csLoading);
}

void TvlCustomCheckBoxProperties::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TvlCustomCheckBoxProperties*>(Source);
    if (source == nullptr) {
        TvlCustomEditProperties::Assign(Source);
        return;
    }
    // Holds the many setters below together as one update. The catch block ends it as well, since
    // an exception would otherwise leave the properties locked in the update.
    BeginUpdate();
    try {
        TvlCustomEditProperties::Assign(Source);
        SetAllowGrayed(source->AllowGrayed());
        SetDisplayChecked(source->DisplayChecked());
        SetDisplayGrayed(source->DisplayGrayed());
        SetDisplayUnchecked(source->DisplayUnchecked());
        SetFullFocusRect(source->FullFocusRect());
        // GlyphIfAny does not make a bitmap in the source just to copy it; a source without a
        // glyph gives null, which clears the glyph here.
        SetGlyph(source->GlyphIfAny());
        SetGlyphCount(source->GlyphCount());
        SetMultiLine(source->MultiLine());
        SetNullStyle(source->NullStyle());
        SetUseAlignmentWhenInplace(source->UseAlignmentWhenInplace());
        // Set as a group: one at a time, a value that another state still holds would be refused,
        // so a source with the checked and unchecked values swapped could not be copied.
        SetStateValues(source->ValueChecked(), source->ValueGrayed(), source->ValueUnchecked());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TvlCustomCheckBoxProperties::SetAllowGrayed(bool Value) { setValue(FAllowGrayed, Value); }

void TvlCustomCheckBoxProperties::SetCaption(const String& Value)
{
    // Set apart from the comparison in setValue, so that a caption counts as assigned even when it
    // equals the present one, an empty one included.
    FCaptionAssigned = true;
    setValue(FCaption, Value);
}

void TvlCustomCheckBoxProperties::SetDisplayChecked(const String& Value) { setValue(FDisplayChecked, Value); }
void TvlCustomCheckBoxProperties::SetDisplayGrayed(const String& Value) { setValue(FDisplayGrayed, Value); }
void TvlCustomCheckBoxProperties::SetDisplayUnchecked(const String& Value) { setValue(FDisplayUnchecked, Value); }

// The default is the resource text, so only a text that differs from it is worth storing. The same
// holds for the two tests below.
bool TvlCustomCheckBoxProperties::IsDisplayCheckedStored() const
{
    return FDisplayChecked != GetResourceString(vlEditConsts::vlSEditCheckBoxChecked);
}

bool TvlCustomCheckBoxProperties::IsDisplayGrayedStored() const
{
    return FDisplayGrayed != GetResourceString(vlEditConsts::vlSEditCheckBoxGrayed);
}

bool TvlCustomCheckBoxProperties::IsDisplayUncheckedStored() const
{
    return FDisplayUnchecked != GetResourceString(vlEditConsts::vlSEditCheckBoxUnchecked);
}

void TvlCustomCheckBoxProperties::SetFullFocusRect(bool Value) { setValue(FFullFocusRect, Value); }

// Makes the bitmap on first use, so merely asking for it leaves an empty one behind; GlyphIfAny is
// the way to look without that. The handler is connected so that later changes to the pixels reach
// the properties.
TBitmap* TvlCustomCheckBoxProperties::InternalGetGlyph()
{
    if (FGlyph == nullptr) {
        FGlyph = std::make_unique<TBitmap>();
        FGlyph->OnChange = TNotifyEvent(this, &TvlCustomCheckBoxProperties::glyphChanged);
    }
    return FGlyph.get();
}

void TvlCustomCheckBoxProperties::SetGlyph(const TBitmap* Value)
{
    // Null removes the glyph, and reports a change only if there was one.
    if (Value == nullptr) {
        if (FGlyph != nullptr) {
            FGlyph.reset();
            Changed();
        }
        return;
    }
    // The picture is copied into the bitmap owned here, and Value stays with the caller. There is
    // no Changed() in this branch: the report is left to the handler on the bitmap's OnChange.
    InternalGetGlyph()->Assign(Value);
}

void TvlCustomCheckBoxProperties::SetGlyphCount(int Value)
{
    if (Value == FGlyphCount)
        return;
    FGlyphCount = Value;
    // The count only matters to a glyph.
    if (FGlyph != nullptr)
        Changed();
}

void TvlCustomCheckBoxProperties::SetMultiLine(bool Value) { setValue(FMultiLine, Value); }
void TvlCustomCheckBoxProperties::SetNullStyle(TvlCheckBoxNullValueShowingStyle Value) { setValue(FNullStyle, Value); }
void TvlCustomCheckBoxProperties::SetUseAlignmentWhenInplace(bool Value) { setValue(FUseAlignmentWhenInplace, Value); }

// True when the value matches none of the three states. The setters below use it to keep the
// states distinct, and IsEditValueValid uses it to refuse foreign values.
bool TvlCustomCheckBoxProperties::IsUnusedStateValue(const Variant& AValue) const
{
    return !InternalVarEqualsExact(AValue, FValueChecked) && !InternalVarEqualsExact(AValue, FValueGrayed) &&
           !InternalVarEqualsExact(AValue, FValueUnchecked);
}

// Ignores, without an error, a value that any state already holds, and Null, which only the grayed
// state may have. With the defaults, setting False here changes nothing. While the owner loads,
// everything is taken, because the values arrive one by one and may clash until the last is read.
void TvlCustomCheckBoxProperties::SetValueChecked(const Variant& Value)
{
    if (IsOwnerLoading() || (IsUnusedStateValue(Value) && !VarIsNull(Value))) {
        FValueChecked = Value;
        Changed();
    }
}

void TvlCustomCheckBoxProperties::SetValueGrayed(const Variant& Value)
{
    // Null is allowed here, unlike in the other two setters, as long as no state holds it yet.
    if (IsOwnerLoading() || IsUnusedStateValue(Value)) {
        FValueGrayed = Value;
        Changed();
    }
}

void TvlCustomCheckBoxProperties::SetValueUnchecked(const Variant& Value)
{
    if (IsOwnerLoading() || (IsUnusedStateValue(Value) && !VarIsNull(Value))) {
        FValueUnchecked = Value;
        Changed();
    }
}

// Replaces the three values at once or not at all. They are compared with each other and not with
// the old ones, so True, Null, False can become False, Null, True, which the single setters would
// refuse. A clash, or Null for checked or unchecked, leaves everything as it was.
void TvlCustomCheckBoxProperties::SetStateValues(const Variant& AValueChecked, const Variant& AValueGrayed,
                                                 const Variant& AValueUnchecked)
{
    if (InternalVarEqualsExact(AValueChecked, AValueGrayed) || InternalVarEqualsExact(AValueChecked, AValueUnchecked) ||
        InternalVarEqualsExact(AValueGrayed, AValueUnchecked) || VarIsNull(AValueChecked) ||
        VarIsNull(AValueUnchecked))
        return;
    FValueChecked = AValueChecked;
    FValueGrayed = AValueGrayed;
    FValueUnchecked = AValueUnchecked;
    // One report, made after all three are in place, so that no listener sees a mixture of old and
    // new values.
    Changed();
}

// Takes the state from PrepareDisplayValue, which stores its ordinal, so the state and the display
// value cannot disagree.
TvlCheckBoxState TvlCustomCheckBoxProperties::EditValueToState(const Variant& AEditValue) const
{
    Variant display;
    PrepareDisplayValue(AEditValue, display, false);
    return TvlCheckBoxState(display.AsInteger());
}

void TvlCustomCheckBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& DisplayValue, bool) const
{
    // A comparison that cannot convert (a text against a number) is simply
    // not equal: the value then shows grayed.
    const auto equals = [&](const Variant& AStateValue) {
        try {
            return VarEqualsExact(AEditValue, AStateValue);
        } catch (const std::exception&) {
            return false;
        }
    };
    // The grayed value is never compared: whatever is neither checked nor unchecked shows grayed.
    // With the defaults that goes for Null and for a text such as "abc" alike.
    if (equals(FValueChecked))
        DisplayValue = int(cbsChecked);
    else if (equals(FValueUnchecked))
        DisplayValue = int(cbsUnchecked);
    else
        DisplayValue = int(cbsGrayed);
}

// Values that look the same are equal here even if they differ: with the defaults Null and "abc"
// are both grayed.
bool TvlCustomCheckBoxProperties::CompareDisplayValues(const Variant& AEditValue1, const Variant& AEditValue2) const
{
    return EditValueToState(AEditValue1) == EditValueToState(AEditValue2);
}

String TvlCustomCheckBoxProperties::GetDisplayText(const Variant& AEditValue, bool, bool) const
{
    switch (EditValueToState(AEditValue)) {
    case cbsUnchecked:
        return FDisplayUnchecked;
    case cbsChecked:
        return FDisplayChecked;
    // Leaves the switch for the return below it, which also serves a state outside the three
    // cases.
    case cbsGrayed:
        break;
    }
    return FDisplayGrayed;
}

uint32_t TvlCustomCheckBoxProperties::GetSpecialFeatures() const
{
    return TvlCustomEditProperties::GetSpecialFeatures() | vlefCheckBox;
}

bool TvlCustomCheckBoxProperties::IsEditValueValid(Variant& EditValue, bool AEditFocused) const
{
    // The base class goes first, as it may change EditValue, and the test of the states then sees
    // the changed value. A value can thus show grayed and still be invalid: with the defaults
    // "abc" is such a one.
    return TvlCustomEditProperties::IsEditValueValid(EditValue, AEditFocused) && !IsUnusedStateValue(EditValue);
}

// Makes an object of this very class; TvlCheckBoxProperties overrides it to do the same for its
// own.
std::unique_ptr<TvlCustomEditProperties> TvlCustomCheckBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomCheckBoxProperties>(AOwner);
}

const TClassInfo* TvlCustomCheckBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomCheckBoxProperties::StaticClassInfo()
{
    // Adds no properties of its own. They are published by TvlCheckBoxProperties below, so another
    // descendant can choose what it publishes.
    static const TClassInfo info = TClassInfoBuilder<TvlCustomCheckBoxProperties>(
                                       "TvlCustomCheckBoxProperties", &TvlCustomEditProperties::StaticClassInfo())
                                       .Build();
    return info;
}

const TClassInfo* TvlCheckBoxProperties::ClassInfo() const { return &StaticClassInfo(); }

namespace {
// Only names are given, so the position of a name stands for its value; the order here and in
// stateNames must follow that of the enums.
constexpr const char* nullStyleNames[] = {"nssUnchecked", "nssInactive", "nssGrayedChecked"};
constexpr TEnumInfo nullStyleInfo{"TvlCheckBoxNullValueShowingStyle", nullStyleNames};
constexpr const char* stateNames[] = {"cbsUnchecked", "cbsChecked", "cbsGrayed"};
constexpr TEnumInfo stateInfo{"TvlCheckBoxState", stateNames};
}  // namespace

const TClassInfo& TvlCheckBox::StaticClassInfo()
{
    using C = TvlCheckBox;
    // Each Stored call applies to the property just before it. Checked is another view of State,
    // so only State is written.
    static const TClassInfo info = TClassInfoBuilder<C>("TvlCheckBox", &TvlCustomEdit::StaticClassInfo())
                                       .Object("Properties", &C::Properties, &C::SetProperties)
                                       .Enum("State", stateInfo, &C::State, &C::SetState, cbsUnchecked)
                                       .Bool("Checked", &C::Checked, &C::SetChecked)
                                       .Stored(false)
                                       .Build();
    return info;
}

const TClassInfo& TvlCheckBoxProperties::StaticClassInfo()
{
    using C = TvlCheckBoxProperties;
    // The three state values are read one at a time, which works because their setters accept
    // anything while the owner is loading.
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlCheckBoxProperties", &TvlCustomCheckBoxProperties::StaticClassInfo())
            .Object("Alignment", &C::Alignment, &C::SetAlignment)
            .Stored([](const C& p) { return p.IsAlignmentStored(); })
            .Bool("AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed)
            .Object("AssignedValues", &C::AssignedValues, &C::SetAssignedValues)
            // Old descriptions still carry the caption here: it is read and
            // handed on, never written.
            .Str("Caption", &C::Caption, &C::SetCaption)
            .Stored(false)
            .Str("DisplayChecked", &C::DisplayChecked, &C::SetDisplayChecked)
            .Stored(&C::IsDisplayCheckedStored)
            .Str("DisplayGrayed", &C::DisplayGrayed, &C::SetDisplayGrayed)
            .Stored(&C::IsDisplayGrayedStored)
            .Str("DisplayUnchecked", &C::DisplayUnchecked, &C::SetDisplayUnchecked)
            .Stored(&C::IsDisplayUncheckedStored)
            .Int("ClearKey", &C::ClearKey, &C::SetClearKey, TShortCut(0))
            .Bool("FullFocusRect", &C::FullFocusRect, &C::SetFullFocusRect)
            // Read through the getter that makes the bitmap, as a stored form
            // needs one to read its pixels into; written only when there is one.
            .Object("Glyph", [](const C& p) { return const_cast<C&>(p).Glyph(); }, &C::SetGlyph)
            .Stored([](const C& p) { return p.GlyphIfAny() != nullptr; })
            .Int("GlyphCount", &C::GlyphCount, &C::SetGlyphCount)
            .Bool("ImmediatePost", &C::ImmediatePost, &C::SetImmediatePost, false)
            .Bool("MultiLine", &C::MultiLine, &C::SetMultiLine)
            .Enum("NullStyle", nullStyleInfo, &C::NullStyle, &C::SetNullStyle)
            .Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly)
            .Stored([](const C& p) { return p.IsReadOnlyStored(); })
            .Bool("UseAlignmentWhenInplace", &C::UseAlignmentWhenInplace, &C::SetUseAlignmentWhenInplace)
            // Each is stored unless it is exactly its default (1 is not True).
            .Var("ValueChecked", &C::ValueChecked, &C::SetValueChecked, true)
            .Var("ValueGrayed", &C::ValueGrayed, &C::SetValueGrayed, Null())
            .Var("ValueUnchecked", &C::ValueUnchecked, &C::SetValueUnchecked, false)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlCheckBoxProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCheckBoxProperties>(AOwner);
}

// For callers that hold only the properties and a value; AProperties must not be null.
TvlCheckBoxState EditValueToCheckState(const TvlCustomCheckBoxProperties* AProperties, const Variant& AEditValue)
{
    return AProperties->EditValueToState(AEditValue);
}

// ---- filter helper ---------------------------------------------------------------------

const TClassInfo& TvlFilterCheckBoxHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterCheckBoxHelper"),
                                 &TvlFilterComboBoxHelper::StaticClassInfo(), {}};
    return info;
}

// One shared object for the whole program, made on the first call. The unit below registers and
// unregisters it by this pointer, so it has to be the same one each time.
const TvlFilterCheckBoxHelper* TvlFilterCheckBoxHelper::Instance()
{
    static const TvlFilterCheckBoxHelper instance;
    return &instance;
}

// Item 0 is the checked value and item 1 the unchecked one. Any other index, such as -1 for no
// selection, gives Null and an empty text. The order must agree with InitializeProperties and
// ShowFilterValue.
void TvlFilterCheckBoxHelper::GetFilterValue(const TvlCustomCheckBoxProperties* AProperties, int AItemIndex,
                                             Variant& AValue, String& ADisplayText)
{
    if (AItemIndex == 0 || AItemIndex == 1) {
        AValue = AItemIndex == 0 ? AProperties->ValueChecked() : AProperties->ValueUnchecked();
        ADisplayText = AProperties->GetDisplayText(AValue);
    } else {
        AValue = Null();
        ADisplayText.clear();
    }
}

void TvlFilterCheckBoxHelper::InitializeProperties(TvlCustomEditProperties* AProperties,
                                                   const TvlCustomEditProperties* ASource, bool) const
{
    // Not the combo box's set-up: the list is the check box's two values.
    const auto* source = dynamic_cast<const TvlCustomCheckBoxProperties*>(ASource);
    // A source that is null or not a check box's leaves AProperties untouched.
    if (source == nullptr)
        return;
    // The checked text goes first, as the index alone later tells the two values apart.
    InitializeFixedList(AProperties, {source->GetDisplayText(source->ValueChecked()),
                                      source->GetDisplayText(source->ValueUnchecked())});
}

void TvlFilterCheckBoxHelper::ReadFilterValue(TvlCustomEdit* AEdit, const TvlCustomEditProperties* AProperties,
                                              String& ADisplayText, Variant& AValue) const
{
    // The selected index is turned into a value and its text. Properties of another kind are read
    // the combo box's way.
    if (const auto* properties = dynamic_cast<const TvlCustomCheckBoxProperties*>(AProperties))
        GetFilterValue(properties, FilterItemIndex(AEdit), AValue, ADisplayText);
    else
        TvlFilterComboBoxHelper::ReadFilterValue(AEdit, AProperties, ADisplayText, AValue);
}

void TvlFilterCheckBoxHelper::WriteFilterValue(TvlCustomEdit* AEdit, const TvlCustomEditProperties* AProperties,
                                               const Variant& AValue) const
{
    // The way back from ReadFilterValue: the value becomes a state, and the state an item index.
    if (const auto* properties = dynamic_cast<const TvlCustomCheckBoxProperties*>(AProperties))
        SetFilterItemIndex(AEdit, ShowFilterValue(properties, AValue));
}

// The reverse of GetFilterValue. A value that shows grayed, Null among them by default, has no
// item in the list, so it gives -1.
int TvlFilterCheckBoxHelper::ShowFilterValue(const TvlCustomCheckBoxProperties* AProperties, const Variant& AValue)
{
    switch (AProperties->EditValueToState(AValue)) {
    case cbsChecked:
        return 0;
    case cbsUnchecked:
        return 1;
    case cbsGrayed:
        break;
    }
    return -1;
}

TvlFilterControlOperators TvlFilterCheckBoxHelper::SupportedOperators(const TvlCustomEditProperties* AProperties,
                                                                      TvlValueTypeClass AValueTypeClass, bool) const
{
    // The comparisons of a fixed list, without "in" and "not in".
    return TvlFilterImageComboBoxHelper::Instance()->SupportedOperators(AProperties, AValueTypeClass, false);
}

// ---- unit ------------------------------------------------------------------------------

void AddvlCheckBoxUnit(TStartupList& AList)
{
    // The first function runs at the unit's start and the second at its end; what the first
    // registers or makes, the second must undo.
    AList.Add(
        QStringLiteral("vlCheckBox"),
        [] {
            // The last argument is the factory that makes the properties for a given owner.
            RegisterEditProperties(&TvlCheckBoxProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryCheckBoxItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlCheckBoxProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlCheckBoxProperties::StaticClassInfo(),
                                                 TvlFilterCheckBoxHelper::Instance());
            InitCheckMarkBitmap();
        },
        [] {
            // Takes the same class and helper as the registration, and goes before the class
            // itself is unregistered.
            GetFilterEditsController()->Unregister(&TvlCheckBoxProperties::StaticClassInfo(),
                                                   TvlFilterCheckBoxHelper::Instance());
            UnregisterEditProperties(&TvlCheckBoxProperties::StaticClassInfo());
            FreeCheckMarkBitmap();
        });
}
