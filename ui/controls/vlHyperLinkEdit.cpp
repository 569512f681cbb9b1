/*
 * Implements a text edit that shows its text as an underlined link and opens it through a
 * replaceable opener. The properties hold the link settings and the rules for completing an
 * address, the view info and style turn them into colour and underline, and the control turns the
 * start key, a click or a double click into DoStart. DoStart lets start handlers take over;
 * otherwise it completes the text with AddPrefixTo and passes it to LinkOpener only if
 * IsOpenableHyperLink accepts it. AddPrefixTo also runs earlier, during validation, when the
 * prefix is set to upAlways. The last part registers the published properties with the edit
 * repository and the filter controller.
 */
#include "ui/controls/vlHyperLinkEdit.h"

#include <QRegularExpression>
#include <QUrl>

#include "platform/controls/Forms.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Startup.h"
#include "ui/editors/vlEditConsts.h"
#include "ui/editors/vlTextEditPublished.h"

// ---- properties -----------------------------------------------------------------------

TvlCustomHyperLinkEditProperties::TvlCustomHyperLinkEditProperties(TPersistent* AOwner)
    : TvlCustomTextEditProperties(AOwner), FPrefix(GetResourceString(vlEditConsts::svlSHyperLinkPrefix))
{
    // Must agree with the default of false given for AutoSelect in
    // TvlHyperLinkEditProperties::StaticClassInfo.
    SetAutoSelect(false);
}

void TvlCustomHyperLinkEditProperties::SetSingleClick(bool Value)
{
    if (Value == FSingleClick)
        return;
    FSingleClick = Value;
    Changed();
}

void TvlCustomHyperLinkEditProperties::SetLinkColor(TColor Value)
{
    if (Value == FLinkColor)
        return;
    FLinkColor = Value;
    Changed();
}

// Serves as the stored condition of Prefix in the published class info. The comparison is made
// against the resource string at the time of the call, so a prefix taken from the resource in the
// constructor counts as unchanged as long as that string stays the same.
bool TvlCustomHyperLinkEditProperties::IsPrefixStored() const
{
    return FPrefix != GetResourceString(vlEditConsts::svlSHyperLinkPrefix);
}

void TvlCustomHyperLinkEditProperties::Assign(const TPersistent* Source)
{
    // A source of another class has no link settings to give, so the inherited Assign handles it
    // alone.
    const auto* p = dynamic_cast<const TvlCustomHyperLinkEditProperties*>(Source);
    if (p == nullptr) {
        TvlCustomTextEditProperties::Assign(Source);
        return;
    }
    // The setters below call Changed one by one; the update bracket holds the whole copy together.
    // Each way out must pass EndUpdate once, which is why the catch block calls it before
    // rethrowing.
    BeginUpdate();
    try {
        TvlCustomTextEditProperties::Assign(Source);
        SetLinkColor(p->LinkColor());
        // Prefix, StartKey and UsePrefix are written straight to their fields, so unlike LinkColor
        // and SingleClick they do not call Changed here. The start handler is copied as well, so
        // both property objects then run the same one.
        FPrefix = p->Prefix();
        SetSingleClick(p->SingleClick());
        FStartKey = p->StartKey();
        FUsePrefix = p->UsePrefix();
        OnStartClick = p->OnStartClick;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

namespace {

// Schemes whose addresses may be digits alone ("tel:5551234", "sip:100",
// "mailto:12345"): such a text names its scheme, not a host and its port.
bool isOpaqueScheme(const QString& AName)
{
    static const QStringList names = {QStringLiteral("mailto"), QStringLiteral("tel"),    QStringLiteral("sip"),
                                      QStringLiteral("sips"),   QStringLiteral("callto"), QStringLiteral("sms"),
                                      QStringLiteral("fax"),    QStringLiteral("news"),   QStringLiteral("urn"),
                                      QStringLiteral("xmpp"),   QStringLiteral("im"),     QStringLiteral("data")};
    return names.contains(AName, Qt::CaseInsensitive);
}

// "name:" at the start, the name a URI scheme of two characters or more
// (one letter is a drive). "name:" followed by a port number alone is a host
// and its port ("localhost:8080", "example.com:8080/a"), which still takes
// the prefix, unless the name is a scheme whose addresses are digits.
bool hasScheme(const String& AText)
{
    // The "+" after the first letter demands a second character, so "C:\docs" does not match while
    // "ab:x" does.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    static const QRegularExpression hostPort(QStringLiteral("^([A-Za-z][A-Za-z0-9.\\-]*):[0-9]+(?:[/?#]|$)"));
    if (!scheme.match(AText).hasMatch())
        return false;
    // "localhost:8080/a" matches both patterns and captures "localhost", which is no opaque
    // scheme, so the result is false. "tel:5551234" also matches both, but "tel" is in the list,
    // so the result is true. "mailto:ann" has no digits after the colon, fails hostPort and is
    // true at once.
    const QRegularExpressionMatch host = hostPort.match(AText);
    return !host.hasMatch() || isOpaqueScheme(host.captured(1));
}

}  // namespace

// A text that names its own scheme is left alone: prefixing "https://x"
// would make "http://https://x".
String TvlCustomHyperLinkEditProperties::AddPrefixTo(const String& AText) const
{
    String result = AText.trimmed();
    if (!FPrefix.isEmpty() && !result.isEmpty() && !result.startsWith(FPrefix) && !hasScheme(result))
        result = (FPrefix + result).trimmed();
    return result;
}

bool IsOpenableHyperLink(const String& ALink)
{
    const QUrl url(ALink, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const String scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

TvlCustomEditClass TvlCustomHyperLinkEditProperties::GetContainerClass() const
{
    // Names the concrete TvlHyperLinkEdit, so an edit created from these properties has the
    // published class even when the properties object is of the custom base class.
    return [](TComponent* AOwner, bool AIsInplace) -> TvlCustomEdit* {
        return TvlCustomEdit::CreateInplace<TvlHyperLinkEdit>(AOwner, AIsInplace);
    };
}

uint32_t TvlCustomHyperLinkEditProperties::GetSupportedOperations() const
{
    const uint32_t inherited = TvlCustomTextEditProperties::GetSupportedOperations();
    return FSingleClick ? inherited | vlesoAlwaysHotTrack : inherited;
}

std::unique_ptr<TvlCustomEditViewInfo> TvlCustomHyperLinkEditProperties::CreateViewInfo() const
{
    auto info = std::make_unique<TvlHyperLinkEditViewInfo>();
    // A plain pointer to this object, without ownership: the properties must outlive the view
    // info. GetLinkColor and IsHotTrack cast it back without a check, so it must point to
    // hyperlink properties or be null.
    info->Properties = this;
    return info;
}

void TvlCustomHyperLinkEditProperties::ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                                                            TvlCustomEdit* AEdit) const
{
    // The prefix goes in before the inherited validation, so that validation sees the completed
    // address. With upOnlyOnExecute the value stays as typed and DoStart adds the prefix to its
    // own copy.
    if (FUsePrefix == upAlways)
        ADisplayValue = Variant(AddPrefixTo(VarToStr(ADisplayValue)));
    TvlCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AError, AEdit);
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomHyperLinkEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlCustomHyperLinkEditProperties>(AOwner);
}

const TClassInfo* TvlCustomHyperLinkEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlCustomHyperLinkEditProperties::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TvlCustomHyperLinkEditProperties>("TvlCustomHyperLinkEditProperties",
                                                            &TvlCustomTextEditProperties::StaticClassInfo())
            .Build();
    return info;
}

namespace {
constexpr const char* usePrefixNames[] = {"upAlways", "upOnlyOnExecute", "upNever"};
constexpr TEnumInfo usePrefixInfo{"TvlHyperLinkEditUsePrefix", usePrefixNames};
}  // namespace

const TClassInfo* TvlHyperLinkEditProperties::ClassInfo() const { return &StaticClassInfo(); }

const TClassInfo& TvlHyperLinkEditProperties::StaticClassInfo()
{
    using P = TvlHyperLinkEditProperties;
    using namespace vlTextEditPublished;
    // Each Stored call qualifies the property named just before it, so a new property must not be
    // placed between the two. The parent's class info is requested while this one is built, so it
    // exists first.
    static const TClassInfo info =
        TClassInfoBuilder<P>("TvlHyperLinkEditProperties", &TvlCustomHyperLinkEditProperties::StaticClassInfo())
            .Object("Alignment", &P::Alignment, &P::SetAlignment)
            .Stored([](const P& p) { return p.IsAlignmentStored(); })
            .Object("AssignedValues", &P::AssignedValues, &P::SetAssignedValues)
            .Bool("AutoComplete", &P::AutoComplete, &P::SetAutoComplete)
            .Stored(false)
            .Bool("AutoSelect", &P::AutoSelect, &P::SetAutoSelect, false)
            .Int("ClearKey", &P::ClearKey, &P::SetClearKey, TShortCut(0))
            .Enum("ImeMode", imeModeInfo, &P::ImeMode, &P::SetImeMode, imDontCare)
            .Str("ImeName", &P::ImeName, &P::SetImeName)
            .Bool("IncrementalSearch", &P::IncrementalSearch, &P::SetIncrementalSearch, true)
            .Int("LinkColor", &P::LinkColor, &P::SetLinkColor, TColor(clBlue))
            .Object("LookupItems", &P::LookupItems, &P::SetLookupItems)
            .Bool("LookupItemsSorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted, false)
            .Str("Prefix", &P::Prefix, &P::SetPrefix)
            .Stored(&P::IsPrefixStored)
            .Bool("ReadOnly", &P::ReadOnly, &P::SetReadOnly)
            .Stored([](const P& p) { return p.IsReadOnlyStored(); })
            .Bool("SingleClick", &P::SingleClick, &P::SetSingleClick, false)
            .Int("StartKey", &P::StartKey, &P::SetStartKey, TShortCut(scCtrl | 13))
            .Bool("UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
            .Stored([](const P& p) { return p.IsUseLeftAlignmentOnEditingStored(); })
            .Enum("UsePrefix", usePrefixInfo, &P::UsePrefix, &P::SetUsePrefix, upAlways)
            .Bool("ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter, false)
            .Build();
    return info;
}

std::unique_ptr<TvlCustomEditProperties> TvlHyperLinkEditProperties::NewInstance(TPersistent* AOwner) const
{
    return std::make_unique<TvlHyperLinkEditProperties>(AOwner);
}

// ---- view info and style -----------------------------------------------------------------

TColor TvlHyperLinkEditViewInfo::GetLinkColor() const
{
    const auto* p = static_cast<const TvlCustomHyperLinkEditProperties*>(Properties);
    const TColor color = p != nullptr ? p->LinkColor() : TColor(clBlue);
    // clBlue doubles as "no colour chosen": with a painter present it gives way to the painter's
    // hyperlink colour, even if it was set explicitly. Any other colour, such as clRed, is used as
    // it is.
    if (color == clBlue && Painter != nullptr)
        return Painter->DefaultHyperlinkTextColor();
    return color;
}

void TvlHyperLinkEditViewInfo::GetColorSettingsByPainter(TColor& ABackground, TColor& AText) const
{
    TvlCustomTextEditViewInfo::GetColorSettingsByPainter(ABackground, AText);
    // Replaces only the text colour; the background remains the one the inherited method settled
    // on.
    AText = GetLinkColor();
}

bool TvlHyperLinkEditViewInfo::IsHotTrack() const
{
    const auto* p = static_cast<const TvlCustomHyperLinkEditProperties*>(Properties);
    return TvlCustomTextEditViewInfo::IsHotTrack() || (p != nullptr && p->SingleClick());
}

void TvlHyperLinkEditViewInfo::PrepareCanvasFont(TvlCanvas* ACanvas) const
{
    TvlCustomTextEditViewInfo::PrepareCanvasFont(ACanvas);
    // The link look below is added only when no edit control stands behind the view info. A
    // selected item then keeps TextColor instead of the link colour, but is still underlined.
    if (Edit != nullptr)
        return;
    TFont* font = ACanvas->Canvas()->Font();
    TFontStyles style = font->Style();
    style.Include(fsUnderline);
    font->SetStyle(style);
    font->SetColor(IsSelected ? TextColor : GetLinkColor());
}

TColor TvlHyperLinkStyle::GetTextColor() const
{
    // In direct access mode the inherited colour is returned; otherwise the active properties
    // decide, with clBlue when the style belongs to no hyperlink edit.
    if (DirectAccessMode())
        return TvlEditStyle::GetTextColor();
    const auto* edit = dynamic_cast<const TvlCustomHyperLinkEdit*>(Edit());
    return edit != nullptr ? edit->ActiveProperties()->LinkColor() : TColor(clBlue);
}

TFontStyles TvlHyperLinkStyle::GetTextStyle() const
{
    TFontStyles style = TvlEditStyle::GetTextStyle();
    style.Include(fsUnderline);
    return style;
}

// ---- the control ---------------------------------------------------------------------

TvlCustomHyperLinkEdit::TvlCustomHyperLinkEdit(TComponent* AOwner, bool AIsInplace)
    : TvlCustomHyperLinkEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    // Initialize is called from the body of the outermost constructor, because virtual calls made
    // during a base constructor would not reach the derived overrides. A derived class must use
    // the deferring constructor and call Initialize itself, as TvlHyperLinkEdit does.
    Initialize();
}

TvlCustomHyperLinkEdit::TvlCustomHyperLinkEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomTextEdit(AOwner, AIsInplace, TDeferInitialize{}),
      LinkOpener([](const String& ALink) { ShellOpen(ALink); })
{
}

std::unique_ptr<TvlCustomEditProperties> TvlCustomHyperLinkEdit::CreateProperties()
{
    return std::make_unique<TvlCustomHyperLinkEditProperties>(this);
}

TvlHyperLinkEdit::TvlHyperLinkEdit(TComponent* AOwner, bool AIsInplace)
    : TvlHyperLinkEdit(AOwner, AIsInplace, TDeferInitialize{})
{
    Initialize();
}

TvlHyperLinkEdit::TvlHyperLinkEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize)
    : TvlCustomHyperLinkEdit(AOwner, AIsInplace, TDeferInitialize{})
{
}

std::unique_ptr<TvlCustomEditProperties> TvlHyperLinkEdit::CreateProperties()
{
    return std::make_unique<TvlHyperLinkEditProperties>(this);
}

void TvlCustomHyperLinkEdit::DoStart()
{
    // The handler of the edit's own properties and that of the repository item both run if both
    // are set, in this order. Either one suppresses the built-in opening.
    bool handled = false;
    if (Properties()->OnStartClick) {
        Properties()->OnStartClick(this);
        handled = true;
    }
    if (RepositoryItem() != nullptr) {
        auto* p = dynamic_cast<TvlCustomHyperLinkEditProperties*>(RepositoryItem()->Properties());
        if (p != nullptr && p->OnStartClick) {
            p->OnStartClick(this);
            handled = true;
        }
    }
    if (handled)
        return;
    // Works on a copy, so a prefix added here does not appear in the edit. With upNever,
    // "example.com" has no scheme, fails the test below and nothing opens.
    String link = Text().trimmed();
    if (ActiveProperties()->UsePrefix() != upNever)
        link = ActiveProperties()->AddPrefixTo(link);
    // Only web and mail addresses leave the program: a typed path or
    // program name is never started.
    if (!link.isEmpty() && IsOpenableHyperLink(link) && LinkOpener)
        LinkOpener(link);
}

void TvlCustomHyperLinkEdit::KeyDown(uint16_t& Key, TShiftState Shift)
{
    const TShortCut shortCut =
        ShortCut(Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl), Shift.Contains(ssAlt));
    // Zero means no shortcut, so a StartKey of 0 switches the key off. Clearing Key marks the
    // stroke as used, and the inherited handling is skipped.
    if (shortCut != 0 && shortCut == ActiveProperties()->StartKey()) {
        DoStart();
        Key = 0;
        return;
    }
    TvlCustomTextEdit::KeyDown(Key, Shift);
}

void TvlCustomHyperLinkEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomTextEdit::MouseDown(Button, Shift, X, Y);
    // Double clicks count only while SingleClick is off; otherwise MouseUp starts the link, and
    // one double click would start it here too. The client rectangle keeps clicks on the border
    // out.
    if (Button == mbLeft && Shift.Contains(ssDouble) && !ActiveProperties()->SingleClick() &&
        EditViewInfo() != nullptr && PtInRect(EditViewInfo()->ClientRect, TPoint{X, Y}))
        DoStart();
}

void TvlCustomHyperLinkEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TvlCustomTextEdit::MouseUp(Button, Shift, X, Y);
    // Starts on release and only with nothing selected, so dragging across the text to select it
    // does not open the link.
    if (Button == mbLeft && ActiveProperties()->SingleClick() && SelLength() == 0 && EditViewInfo() != nullptr &&
        PtInRect(EditViewInfo()->ClientRect, TPoint{X, Y}))
        DoStart();
}

void TvlCustomHyperLinkEdit::setHandCursor()
{
    // The cursor test respects a cursor set by the program and also makes a repeated call
    // harmless. MouseEnter and ActivateByMouse may both come here; without the test the second
    // call would save the hand itself as the screen cursor to restore.
    if (!ActiveProperties()->SingleClick() || Cursor() != crDefault)
        return;
    FSavedCursor = Screen != nullptr ? Screen->Cursor() : crDefault;
    FHandCursorSet = true;
    if (InnerEdit() != nullptr)
        InnerEdit()->GetControl()->SetCursor(crHandPoint);
    SetCursor(crHandPoint);
    if (Screen != nullptr)
        Screen->SetCursor(crHandPoint);
}

void TvlCustomHyperLinkEdit::MouseEnter(TControl* AControl)
{
    TvlCustomTextEdit::MouseEnter(AControl);
    setHandCursor();
}

void TvlCustomHyperLinkEdit::MouseLeave(TControl* AControl)
{
    TvlCustomTextEdit::MouseLeave(AControl);
    // The flag, not SingleClick, decides, so the cursor is restored even if SingleClick was
    // switched off meanwhile. The control returns to crDefault because setHandCursor requires that
    // value beforehand; only the screen cursor needs a saved one.
    if (!FHandCursorSet)
        return;
    FHandCursorSet = false;
    if (InnerEdit() != nullptr)
        InnerEdit()->GetControl()->SetCursor(crDefault);
    SetCursor(crDefault);
    if (Screen != nullptr)
        Screen->SetCursor(FSavedCursor);
}

void TvlCustomHyperLinkEdit::ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData)
{
    TvlCustomTextEdit::ActivateByMouse(AShift, AX, AY, AEditData);
    setHandCursor();
}

void TvlCustomHyperLinkEdit::SelectAll()
{
    // MouseUp needs an empty selection to start the link, so selecting everything in an in-place
    // edit would block the single click.
    if (IsInplace() && ActiveProperties()->SingleClick())
        return;
    TvlCustomTextEdit::SelectAll();
}

void TvlCustomHyperLinkEdit::PropertiesChanged(TObject* Sender)
{
    TvlCustomTextEdit::PropertiesChanged(Sender);
    // The link colour lives in the properties but is read through the style's GetTextColor, so a
    // change of properties has to be handled as a style change too.
    ContainerStyleChanged(Style());
}

void TvlCustomHyperLinkEdit::UpdateInnerEditAppearance()
{
    TvlCustomTextEdit::UpdateInnerEditAppearance();
    IvlInnerTextEdit* inner = InnerTextEdit();
    const auto* info = dynamic_cast<const TvlHyperLinkEditViewInfo*>(ViewInfo());
    if (inner == nullptr || info == nullptr)
        return;
    TFont* font = inner->GetControl()->Font();
    TFontStyles style = font->Style();
    style.Include(fsUnderline);
    const TColor color = info->GetLinkColor();
    // Leaves the font untouched when it already has the link look. Otherwise both changes are made
    // under one repaint lock, which must be released after them.
    if (font->Style() == style && font->Color() == color)
        return;
    LockInnerEditRepainting();
    font->SetStyle(style);
    font->SetColor(color);
    UnlockInnerEditRepainting();
}

// ---- filter helper and unit ---------------------------------------------------------------

const TClassInfo& TvlFilterHyperLinkEditHelper::HelperClass() const
{
    static const TClassInfo info{String::fromLatin1("TvlFilterHyperLinkEditHelper"),
                                 &TvlFilterTextEditHelper::StaticClassInfo(), {}};
    return info;
}

const TvlFilterHyperLinkEditHelper* TvlFilterHyperLinkEditHelper::Instance()
{
    // One shared instance, so that registering and unregistering in AddvlHyperLinkEditUnit pass
    // the same pointer.
    static const TvlFilterHyperLinkEditHelper instance;
    return &instance;
}

TvlClass TvlFilterHyperLinkEditHelper::FilterEditClass() const
{
    return &TvlHyperLinkEditProperties::StaticClassInfo();
}

void AddvlHyperLinkEditUnit(TStartupList& AList)
{
    AList.Add(
        QStringLiteral("vlHyperLinkEdit"),
        [] {
            RegisterEditProperties(&TvlHyperLinkEditProperties::StaticClassInfo(),
                                   GetResourceString(vlEditConsts::svlSEditRepositoryHyperLinkItem),
                                   [](TPersistent* AOwner) { return std::make_unique<TvlHyperLinkEditProperties>(AOwner); });
            GetFilterEditsController()->Register(&TvlHyperLinkEditProperties::StaticClassInfo(),
                                                 TvlFilterHyperLinkEditHelper::Instance());
        },
        [] {
            // Undoes the registration in reverse: the filter helper goes first, then the
            // properties class it was registered for.
            GetFilterEditsController()->Unregister(&TvlHyperLinkEditProperties::StaticClassInfo(),
                                                   TvlFilterHyperLinkEditHelper::Instance());
            UnregisterEditProperties(&TvlHyperLinkEditProperties::StaticClassInfo());
        });
}
