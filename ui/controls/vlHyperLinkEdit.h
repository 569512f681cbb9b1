// vlHyperLinkEdit.h - the hyperlink editor: a text editor whose text is a
// link, drawn underlined in the link colour and opened by a key, a double
// click or a single click. Only web and mail links are ever handed on.
#pragma once
#include <functional>
#include <utility>

#include "ui/editors/vlFilterControlUtils.h"
#include "ui/editors/vlTextEdit.h"

class TStartupList;

enum TvlHyperLinkEditUsePrefix { upAlways, upOnlyOnExecute, upNever };

class TvlCustomHyperLinkEditProperties : public TvlCustomTextEditProperties {
public:
    explicit TvlCustomHyperLinkEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomHyperLinkEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    bool SingleClick() const { return FSingleClick; }
    void SetSingleClick(bool Value);
    TColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TColor Value);
    const String& Prefix() const { return FPrefix; }
    void SetPrefix(const String& Value) { FPrefix = Value; }
    // Written only when it differs from the current text of the default.
    bool IsPrefixStored() const;
    TShortCut StartKey() const { return FStartKey; }
    void SetStartKey(TShortCut Value) { FStartKey = Value; }
    TvlHyperLinkEditUsePrefix UsePrefix() const { return FUsePrefix; }
    void SetUsePrefix(TvlHyperLinkEditUsePrefix Value) { FUsePrefix = Value; }
    // True unless UsePrefix is upNever; True sets upAlways, False upNever.
    bool AutoComplete() const { return FUsePrefix != upNever; }
    void SetAutoComplete(bool Value) { FUsePrefix = Value ? upAlways : upNever; }

    // The text trimmed, with Prefix in front unless it already starts with
    // it or names its own scheme ("https://", "mailto:" in any case).
    virtual String AddPrefixTo(const String& AText) const;

    TvlCustomEditClass GetContainerClass() const override;
    uint32_t GetSupportedOperations() const override;
    std::unique_ptr<TvlCustomEditViewInfo> CreateViewInfo() const override;
    void ValidateDisplayValue(Variant& ADisplayValue, String& AErrorText, bool& AError,
                              TvlCustomEdit* AEdit) const override;

    TNotifyEvent OnStartClick;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    bool FSingleClick = false;
    TColor FLinkColor = clBlue;
    String FPrefix;
    TShortCut FStartKey = scCtrl | 13;
    TvlHyperLinkEditUsePrefix FUsePrefix = upAlways;
};

class TvlHyperLinkEditProperties : public TvlCustomHyperLinkEditProperties {
public:
    using TvlCustomHyperLinkEditProperties::TvlCustomHyperLinkEditProperties;
    String ClassName() const override { return String::fromLatin1("TvlHyperLinkEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

// Whether a link may be handed to the desktop: an http or https address
// with a host, or a mail address. Local files and programs never are.
bool IsOpenableHyperLink(const String& ALink);

class TvlHyperLinkEditViewInfo : public TvlCustomTextEditViewInfo {
public:
    String ClassName() const override { return String::fromLatin1("TvlHyperLinkEditViewInfo"); }
    void GetColorSettingsByPainter(TColor& ABackground, TColor& AText) const override;
    bool IsHotTrack() const override;
    bool IsHotTrackAt(const TPoint&) const override { return IsHotTrack(); }
    // Both forms: painting reaches the one of the editor view info.
    void PrepareCanvasFont(TvlCanvas* ACanvas) override { std::as_const(*this).PrepareCanvasFont(ACanvas); }
    void PrepareCanvasFont(TvlCanvas* ACanvas) const override;
    // LinkColor; clBlue gives way to the look's hyperlink colour.
    virtual TColor GetLinkColor() const;
};

// The link colour and an underline as a style. The editor framework makes
// every editor's styles as edit styles, so editors do not take this class
// yet; it serves where a style of it is made, and the standalone editor
// gives its inner edit the same look itself.
class TvlHyperLinkStyle : public TvlEditStyle {
public:
    using TvlEditStyle::TvlEditStyle;
    String ClassName() const override { return String::fromLatin1("TvlHyperLinkStyle"); }
    TColor GetTextColor() const override;
    TFontStyles GetTextStyle() const override;
};

// Hands a checked link to the desktop.
using TvlHyperLinkOpener = std::function<void(const String& ALink)>;

class TvlCustomHyperLinkEdit : public TvlCustomTextEdit {
public:
    explicit TvlCustomHyperLinkEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomHyperLinkEdit"); }
    TvlCustomHyperLinkEditProperties* Properties() const
    {
        return static_cast<TvlCustomHyperLinkEditProperties*>(TvlCustomTextEdit::Properties());
    }
    TvlCustomHyperLinkEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomHyperLinkEditProperties*>(TvlCustomTextEdit::ActiveProperties());
    }

    // Runs OnStartClick, or opens the link (prefixed as UsePrefix says)
    // when no handler is assigned and the link may be opened.
    virtual void DoStart();
    void SelectAll() override;
    void ActivateByMouse(TShiftState AShift, int AX, int AY, TvlCustomEditData*& AEditData) override;
    void KeyDown(uint16_t& Key, TShiftState Shift) override;

    // How links are opened: the desktop's shell unless replaced.
    TvlHyperLinkOpener LinkOpener;

protected:
    TvlCustomHyperLinkEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    TvlContainerStyleClass GetStyleClass() const override { return &vlCreateContainerStyle<TvlHyperLinkStyle>; }
    void PropertiesChanged(TObject* Sender) override;
    // The inner edit shows the text as a link: underlined, in the link colour.
    void UpdateInnerEditAppearance() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

private:
    void setHandCursor();
    TCursor FSavedCursor = crDefault;
    bool FHandCursorSet = false;
};

class TvlHyperLinkEdit : public TvlCustomHyperLinkEdit {
public:
    explicit TvlHyperLinkEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlHyperLinkEdit"); }
    TvlHyperLinkEditProperties* Properties() const
    {
        return static_cast<TvlHyperLinkEditProperties*>(TvlCustomTextEdit::Properties());
    }

protected:
    TvlHyperLinkEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// Filter values of a link column are typed into a hyperlink editor.
class TvlFilterHyperLinkEditHelper : public TvlFilterTextEditHelper {
public:
    const TClassInfo& HelperClass() const override;
    static const TvlFilterHyperLinkEditHelper* Instance();
    TvlClass FilterEditClass() const override;
};

// Registers "HyperLink" and its filter helper.
void AddvlHyperLinkEditUnit(TStartupList& AList);
