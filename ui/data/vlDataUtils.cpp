/*
 * Helper routines for the data layer: building variant arrays, a currency display format, date and
 * text comparison helpers, typed reads and writes on a TStream, settings kept as text, and base
 * behaviour for data bindings and collections. The stream routines come in matching read and write
 * pairs, so values must be read back in the order and with the types they were written. Variant
 * reads and writes that fail, and byte strings with an impossible length, raise this unit's own
 * read and write messages. The binding class keeps a read-only flag and a control, and passes
 * changes on through optional event handlers.
 */
#include "ui/data/vlDataUtils.h"
#include "platform/rtl/StreamBounds.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/rtl/SysUtils.h"
#include "ui/data/vlDataConsts.h"
#include "ui/foundation/vxCore.h"

using namespace vlDataConsts;

namespace {

// Being noreturn lets StreamReadVariant end its catch block without returning a value.
[[noreturn]] void readError()
{
    throw EReadError(LoadResString(vlSDataReadError));
}

[[noreturn]] void writeError()
{
    throw EWriteError(LoadResString(vlSDataWriteError));
}

// Called before a length taken from the stream is used, so a damaged length is refused before
// anything is read by it.
void checkCount(TStream* stream, int64_t count)
{
    if (!StreamHoldsCount(stream, count))
        readError();
}

}  // namespace

// ---- variant arrays ---------------------------------------------------

Variant VarBetweenArrayCreate(const Variant& ALow, const Variant& AHigh)
{
    // Element 0 is the lower limit and element 1 the upper; neither order nor type is checked
    // here.
    return VarArrayOf({ALow, AHigh});
}

Variant VarListArrayFromValue(const Variant& AValue)
{
    return VarArrayOf({AValue});
}

// Rebuilds the whole array for each appended value, so filling a long list this way costs
// quadratic time. Elements are taken from index 0.
void VarListArrayAppend(Variant& AArray, const Variant& AValue)
{
    TVariantArray items;
    const int high = VarArrayHighBound(AArray);
    // The high bound is one less than the count: with a bound of 2 there are three old elements
    // plus the new one, which is 2 + 2.
    items.reserve(size_t(high + 2));
    for (int i = 0; i <= high; ++i)
        items.push_back(VarArrayGet(AArray, i));
    items.push_back(AValue);
    AArray = VarArrayOf(items);
}

// ---- shared routines ------------------------------------------------------

String BuildCurrencyDisplayFormat()
{
    String number = String::fromLatin1(",0.") + String(FormatSettings.CurrencyDecimals, u'0');
    String symbol;
    for (const QChar c : FormatSettings.CurrencyString) {
        // Comma and point have a meaning of their own in a number format, so inside the symbol
        // they are quoted to appear literally. With two decimals, symbol "Fr." and CurrencyFormat
        // 2 the result is "Fr'.' ,0.00".
        if (c == u',' || c == u'.')
            symbol += u'\'' + String(c) + u'\'';
        else
            symbol += c;
    }
    if (symbol.isEmpty())
        return number;
    switch (FormatSettings.CurrencyFormat) {
    case 0:
        return symbol + number;
    case 1:
        return number + symbol;
    case 2:
        return symbol + u' ' + number;
    // CurrencyFormat 3 and any value outside 0 to 3 end here: number, space, symbol.
    default:
        return number + u' ' + symbol;
    }
}

TDateTime DatePart(TDateTime Value)
{
    return std::trunc(Value);
}

TDateTime TimePart(TDateTime Value)
{
    return Value - std::trunc(Value);
}

bool SameTextOrPrefix(const String& AText, const String& ASearchText, bool APartial)
{
    const String text = AText.toUpper();
    const String search = ASearchText.toUpper();
    // An empty search text matches only an empty text, even for a partial search; without this
    // test startsWith would accept every text.
    if (search.isEmpty())
        return text.isEmpty();
    if (!APartial)
        return text == search;
    return text.size() >= search.size() && text.startsWith(search);
}

// Uses the system's ANSI code page, so characters it lacks do not survive the trip through
// textFromAnsi.
AnsiString ansiFromText(const String& AText)
{
    return WideToMultiByteString(AText, CP_ACP);
}

String textFromAnsi(const AnsiString& ABytes)
{
    return MultiByteToWideString(ABytes, CP_ACP);
}

// ---- typed stream procedures ------------------------------------------------

uint8_t StreamReadByte(TStream* AStream) { return AStream->ReadByte(); }
bool StreamReadBoolean(TStream* AStream) { return AStream->ReadByte() != 0; }
int16_t StreamReadInt16(TStream* AStream) { return AStream->ReadSmallInt(); }
uint16_t StreamReadWord(TStream* AStream) { return AStream->ReadWord(); }
int32_t StreamReadInt32(TStream* AStream) { return AStream->ReadInteger(); }
int64_t StreamReadInt64(TStream* AStream) { return AStream->ReadInt64(); }
// Currency travels as its raw integer ticks, so no rounding occurs in either direction.
TCurrency StreamReadCurrency(TStream* AStream) { return TCurrency{AStream->ReadInt64()}; }
TDateTime StreamReadDateTime(TStream* AStream) { return AStream->ReadDouble(); }

double StreamReadFloat80(TStream* AStream)
{
    uint8_t bytes[10];
    AStream->ReadBuffer(bytes, sizeof bytes);
    return double(BytesToExtended(bytes));
}

AnsiString StreamReadAnsi(TStream* AStream)
{
    const int32_t length = AStream->ReadInteger();
    checkCount(AStream, length);
    return AStream->ReadBytes(length);
}

String StreamReadWide(TStream* AStream)
{
    return AStream->ReadWideString();
}

Variant StreamReadVariant(TStream* AStream)
{
    try {
        return ReadTaggedVariant(AStream);
    } catch (const EReadError&) {
        readError();  // this unit's own text
    }
}

// In these overloads the target is assigned only after the read has succeeded, so an exception
// leaves the caller's variable unchanged.
void StreamReadByte(TStream* AStream, uint8_t& AValue) { AValue = StreamReadByte(AStream); }
void StreamReadBoolean(TStream* AStream, bool& AValue) { AValue = StreamReadBoolean(AStream); }
void StreamReadInt16(TStream* AStream, int16_t& AValue) { AValue = StreamReadInt16(AStream); }
void StreamReadWord(TStream* AStream, uint16_t& AValue) { AValue = StreamReadWord(AStream); }
void StreamReadInt32(TStream* AStream, int32_t& AValue) { AValue = StreamReadInt32(AStream); }
void StreamReadInt64(TStream* AStream, int64_t& AValue) { AValue = StreamReadInt64(AStream); }
void StreamReadCurrency(TStream* AStream, TCurrency& AValue) { AValue = StreamReadCurrency(AStream); }
void StreamReadDateTime(TStream* AStream, TDateTime& AValue) { AValue = StreamReadDateTime(AStream); }
void StreamReadFloat80(TStream* AStream, double& AValue) { AValue = StreamReadFloat80(AStream); }
void StreamReadAnsi(TStream* AStream, AnsiString& AValue) { AValue = StreamReadAnsi(AStream); }
void StreamReadWide(TStream* AStream, String& AValue) { AValue = StreamReadWide(AStream); }
void StreamReadVariant(TStream* AStream, Variant& AValue) { AValue = StreamReadVariant(AStream); }

void StreamWriteByte(TStream* AStream, uint8_t AValue) { AStream->WriteByte(AValue); }
void StreamWriteBoolean(TStream* AStream, bool AValue) { AStream->WriteByte(AValue ? 1 : 0); }
void StreamWriteInt16(TStream* AStream, int16_t AValue) { AStream->WriteSmallInt(AValue); }
void StreamWriteWord(TStream* AStream, uint16_t AValue) { AStream->WriteWord(AValue); }
void StreamWriteInt32(TStream* AStream, int32_t AValue) { AStream->WriteInteger(AValue); }
void StreamWriteInt64(TStream* AStream, int64_t AValue) { AStream->WriteInt64(AValue); }
void StreamWriteCurrency(TStream* AStream, TCurrency AValue) { AStream->WriteInt64(AValue.Ticks); }
void StreamWriteDateTime(TStream* AStream, TDateTime AValue) { AStream->WriteDouble(AValue); }

void StreamWriteFloat80(TStream* AStream, double AValue)
{
    uint8_t bytes[10];
    ExtendedToBytes(AValue, bytes);
    AStream->WriteBuffer(bytes, sizeof bytes);
}

void StreamWriteAnsi(TStream* AStream, const AnsiString& AValue) { AStream->WriteAnsiString(AValue); }
void StreamWriteWide(TStream* AStream, const String& AValue) { AStream->WriteWideString(AValue); }

void StreamWriteVariant(TStream* AStream, const Variant& AValue)
{
    try {
        WriteTaggedVariant(AStream, AValue, ansiFromText);
    } catch (const EWriteError&) {
        writeError();
    }
}

// ---- TvlFiler, week start, "Hex:" texts ----------------------------------------

TvlFiler::TvlFiler(TStream* AStream) : FStream(AStream), FIsUnicode(ReadStreamFormatSignature(AStream)) {}
// The constructor has already looked for the format signature, so these calls continue from where
// that left the stream. Texts are 8-bit here whatever FIsUnicode says.
AnsiString TvlFiler::ReadAnsiText() { return StreamReadAnsi(FStream); }
int32_t TvlFiler::ReadInt32() { return StreamReadInt32(FStream); }
void TvlFiler::WriteAnsiText(const AnsiString& AText) { StreamWriteAnsi(FStream, AText); }
void TvlFiler::WriteInt32(int32_t AValue) { StreamWriteInt32(FStream, AValue); }

TDateTime GetStartDateOfWeek(TDateTime ADate)
{
    const int first = GetFirstDayOfWeek();
    const int day = DayOfWeek(ADate) - 1;  // 0 = Sunday
    const TDateTime date = DatePart(ADate);
    // The result is never later than ADate and has no time of day. With Monday first (1), a
    // Wednesday (3) goes back 2 days, while a Sunday (0) takes the second branch: -7 + 1, six days
    // back.
    return day >= first ? date - (day - first) : date - 7 + (first - day);
}

String PropertyStreamToString(TMemoryStream* AStream)
{
    if (AStream == nullptr || AStream->Size() == 0)
        return {};
    // Rewinds so that the whole content is taken wherever the caller left the position; afterwards
    // the stream stands at its end.
    AStream->SetPosition(0);
    const AnsiString bytes = AStream->ReadBytes(AStream->Size());
    return String::fromLatin1("Hex:") + String::fromLatin1(AnsiStringToHex(bytes));
}

void PropertyStringToStream(const String& AText, TMemoryStream* AStream)
{
    const AnsiString text = ansiFromText(AText);
    // Six characters is the shortest useful text: the four-character prefix and one pair of
    // digits. Shorter texts leave the stream untouched.
    if (AStream == nullptr || text.size() < 6)
        return;
    // Whatever the first four characters are, the rest is pairs of digits;
    // a pair that is not hexadecimal refuses the whole text, so a damaged
    // setting never turns into half a stream.
    AnsiString digits = text.mid(4);
    // A last digit without a partner is dropped, so "Hex:012" yields the single byte 01.
    digits.truncate(digits.size() - digits.size() % 2);
    for (char c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return;
    // Writes at the stream's current position; it neither clears the stream first nor rewinds it
    // afterwards.
    AStream->WriteBytes(HexToAnsiString(digits));
}

// ---- TvlCustomDataBinding ---------------------------------------------------

TvlCustomDataBinding::TvlCustomDataBinding(TComponent* AOwner, TComponent* ADataComponent)
    : FDataComponent(ADataComponent), FOwner(AOwner)
{
}

void TvlCustomDataBinding::NotifyValueChanged()
{
    if (OnValueChanged)
        OnValueChanged();
}

void TvlCustomDataBinding::NotifySourceChanged()
{
    if (OnSourceChanged)
        OnSourceChanged();
}

bool TvlCustomDataBinding::IsModified() const { return false; }
bool TvlCustomDataBinding::IsReadOnly() const { return FReadOnly; }

void TvlCustomDataBinding::ChangeReadOnly(bool AValue)
{
    if (FReadOnly == AValue)
        return;
    // The flag is set before the notification, so a handler that asks IsReadOnly sees the new
    // state. Setting the same value again notifies nobody.
    FReadOnly = AValue;
    NotifySourceChanged();
}

void TvlCustomDataBinding::RequestUpdate()
{
    if (OnUpdateRequest)
        OnUpdateRequest();
}

void TvlCustomDataBinding::VisualControlSet() {}
// This and IsControlReadOnly ask IsReadOnly, and CanModifyByKey asks CanModify, so all of them
// follow one answer.
bool TvlCustomDataBinding::CanModify() const { return !IsReadOnly(); }
bool TvlCustomDataBinding::ExecuteAction(TBasicAction*) { return false; }
Variant TvlCustomDataBinding::StoredValue(TvlEditValueSource, bool) { return Null(); }
bool TvlCustomDataBinding::IsControlReadOnly() const { return IsReadOnly(); }
bool TvlCustomDataBinding::HasDataValue() const { return true; }
bool TvlCustomDataBinding::IsEditingData() const { return false; }
void TvlCustomDataBinding::RefreshControl() {}
bool TvlCustomDataBinding::CanModifyByKey() const { return CanModify(); }
void TvlCustomDataBinding::NotifyValueEdited() {}
bool TvlCustomDataBinding::UpdateAction(TBasicAction*) { return false; }
void TvlCustomDataBinding::CommitOnExit() {}

void TvlCustomDataBinding::SetVisualControl(TControl* Value)
{
    if (FVisualControl == Value)
        return;
    // Stored before VisualControlSet runs, so that hook already finds the new control, or nullptr
    // when it was removed.
    FVisualControl = Value;
    VisualControlSet();
}

TPersistent* TvlCustomDataBinding::GetOwner() const
{
    return FOwner;
}

// ---- TvlCollection ----------------------------------------------------------

void TvlCollection::Assign(const TPersistent* Source)
{
    // Existing items are reused rather than cleared and recreated, so pointers to those that
    // remain stay valid. Assigning 3 items to a collection of 5 overwrites items 0 to 2, then
    // deletes 4 and 3.
    const auto* source = dynamic_cast<const TCollection*>(Source);
    if (source == nullptr) {
        TCollection::Assign(Source);
        return;
    }
    // With both sides empty there is nothing to do, and no update cycle is started.
    if (source->Count() == 0 && Count() == 0)
        return;
    BeginUpdate();
    try {
        for (int i = 0; i < source->Count(); ++i) {
            TCollectionItem* item = i < Count() ? Items(i) : Add();
            item->Assign(source->Items(i));
        }
        while (Count() > source->Count())
            Delete(Count() - 1);
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate, or the collection would stay locked in updating.
        // Items assigned before the exception keep their new contents.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- stored property values -------------------------------------------------

bool PropertyStringToBoolean(const String& AText)
{
    // Case does not matter, but nothing else is tolerated: "1", an empty text or surrounding
    // spaces raise EPropertyConvertError instead of counting as False.
    const AnsiString upper = AText.toLatin1().toUpper();
    if (upper == "TRUE")
        return true;
    if (upper == "FALSE")
        return false;
    throw EPropertyConvertError(String());
}
