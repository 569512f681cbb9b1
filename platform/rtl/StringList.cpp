/*
 * Keeps lists of strings, each with an object pointer, and converts them to and from plain text,
 * delimited text, streams and files. TStrings builds its operations on overridable primitives such
 * as Get, Insert and Delete, while TStringList stores the items in FList and replaces many of
 * those operations with direct versions. Loading runs from bytes through decodeText to SetText,
 * and saving goes back through Text. TStringList edits sit between Changing and Changed, which
 * stay silent while an update is open. FSorted lets Find search by halving, so Put, Insert and
 * Move are refused on a sorted list.
 */
#include "platform/rtl/StringList.h"

#include <QStringDecoder>
#include <algorithm>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ResString.h"
#include "platform/rtl/Stream.h"

namespace {

[[noreturn]] void stringListError(const TResStringRec& text, int data = 0)
{
    throw EStringListError(LoadResString(text), {data});
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Collation alone may call different strings equal (ignorable characters,
// canonically equivalent forms); the code-point order breaks such ties so
// that sorting and binary search see one consistent order.
int compareLocale(const String& S1, const String& S2, bool caseSensitive)
{
    if (caseSensitive) {
        const int result = String::localeAwareCompare(S1, S2);
        return sign(result != 0 ? result : S1.compare(S2));
    }
    // Both the collation and the tie-break see folded text, so "ABC" and "abc" compare as 0 here.
    const String folded1 = S1.toCaseFolded();
    const String folded2 = S2.toCaseFolded();
    const int result = String::localeAwareCompare(folded1, folded2);
    return sign(result != 0 ? result : folded1.compare(folded2));
}

// Doubles each inner quote so that extractQuoted can undo it: a"b becomes "a""b".
String quotedString(const String& S, QChar quote)
{
    String result(quote);
    for (const QChar c : S) {
        result += c;
        if (c == quote)
            result += c;
    }
    result += quote;
    return result;
}

// From an opening quote at pos to its closing quote; doubled quotes stand
// for one. An unclosed string keeps the rest of the text.
String extractQuoted(const String& value, qsizetype& pos, QChar quote)
{
    // On return pos is just past the closing quote: for "a""b",c starting at 0 the result is a"b
    // and pos is 6, the comma.
    String result;
    ++pos;
    while (pos < value.size()) {
        const QChar c = value[pos];
        if (c == quote) {
            if (pos + 1 < value.size() && value[pos + 1] == quote) {
                result += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return result;
        }
        result += c;
        ++pos;
    }
    return result;
}

String decodeText(const QByteArray& bytes)
{
    // The size test comes first so that short input is not read past its end. The unsigned cast
    // matters where char is signed, since 0xEF would otherwise compare as a negative number.
    const auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < static_cast<qsizetype>(mark.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : mark)
            if (static_cast<unsigned char>(bytes[i++]) != b)
                return false;
        return true;
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return String::fromUtf8(bytes.mid(3));
    if (startsWith({0xFF, 0xFE}))
        return QStringDecoder(QStringConverter::Utf16LE)(bytes.mid(2));
    if (startsWith({0xFE, 0xFF}))
        return QStringDecoder(QStringConverter::Utf16BE)(bytes.mid(2));
    // Bytes without a mark are taken as UTF-8, which is what SaveToStream writes.
    return String::fromUtf8(bytes);
}

}  // namespace

// TStrings --------------------------------------------------------------

void TStrings::Put(int Index, const String& S)
{
    withUpdate([&] {
        TObject* object = GetObject(Index);
        Delete(Index);
        InsertObject(Index, S, object);
    });
}

// The default ignores the object, so InsertObject and Exchange also work on a list that stores
// only text.
void TStrings::PutObject(int, TObject*)
{
}

int TStrings::AddObject(const String& S, TObject* AObject)
{
    const int result = Count();
    InsertObject(result, S, AObject);
    return result;
}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject)
{
    withUpdate([&] {
        // The entry must exist before PutObject can address it by index.
        Insert(Index, S);
        PutObject(Index, AObject);
    });
}

void TStrings::AddStrings(const TStrings* Strings)
{
    // A snapshot first: Strings may be this list.
    std::vector<std::pair<String, TObject*>> items;
    items.reserve(static_cast<size_t>(Strings->Count()));
    for (int i = 0; i < Strings->Count(); ++i)
        items.emplace_back(Strings->Get(i), Strings->GetObject(i));
    withUpdate([&] {
        for (const auto& [text, object] : items)
            AddObject(text, object);
    });
}

void TStrings::Exchange(int Index1, int Index2)
{
    withUpdate([&] {
        const String text = Get(Index1);
        TObject* object = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, text);
        PutObject(Index2, object);
    });
}

void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    withUpdate([&] {
        const String text = Get(CurIndex);
        TObject* object = GetObject(CurIndex);
        PutObject(CurIndex, nullptr);  // an owning list must not free it
        Delete(CurIndex);
        // NewIndex counts positions after the removal: moving 0 to 2 in a, b, c leaves b, c, and
        // inserting at 2 gives b, c, a.
        InsertObject(NewIndex, text, object);
    });
}

int TStrings::IndexOf(const String& S) const
{
    // Equality is whatever the virtual CompareStrings says, so a derived list's case rule applies
    // here and in IndexOfName.
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

int TStrings::IndexOfName(const String& Name) const
{
    for (int i = 0; i < Count(); ++i) {
        const String line = Get(i);
        const qsizetype separator = line.indexOf(FNameValueSeparator);
        // Lines without a separator have no name and are skipped. The first separator splits the
        // line, so "a=b=c" has the name "a" and the value "b=c".
        if (separator >= 0 && CompareStrings(line.left(separator), Name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* AObject) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

String TStrings::Names(int Index) const
{
    const String line = Get(Index);
    const qsizetype separator = line.indexOf(FNameValueSeparator);
    return separator >= 0 ? line.left(separator) : String();
}

String TStrings::Values(const String& Name) const
{
    const int index = IndexOfName(Name);
    return index >= 0 ? ValueFromIndex(index) : String();
}

void TStrings::SetValue(const String& Name, const String& Value)
{
    const int index = IndexOfName(Name);
    // An empty value removes the line; if the name is absent as well, nothing happens.
    if (!Value.isEmpty()) {
        const String line = Name + FNameValueSeparator + Value;
        if (index < 0)
            Add(line);
        else
            Put(index, line);
    } else if (index >= 0) {
        Delete(index);
    }
}

String TStrings::ValueFromIndex(int Index) const
{
    // Accepts the -1 of a failed IndexOfName; an index past the end still goes to Get, which
    // raises in TStringList.
    if (Index < 0)
        return String();
    const String line = Get(Index);
    const qsizetype separator = line.indexOf(FNameValueSeparator);
    return separator >= 0 ? line.mid(separator + 1) : String();
}

String TStrings::Text() const
{
    String result;
    for (int i = 0; i < Count(); ++i) {
        result += Get(i);
        // The last line gets a break too. SetText adds no item for a break that ends the text, so
        // "a" and "b" come back as two items, not three.
        result += FLineBreak;
    }
    return result;
}

void TStrings::SetText(const String& Value)
{
    // With an empty or standard line break, SetText splits at CR, LF or CRLF alike; a custom break
    // such as "|" splits only at itself.
    const bool anyBreak = FLineBreak.isEmpty() || FLineBreak == u"\n" || FLineBreak == u"\r\n" || FLineBreak == u"\r";
    withUpdate([&] {
        Clear();
        const qsizetype n = Value.size();
        qsizetype pos = 0;
        while (pos < n) {
            if (!anyBreak) {
                const qsizetype next = Value.indexOf(FLineBreak, pos);
                if (next < 0) {
                    Add(Value.mid(pos));
                    break;
                }
                Add(Value.mid(pos, next - pos));
                pos = next + FLineBreak.size();
                continue;
            }
            const qsizetype start = pos;
            while (pos < n && Value[pos] != u'\n' && Value[pos] != u'\r')
                ++pos;
            Add(Value.mid(start, pos - start));
            // CR followed by LF counts as one break, so "a\r\nb" gives two items, while "a\n\nb"
            // gives three with an empty one in the middle.
            if (pos < n && Value[pos] == u'\r')
                ++pos;
            if (pos < n && Value[pos] == u'\n')
                ++pos;
        }
    });
}

String TStrings::delimitedText(QChar delimiter, QChar quote) const
{
    const int count = Count();
    // A lone empty item is written as two quotes, because an empty result would read back as a
    // list with no items.
    if (count == 1 && Get(0).isEmpty())
        return String(2, quote);
    String result;
    for (int i = 0; i < count; ++i) {
        const String item = Get(i);
        // Blanks need quotes unless FStrictDelimiter is set, since setDelimitedText would
        // otherwise split there: a b would come back as two items.
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [&](QChar c) {
            return c == quote || c == delimiter || (!FStrictDelimiter && c.unicode() <= u' ');
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? quotedString(item, quote) : item;
    }
    return result;
}

void TStrings::setDelimitedText(const String& value, QChar delimiter, QChar quote)
{
    const qsizetype n = value.size();
    qsizetype pos = 0;
    const auto isBlank = [&](qsizetype i) { return !FStrictDelimiter && value[i].unicode() <= u' '; };
    const auto skipBlanks = [&] {
        while (pos < n && isBlank(pos))
            ++pos;
    };
    withUpdate([&] {
        Clear();
        skipBlanks();
        while (pos < n) {
            const qsizetype start = pos;
            if (value[pos] == quote) {
                Add(extractQuoted(value, pos, quote));
            } else {
                // An item may be empty: in "a,,b" the second round starts on a comma, adds an
                // empty string and then steps over that comma, giving three items.
                while (pos < n && !isBlank(pos) && value[pos] != delimiter)
                    ++pos;
                Add(value.mid(start, pos - start));
            }
            skipBlanks();
            if (pos < n && value[pos] == delimiter) {
                // Only a delimiter that ends the text stands for a last,
                // empty item; "a, " is one item.
                if (pos + 1 == n)
                    Add(String());
                ++pos;
                skipBlanks();
            }
            if (pos == start)
                ++pos;
        }
    });
}

String TStrings::DelimitedText() const
{
    return delimitedText(FDelimiter, FQuoteChar);
}

void TStrings::SetDelimitedText(const String& Value)
{
    setDelimitedText(Value, FDelimiter, FQuoteChar);
}

String TStrings::CommaText() const
{
    // The comma and double quote are fixed here, but FStrictDelimiter still decides how blanks are
    // treated.
    return delimitedText(u',', u'"');
}

void TStrings::SetCommaText(const String& Value)
{
    setDelimitedText(Value, u',', u'"');
}

bool TStrings::Equals(const TStrings* Strings) const
{
    if (Strings == nullptr || Strings->Count() != Count())
        return false;
    // Compares the exact text, so case counts even where CompareStrings ignores it; objects are
    // not compared.
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

void TStrings::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TStrings*>(Source)) {
        // Without this test, Clear would empty the source before it could be copied.
        if (source == this)
            return;
        withUpdate([&] {
            Clear();
            AddStrings(source);
        });
        return;
    }
    TPersistent::Assign(Source);
}

void TStrings::BeginUpdate()
{
    // The state changes while the count is still 0, because TStringList::Changing stays silent at
    // any other value.
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    if (FUpdateCount == 0)
        return;
    // Decremented before the test so that Changed sees 0 and can notify. Nested pairs count 1, 2,
    // 1, 0 and notify only at the outer ends.
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

int TStrings::CompareStrings(const String& S1, const String& S2) const
{
    return compareLocale(S1, S2, false);
}

void TStrings::LoadFromFile(const String& FileName)
{
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::SaveToFile(const String& FileName) const
{
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TStrings::LoadFromStream(TStream* Stream)
{
    // Read to the end rather than trusting Size: not every stream knows it.
    QByteArray bytes;
    constexpr qsizetype chunk = 64 * 1024;
    for (;;) {
        const qsizetype done = bytes.size();
        // Grows by one chunk and trims to what arrived: 100000 bytes may come as 65536, 34464 and
        // a final 0. A negative result also ends the loop.
        bytes.resize(done + chunk);
        const int64_t n = Stream->Read(bytes.data() + done, chunk);
        bytes.resize(done + static_cast<qsizetype>(std::max<int64_t>(n, 0)));
        if (n <= 0)
            break;
    }
    // The list is replaced only after the whole stream is read, so an exception from Read leaves
    // the old contents in place.
    SetText(decodeText(bytes));
}

void TStrings::SaveToStream(TStream* Stream) const
{
    const QByteArray bytes = Text().toUtf8();
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

// TStringList -----------------------------------------------------------

TStringList::~TStringList()
{
    // The handlers go first so that nothing done while the objects are freed can call them on a
    // dying list.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (const TStringItem& item : FList)
            freeObject(item.FObject);
}

void TStringList::checkIndex(int Index) const
{
    if (Index < 0 || Index >= Count())
        stringListError(RtlConsts::SListIndexError, Index);
}

void TStringList::freeObject(TObject* AObject) const
{
    delete AObject;  // the list was told it owns its objects
}

String TStringList::Get(int Index) const
{
    checkIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

TObject* TStringList::GetObject(int Index) const
{
    checkIndex(Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::Put(int Index, const String& S)
{
    // New text at a fixed index could break the order that Find depends on.
    if (FSorted)
        stringListError(RtlConsts::SSortedListError);
    checkIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

void TStringList::PutObject(int Index, TObject* AObject)
{
    checkIndex(Index);
    Changing();
    TObject* old = std::exchange(FList[static_cast<size_t>(Index)].FObject, AObject);
    // Storing the same pointer again must not free it, as the entry still refers to it.
    if (FOwnsObjects && old != AObject)
        freeObject(old);
    Changed();
}

int TStringList::AddObject(const String& S, TObject* AObject)
{
    int index = Count();
    // Find sets index to the insertion point even when it returns false. An unsorted list skips
    // the call, keeps index at Count() and appends without looking for duplicates.
    if (FSorted && Find(S, index)) {
        switch (FDuplicates) {
        // Returns the existing entry's index; AObject is not stored and the entry keeps its own
        // object.
        case dupIgnore: return index;
        // stringListError never returns, so this case cannot fall through to dupAccept.
        case dupError: stringListError(RtlConsts::SDuplicateString);
        case dupAccept: break;
        }
    }
    insertItem(index, S, AObject);
    return index;
}

void TStringList::Insert(int Index, const String& S)
{
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(int Index, const String& S, TObject* AObject)
{
    if (FSorted)
        stringListError(RtlConsts::SSortedListError);
    // Index may equal Count(), which appends.
    if (Index < 0 || Index > Count())
        stringListError(RtlConsts::SListIndexError, Index);
    insertItem(Index, S, AObject);
}

void TStringList::insertItem(int Index, const String& S, TObject* AObject)
{
    // Does not check Index or the sort order; AddObject and InsertObject settle both before
    // calling.
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int Index)
{
    checkIndex(Index);
    Changing();
    // The pointer is taken before the erase and freed after it, so the object's destructor finds
    // the entry already gone.
    TObject* object = FList[static_cast<size_t>(Index)].FObject;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects)
        freeObject(object);
    Changed();
}

void TStringList::Clear()
{
    if (FList.empty())
        return;
    Changing();
    std::deque<TStringItem> items;
    // The items are moved out first, so the list is already empty while their objects are being
    // freed.
    items.swap(FList);
    if (FOwnsObjects)
        for (const TStringItem& item : items)
            freeObject(item.FObject);
    Changed();
}

void TStringList::Exchange(int Index1, int Index2)
{
    checkIndex(Index1);
    checkIndex(Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    if (FSorted)
        stringListError(RtlConsts::SSortedListError);
    checkIndex(CurIndex);
    // NewIndex must be an existing index, which makes it at most the end position once the item
    // has been erased.
    checkIndex(NewIndex);
    Changing();
    TStringItem item = std::move(FList[static_cast<size_t>(CurIndex)]);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, std::move(item));
    Changed();
}

int TStringList::IndexOf(const String& S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    int index = -1;
    return Find(S, index) ? index : -1;
}

void TStringList::SetValue(const String& Name, const String& Value)
{
    const int index = IndexOfName(Name);
    // The base version is enough here: on a sorted list these cases reach only Add or Delete,
    // never the refused Put.
    if (!FSorted || index < 0 || Value.isEmpty()) {
        TStrings::SetValue(Name, Value);
        return;
    }
    withUpdate([&] {
        // Detaching the object keeps Delete from freeing it in an owning list; AddObject then
        // stores it with the new line at its sorted place.
        TObject* object = std::exchange(FList[static_cast<size_t>(index)].FObject, nullptr);
        Delete(index);
        AddObject(Name + NameValueSeparator() + Value, object);
    });
}

bool TStringList::Find(const String& S, int& Index) const
{
    // The first position whose string is not before S.
    int low = 0;
    int high = Count();
    // Needs items ordered by the same CompareStrings. Looking for "d" in a, c, e: middle 1 is
    // before it, so low becomes 2; middle 2 is not, so high becomes 2. Index is 2 and the result
    // is false.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (CompareStrings(FList[static_cast<size_t>(middle)].FString, S) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    Index = low;
    return low < Count() && CompareStrings(FList[static_cast<size_t>(low)].FString, S) == 0;
}

void TStringList::Sort()
{
    CustomSort([](TStringList* List, int Index1, int Index2) {
        return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                    List->FList[static_cast<size_t>(Index2)].FString);
    });
}

void TStringList::CustomSort(const TStringListSortCompare& Compare)
{
    if (FSorted || Count() < 2)
        return;
    Changing();
    const size_t count = FList.size();
    // Compare works on indexes, so the items stay put until the order is complete. Each entry of
    // order is the old index for the next place: c, a, b gives 1, 2, 0.
    const std::vector<int> order =
        StableSortOrder(Count(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    // A compare function that changed the list leaves it as it made it.
    if (FList.size() == count) {
        std::deque<TStringItem> sorted;
        for (const int i : order)
            sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
        FList.swap(sorted);
    }
    Changed();
}

void TStringList::SetSorted(bool value)
{
    if (value == FSorted)
        return;
    // Sorting precedes the flag because CustomSort returns at once on a list marked as sorted.
    if (value)
        Sort();
    FSorted = value;
}

void TStringList::SetCaseSensitive(bool value)
{
    if (value == FCaseSensitive)
        return;
    FCaseSensitive = value;
    if (FSorted) {
        // The flag is lowered for the same reason, and FCaseSensitive is already new, so Sort
        // orders by the rule Find will use.
        FSorted = false;
        Sort();
        FSorted = true;
    }
}

int TStringList::CompareStrings(const String& S1, const String& S2) const
{
    return compareLocale(S1, S2, FCaseSensitive);
}

void TStringList::SetUpdateState(bool Updating)
{
    // The outermost BeginUpdate thus raises OnChanging and the matching EndUpdate OnChange, even
    // if nothing was edited in between.
    if (Updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}
