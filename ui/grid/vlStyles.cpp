/*
 * Holds drawing styles, the repositories that list them and the sheets that bundle them, and
 * carries a change in a style to whatever uses it. A style tells its observers; a style set is
 * such an observer, looks up the slots holding that style and reports their indexes, and a set
 * inside a sheet passes them on to the sheet's users. Lookup goes the other way, from a set's own
 * slot to its sheet and on to that sheet's sheet. The links between these objects are plain
 * pointers, so destructors must undo them before the memory goes.
 */
#include "ui/grid/vlStyles.h"

#include <algorithm>

#include "platform/rtl/TypInfo.h"

namespace {

// Letters A to Z compare without regard to case; every other character as it is.
bool sameNameIgnoringAsciiCase(const String& A, const String& B)
{
    // Equal lengths are needed first, because the loop reads both strings with one index.
    // Subtracting 32 turns 'a' (97) into 'A' (65); accented letters are outside the range and must
    // match exactly.
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A[i].unicode(), b = B[i].unicode();
        if (a >= u'a' && a <= u'z')
            a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z')
            b = char16_t(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

template <class T>
void eraseValue(std::vector<T*>& AList, const T* AValue)
{
    // Removes the pointer from the list but does not delete the object; a value that is not in the
    // list changes nothing.
    AList.erase(std::remove(AList.begin(), AList.end(), AValue), AList.end());
}

const TvlStyle* asStyle(const TvlCustomStyle* AStyle) { return dynamic_cast<const TvlStyle*>(AStyle); }

// The repository a style or sheet is nested in; another parent is a class-cast error.
TvlStyleRepository* asRepository(TComponent* AParent)
{
    auto* repository = dynamic_cast<TvlStyleRepository*>(AParent);
    if (AParent != nullptr && repository == nullptr)
        throw EvlStyleInvalidCast(String::fromLatin1("Invalid class typecast"));
    return repository;
}

}  // namespace

// ---- TvlCustomStyle -----------------------------------------------------------------

TvlCustomStyle::TvlCustomStyle(TComponent* AOwner) : TComponent(AOwner) {}

TvlCustomStyle::~TvlCustomStyle()
{
    // Observers are told while the style still stands in its repository. For a TvlStyle the list
    // is already empty here, since its own destructor has made this call before.
    notifyDestroying();
    SetRepository(nullptr);
}

void TvlCustomStyle::notifyDestroying()
{
    while (!FObservers.empty()) {
        IvlStyleChangeObserver* last = FObservers.back();
        last->StyleDestroying(this);
        // An observer that keeps itself registered must not hold the loop.
        if (!FObservers.empty() && FObservers.back() == last)
            FObservers.pop_back();
    }
}

void TvlCustomStyle::SetRepository(TvlStyleRepository* Value)
{
    if (FRepository == Value)
        return;
    // The old list is left before the new one is joined, so a style stands in one repository's
    // list at most, and once. The destructors of both sides rely on that.
    if (FRepository != nullptr)
        eraseValue(FRepository->FStyles, this);
    FRepository = Value;
    if (FRepository != nullptr)
        FRepository->FStyles.push_back(this);
}

bool TvlCustomStyle::IsValueAssigned(const TvlCustomStyle* AStyle, TvlStyleValue AValue)
{
    return AStyle != nullptr && AStyle->GetAssignedValues().Contains(AValue);
}

void TvlCustomStyle::Changed()
{
    // From the last observer added to the first; one may leave meanwhile.
    for (size_t i = FObservers.size(); i > 0; --i)
        if (i <= FObservers.size())
            FObservers[i - 1]->StyleValuesChanged(this);
}

void TvlCustomStyle::AddObserver(IvlStyleChangeObserver* AObserver)
{
    // An observer is listed once however often it registers, so a single RemoveObserver ends the
    // connection.
    if (std::find(FObservers.begin(), FObservers.end(), AObserver) == FObservers.end())
        FObservers.push_back(AObserver);
}

void TvlCustomStyle::RemoveObserver(IvlStyleChangeObserver* AObserver) { eraseValue(FObservers, AObserver); }

void TvlCustomStyle::SetParentComponent(TComponent* AParent)
{
    // A parent given during loading is ignored. At other times nullptr takes the style out of its
    // repository.
    if (!ComponentState().Contains(csLoading))
        SetRepository(asRepository(AParent));
}

TComponent* TvlCustomStyle::GetParentComponent() const { return FRepository; }

// ---- TvlStyle -----------------------------------------------------------------------

TvlStyle::TvlStyle(TComponent* AOwner)
    : TvlCustomStyle(AOwner), FFont(std::make_unique<TFont>()), FBitmap(std::make_unique<TBitmap>())
{
    // Edits made directly on the font or the bitmap arrive through these handlers too, so the
    // flags and the observers follow them without a call to SetFont or SetBitmap.
    FFont->OnChange = TNotifyEvent(this, &TvlStyle::fontChanged);
    FBitmap->OnChange = TNotifyEvent(this, &TvlStyle::bitmapChanged);
}

TvlStyle::~TvlStyle()
{
    // Done here and not left to the base destructor, because there the object is no longer a
    // TvlStyle and a cast by an observer would fail. The handlers go next, so that the font and
    // bitmap cannot call back while they are destroyed.
    notifyDestroying();
    FFont->OnChange = nullptr;
    FBitmap->OnChange = nullptr;
}

namespace {
constexpr const char* styleValueNames[] = {"svBitmap", "svColor", "svFont", "svTextColor"};
constexpr TEnumInfo styleValueInfo{"TvlStyleValue", styleValueNames};
}  // namespace

// Each value is written only while it is assigned; the set comes first, so
// that reading the values adds their flags to it.
const TClassInfo& TvlStyle::StaticClassInfo()
{
    using C = TvlStyle;
    static const TClassInfo info =
        TClassInfoBuilder<C>("TvlStyle", &TComponent::StaticClassInfo())
            .Set("AssignedValues", styleValueInfo, &C::AssignedValues, &C::SetAssignedValues, TvlStyleValues{})
            .Int("Color", [](const C& c) { return int(c.Color()); }, [](C& c, int v) { c.SetColor(TColor(v)); })
            .Stored([](const C& c) { return c.AssignedValues().Contains(svColor); })
            .Object("Bitmap", &C::Bitmap, [](C& c, TBitmap* v) { c.SetBitmap(v); })
            .Stored([](const C& c) { return c.AssignedValues().Contains(svBitmap); })
            .Object("Font", &C::Font, [](C& c, TFont* v) { c.SetFont(v); })
            .Stored([](const C& c) { return c.AssignedValues().Contains(svFont); })
            .Int("TextColor", [](const C& c) { return int(c.TextColor()); },
                 [](C& c, int v) { c.SetTextColor(TColor(v)); })
            .Stored([](const C& c) { return c.AssignedValues().Contains(svTextColor); })
            .Build();
    return info;
}

void TvlStyle::SetAssignedValues(TvlStyleValues Value)
{
    if (FAssignedValues == Value)
        return;
    // Replaces only the flags; the colours, font and bitmap keep their contents.
    FAssignedValues = Value;
    Changed();
}

void TvlStyle::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    // Setting clDefault gives the colour up: the flag is cleared, and ResolveViewParams goes on to
    // the next source.
    if (Value == clDefault)
        FAssignedValues.Exclude(svColor);
    else
        FAssignedValues.Include(svColor);
    Changed();
}

void TvlStyle::SetTextColor(TColor Value)
{
    if (FTextColor == Value)
        return;
    FTextColor = Value;
    if (Value == clDefault)
        FAssignedValues.Exclude(svTextColor);
    else
        FAssignedValues.Include(svTextColor);
    Changed();
}

// The flag and the notification are not handled here; they come from fontChanged when the font
// reports a change.
void TvlStyle::SetFont(const TFont* Value) { FFont->Assign(Value); }

void TvlStyle::SetBitmap(const TBitmap* Value)
{
    if (Value != nullptr) {
        FBitmap->Assign(Value);
        return;
    }
    // A null bitmap means none: an empty one is assigned, and bitmapChanged then clears the flag.
    const TBitmap empty;
    FBitmap->Assign(&empty);
}

void TvlStyle::fontChanged(TObject*)
{
    FAssignedValues.Include(svFont);
    Changed();
}

void TvlStyle::bitmapChanged(TObject*)
{
    if (FBitmap->Empty())
        FAssignedValues.Exclude(svBitmap);
    else
        FAssignedValues.Include(svBitmap);
    Changed();
}

void TvlStyle::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlStyle*>(Source)) {
        SetBitmap(source->Bitmap());
        SetColor(source->Color());
        SetFont(source->Font());
        SetTextColor(source->TextColor());
        // Must come last. The setters above raise flags as a side effect: copying a font that the
        // source holds but has not assigned raises svFont here, and this line takes it off again.
        SetAssignedValues(source->AssignedValues());
        return;
    }
    TvlCustomStyle::Assign(Source);
}

void TvlStyle::RestoreDefaults()
{
    FAssignedValues = {};
    // The handler is taken off while the bitmap is emptied, so that observers get the one
    // notification at the end, when the colours are reset as well. The font keeps its attributes
    // and loses only its flag.
    FBitmap->OnChange = nullptr;
    const TBitmap empty;
    FBitmap->Assign(&empty);
    FBitmap->OnChange = TNotifyEvent(this, &TvlStyle::bitmapChanged);
    FColor = clDefault;
    FTextColor = clDefault;
    Changed();
}

void TvlStyle::Loaded()
{
    TvlCustomStyle::Loaded();
    if (Repository() == nullptr)
        return;
    // Needs the repository for its resolution, so a style without one keeps the height it was
    // loaded with.
    const int height = Repository()->ScaleToScreen(FFont->Height());
    if (height == FFont->Height())
        return;
    // Scaling is no assignment: a style that left its font unset keeps it so.
    const TvlStyleValues assigned = FAssignedValues;
    FFont->SetHeight(height);
    FAssignedValues = assigned;
}

// ---- TvlStyleRepository -----------------------------------------------------------------

TvlStyleRepository::TvlStyleRepository(TComponent* AOwner) : TComponent(AOwner) {}

TvlStyleRepository::~TvlStyleRepository()
{
    // The loops below end because the destructor of a style or sheet takes it off the list through
    // SetRepository(nullptr). Whatever is listed is deleted, including objects created with
    // another owner.
    FDestroying = true;
    // Each one leaves the lists (and its owner) as it goes.
    while (!FStyles.empty())
        delete FStyles.back();
    while (!FSheets.empty())
        delete FSheets.back();
}

TvlCustomStyle* TvlStyleRepository::CreateStyle(TvlCustomStyleClass AStyleClass)
{
    return CreateStyleOwned(AStyleClass, this);
}

TvlCustomStyle* TvlStyleRepository::CreateStyleOwned(TvlCustomStyleClass AStyleClass, TComponent* AOwner)
{
    // The repository lists the style whoever owns it; the owner matters to GetChildren, which
    // picks by it.
    TvlCustomStyle* style = AStyleClass(AOwner);
    style->SetRepository(this);
    return style;
}

TvlCustomStyleSheet* TvlStyleRepository::CreateSheet(TvlCustomStyleSheetClass ASheetClass)
{
    return CreateSheetOwned(ASheetClass, this);
}

TvlCustomStyleSheet* TvlStyleRepository::CreateSheetOwned(TvlCustomStyleSheetClass ASheetClass, TComponent* AOwner)
{
    TvlCustomStyleSheet* sheet = ASheetClass(AOwner);
    sheet->SetRepository(this);
    return sheet;
}

int TvlStyleRepository::ScreenPixelsPerInch() const { return GetScreenPixelsPerInch().cy; }

int TvlStyleRepository::ScaleToScreen(int N) const
{
    const int screen = ScreenPixelsPerInch();
    // A stored resolution of 0 returns N unchanged and so also keeps the division below from
    // dividing by zero.
    if (!FScalable || FPixelsPerInch == 0 || FPixelsPerInch == screen)
        return N;
    // A height of -12 made at 96 pixels per inch becomes -12 * 120 / 96 = -15 on a screen with
    // 120.
    return MulDiv(N, screen, FPixelsPerInch);
}

std::vector<TComponent*> TvlStyleRepository::GetChildren(TComponent* ARoot) const
{
    std::vector<TComponent*> result;
    for (TvlCustomStyle* style : FStyles)
        if (style->Owner() == ARoot)
            result.push_back(style);
    for (TvlCustomStyleSheet* sheet : FSheets)
        if (sheet->Owner() == ARoot)
            result.push_back(sheet);
    return result;
}

// ---- TvlCustomStyles ----------------------------------------------------------------------

TvlCustomStyles::TvlCustomStyles(TPersistent* AOwner) : TvlInterfacedPersistent(AOwner) {}

TvlCustomStyles::~TvlCustomStyles()
{
    // Set first, so that emptying the slots and leaving the sheet release the styles without
    // calling ValueChanged on a half-destroyed object.
    FDestroying = true;
    ClearItems();
    SetStyleSheet(nullptr);
}

// Binary search, which relies on FItems being sorted by Index without duplicates. On failure
// APosition is the place where the index has to be inserted: with 1, 4 and 7 present, a search for
// 5 ends with lo at 2, between 4 and 7.
bool TvlCustomStyles::FindItem(int Index, int& APosition) const
{
    int lo = 0, hi = ItemCount() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = FItems[size_t(mid)]->Index;
        if (c < Index)
            lo = mid + 1;
        else if (c > Index)
            hi = mid - 1;
        else {
            APosition = mid;
            return true;
        }
    }
    APosition = lo;
    return false;
}

bool TvlCustomStyles::ownerIsWriting() const
{
    const auto* owner = dynamic_cast<const TComponent*>(GetOwner());
    return owner != nullptr && owner->ComponentState().Contains(csWriting);
}

TvlCustomStyle* TvlCustomStyles::GetValue(int Index) const
{
    int position = 0;
    if (FindItem(Index, position))
        return FItems[size_t(position)]->Style;
    // While the owner is written only its own assignments count.
    if (FStyleSheet != nullptr && !ownerIsWriting())
        return FStyleSheet->Styles()->GetValue(Index);
    return nullptr;
}

void TvlCustomStyles::useStyle(TvlCustomStyle* AStyle)
{
    // A new map entry starts at 0. Two slots with the same style count 2 but register the set as
    // observer once, and releaseStyle removes it when the last slot lets go.
    if (++FUses[AStyle] == 1)
        AStyle->AddObserver(this);
}

void TvlCustomStyles::releaseStyle(TvlCustomStyle* AStyle)
{
    auto it = FUses.find(AStyle);
    if (it == FUses.end())
        return;
    if (--it->second == 0) {
        FUses.erase(it);
        AStyle->RemoveObserver(this);
    }
}

void TvlCustomStyles::SetValue(int Index, TvlCustomStyle* Style)
{
    // Compares with the effective style, so setting the very style that the sheet already supplies
    // creates no slot of its own.
    if (Style == GetValue(Index))
        return;
    int position = 0;
    if (FindItem(Index, position)) {
        TvlCustomStylesItem* item = FItems[size_t(position)].get();
        TvlCustomStyle* old = item->Style;
        if (Style != nullptr) {
            // The new style is registered here and the old one released afterwards, when the slot
            // no longer refers to it.
            item->Style = Style;
            useStyle(Style);
        } else {
            // Without an own entry the sheet's style shows through again, so setting nullptr need
            // not leave the slot empty.
            FItems.erase(FItems.begin() + position);
        }
        releaseStyle(old);
        NotifyValueChanged(Index);
    } else if (Style != nullptr) {
        auto item = std::make_unique<TvlCustomStylesItem>();
        item->Index = Index;
        item->Style = Style;
        FItems.insert(FItems.begin() + position, std::move(item));
        useStyle(Style);
        NotifyValueChanged(Index);
    }
}

void TvlCustomStyles::DeleteItem(int APosition)
{
    // The entry is taken out before anyone is told, so a GetValue made during the notification
    // already sees the sheet's style or nothing. The local pointer keeps the entry alive for its
    // Index on the last line.
    const std::unique_ptr<TvlCustomStylesItem> item = std::move(FItems.at(size_t(APosition)));
    FItems.erase(FItems.begin() + APosition);
    releaseStyle(item->Style);
    NotifyValueChanged(item->Index);
}

void TvlCustomStyles::ClearItems()
{
    for (int i = ItemCount() - 1; i >= 0; --i)
        if (i < ItemCount())
            DeleteItem(i);
}

void TvlCustomStyles::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomStyles*>(Source)) {
        // Only the link to the sheet is copied; the slots of this set stay as they are.
        SetStyleSheet(source->StyleSheet());
        return;
    }
    TvlInterfacedPersistent::Assign(Source);
}

void TvlCustomStyles::StyleValuesChanged(TvlCustomStyle* Sender)
{
    // The indexes are collected first because a notified handler may add or remove slots, which
    // would invalidate an iteration over FItems.
    std::vector<int> indexes;
    for (const auto& item : FItems)
        if (item->Style == Sender)
            indexes.push_back(item->Index);
    for (int index : indexes)
        NotifyValueChanged(index);
}

void TvlCustomStyles::StyleDestroying(TvlCustomStyle* Sender)
{
    // Runs backwards, since removing a slot shifts the ones behind it. One style may fill several
    // slots, so the loop does not stop at the first.
    for (int i = ItemCount() - 1; i >= 0; --i)
        if (i < ItemCount() && FItems[size_t(i)]->Style == Sender)
            DeleteItem(i);
}

void TvlCustomStyles::NotifyValueChanged(int Index)
{
    if (FDestroying)
        return;
    ValueChanged(Index);
    // A set inside a sheet has no effect by itself; the users of the sheet have to learn of the
    // change, and their own sheets' users in turn.
    if (FOwnerSheet != nullptr)
        FOwnerSheet->NotifyUsers(Index);
}

bool TvlCustomStyles::CanUseStyleSheet(const TvlCustomStyleSheet* Value) const
{
    if (Value == nullptr)
        return true;
    // The class must match exactly, as slot indexes have a meaning only within one class of set.
    if (Value == FOwnerSheet || Value->StylesClass() != typeid(*this))
        return false;
    if (FOwnerSheet != nullptr) {
        // The sheets' chains were all checked when made, so the walk ends;
        // the bound only guards against a chain made some other way.
        const TvlCustomStyleSheet* sheet = Value->Styles()->StyleSheet();
        for (int guard = 0; sheet != nullptr && guard < 10000; ++guard) {
            if (sheet == FOwnerSheet)
                return false;
            sheet = sheet->Styles()->StyleSheet();
        }
    }
    return true;
}

void TvlCustomStyles::collectSheetIndexes(const TvlCustomStyleSheet* ASheet, std::vector<int>& AIndexes)
{
    for (int guard = 0; ASheet != nullptr && guard < 10000; ++guard) {
        // Indexes are added once only, also across the sheets of the chain and across repeated
        // calls with the same list.
        for (const auto& item : ASheet->Styles()->FItems)
            if (std::find(AIndexes.begin(), AIndexes.end(), item->Index) == AIndexes.end())
                AIndexes.push_back(item->Index);
        ASheet = ASheet->Styles()->StyleSheet();
    }
}

void TvlCustomStyles::SetStyleSheet(TvlCustomStyleSheet* Value)
{
    // A sheet that does not fit is ignored and the present one stays linked; the caller gets no
    // error.
    if (Value == FStyleSheet || !CanUseStyleSheet(Value))
        return;
    // Slots supplied by the old sheet as well as those of the new one may look different
    // afterwards. If the old one fills 1 and 3 and the new one 3 and 5, then 1, 3 and 5 are
    // reported, each once and after the switch.
    std::vector<int> indexes;
    if (!FDestroying)
        collectSheetIndexes(FStyleSheet, indexes);
    if (FStyleSheet != nullptr)
        eraseValue(FStyleSheet->FUsers, this);
    FStyleSheet = Value;
    if (FStyleSheet != nullptr) {
        FStyleSheet->FUsers.push_back(this);
        collectSheetIndexes(FStyleSheet, indexes);
    }
    for (int index : indexes)
        NotifyValueChanged(index);
}

// ---- TvlCustomStyleSheet -------------------------------------------------------------------

TvlCustomStyleSheet::TvlCustomStyleSheet(TComponent* AOwner) : TvlComponent(AOwner)
{
    FBuiltIn = IsDesigning();
    recreateStyles();
}

TvlCustomStyleSheet::~TvlCustomStyleSheet()
{
    FSheetDestroying = true;
    // The users leave while FStyles still exists, because SetStyleSheet reads the sheet's slots to
    // report what changes. The check after the call removes a user that did not leave, so the loop
    // comes to an end.
    while (!FUsers.empty()) {
        TvlCustomStyles* user = FUsers.back();
        user->SetStyleSheet(nullptr);
        if (!FUsers.empty() && FUsers.back() == user)
            FUsers.pop_back();
    }
    SetRepository(nullptr);
    FStyles.reset();
}

std::unique_ptr<TvlCustomStyles> TvlCustomStyleSheet::CreateStyles()
{
    return std::make_unique<TvlCustomStyles>(this);
}

void TvlCustomStyleSheet::recreateStyles()
{
    // CreateStyles is virtual, but called from this class's constructor it reaches the plain
    // version here. A derived sheet gets its own class of set only through a further call once its
    // own constructor is running.
    FStyles = CreateStyles();
    FStyles->FOwnerSheet = this;
}

void TvlCustomStyleSheet::SetCaption(const String& Value)
{
    if (Value == FCaption)
        return;
    // A caption that merely repeats the component's name is kept as empty: with the name Sheet1,
    // the caption SHEET1 is stored as an empty string.
    FCaption = sameNameIgnoringAsciiCase(Value, Name()) ? String() : Value;
}

void TvlCustomStyleSheet::SetRepository(TvlStyleRepository* Value)
{
    if (FRepository == Value)
        return;
    if (FRepository != nullptr)
        eraseValue(FRepository->FSheets, this);
    FRepository = Value;
    if (FRepository != nullptr)
        FRepository->FSheets.push_back(this);
}

void TvlCustomStyleSheet::SetParentComponent(TComponent* AParent)
{
    if (!ComponentState().Contains(csLoading))
        SetRepository(asRepository(AParent));
}

void TvlCustomStyleSheet::Assign(const TPersistent* Source)
{
    if (const auto* source = dynamic_cast<const TvlCustomStyleSheet*>(Source)) {
        SetCaption(source->Caption());
        FStyles->Assign(source->Styles());
        return;
    }
    TvlComponent::Assign(Source);
}

void TvlCustomStyleSheet::NotifyUsers(int Index)
{
    // Works on a copy, as a notified user may leave the sheet or be destroyed. Before each call
    // the live list is asked again, so no pointer that has left it is used.
    const std::vector<TvlCustomStyles*> users = FUsers;
    for (TvlCustomStyles* user : users)
        if (std::find(FUsers.begin(), FUsers.end(), user) != FUsers.end())
            user->NotifyValueChanged(Index);
}

std::vector<TComponent*> TvlCustomStyleSheet::GetFakeComponentLinks() const
{
    std::vector<TComponent*> result;
    if (Owner() == nullptr)
        return result;
    // Collects the owners of the styles used, leaving out the sheet's own owner and repeats, so
    // that a sheet using styles of another form or module names it once.
    for (const auto& item : FStyles->FItems) {
        TComponent* owner = item->Style->Owner();
        if (owner != Owner() && std::find(result.begin(), result.end(), owner) == result.end())
            result.push_back(owner);
    }
    return result;
}

// ---- TvlStyles -------------------------------------------------------------------------------

void TvlStyles::ResolveViewParams(int Index, TObject* AData, const TvlCustomStyle* AStyle, TvlViewParams& AParams)
{
    const TvlStyle* priority = asStyle(AStyle);
    const TvlStyle* own = asStyle(GetValue(Index));
    // Chooses value by value, not style by style. If AStyle assigns only a colour and the slot's
    // style a colour and a font, the colour comes from AStyle, the font from the slot and the text
    // colour from the defaults.
    auto pick = [&](TvlStyleValue AValue) -> const TvlStyle* {
        if (priority != nullptr && priority->AssignedValues().Contains(AValue))
            return priority;
        if (own != nullptr && own->AssignedValues().Contains(AValue))
            return own;
        return nullptr;
    };
    AParams.Bitmap = nullptr;
    const TvlStyle* s = pick(svColor);
    AParams.Color = s != nullptr ? s->Color() : clDefault;
    s = pick(svFont);
    AParams.Font = s != nullptr ? s->Font() : nullptr;
    s = pick(svTextColor);
    AParams.TextColor = s != nullptr ? s->TextColor() : clDefault;
    // The defaults are fetched only if something is still open, and they fill just the gaps. A
    // bitmap in AParams can come from them alone; the one of a slot's style is returned by
    // BackgroundBitmap.
    if (AParams.Color == clDefault || AParams.Font == nullptr || AParams.TextColor == clDefault) {
        TvlViewParams defaults;
        DefaultViewParams(Index, AData, defaults);
        AParams.Bitmap = defaults.Bitmap;
        if (AParams.Color == clDefault)
            AParams.Color = defaults.Color;
        if (AParams.Font == nullptr)
            AParams.Font = defaults.Font;
        if (AParams.TextColor == clDefault)
            AParams.TextColor = defaults.TextColor;
    }
}

const TBitmap* TvlStyles::BackgroundBitmap(int Index) const
{
    const TvlStyle* style = asStyle(GetValue(Index));
    if (style != nullptr && style->AssignedValues().Contains(svBitmap) && !style->Bitmap()->Empty())
        return style->Bitmap();
    return nullptr;
}

bool TvlStyles::UsesDefaultFont(int Index) const { return !TvlCustomStyle::IsValueAssigned(GetValue(Index), svFont); }

void TvlStyles::DefaultViewParams(int Index, TObject* AData, TvlViewParams& AParams)
{
    (void)AData;
    AParams = TvlViewParams();
    // Remembers the highest index ever asked for, which is how far FontChanged looks. An override
    // has to call this version, or its indexes may stay outside that range.
    if (Index > FMaxDefaultIndex)
        FMaxDefaultIndex = Index;
}

void TvlStyles::FontChanged(TObject* Sender, TFont* AFont)
{
    (void)Sender;
    for (int index = 0; index <= FMaxDefaultIndex; ++index) {
        // A slot whose style assigns a font is not affected by a change of the default font.
        if (!UsesDefaultFont(index))
            continue;
        TvlViewParams params;
        DefaultViewParams(index, nullptr, params);
        // Compares the font object, not its attributes: only slots whose default is this very font
        // are reported.
        if (params.Font == AFont)
            NotifyValueChanged(index);
    }
}
