// vlMRUEdit.h - the recent-items editor: a combo box whose list holds the
// texts committed in it, newest first, cut to a maximum length, with an
// ellipsis button of its own beside the drop-down button.
#pragma once
#include "ui/editors/vlDropDownEdit.h"
#include "ui/editors/vlFilterControlUtils.h"

class TStartupList;
class TvlCustomMRUEditProperties;

using TvlMRUEditDeleteLookupItemEvent =
    TDelegate<void(TvlCustomMRUEditProperties* AProperties, int AItemIndex)>;

class TvlCustomMRUEditProperties : public TvlCustomComboBoxProperties {
public:
    explicit TvlCustomMRUEditProperties(TPersistent* AOwner);
    String ClassName() const override { return String::fromLatin1("TvlCustomMRUEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();
    void Assign(const TPersistent* Source) override;

    // 0: no limit. A negative count is 0; a lower one trims the list.
    int MaxItemCount() const { return FMaxItemCount; }
    void SetMaxItemCount(int Value);
    bool ShowEllipsis() const { return FShowEllipsis; }
    void SetShowEllipsis(bool Value);

    // Puts AText at the top: an entry matching it in any letter case moves
    // up keeping its spelling; a new one is inserted and the list trimmed.
    virtual void AddItem(const String& AText, bool ANotify);
    virtual void DoNewLookupDisplayText(const String& AText);
    // Drops the oldest entries beyond MaxItemCount, telling each first.
    void TrimItems();

    TvlCustomEditClass GetContainerClass() const override;
    // An in-place editor's properties take a copy of this list.
    void Update(TvlCustomEditProperties* AProperties) override;

    // The ellipsis button's event (the editor is the Sender).
    TNotifyEvent OnButtonClick;
    TvlMRUEditDeleteLookupItemEvent OnDeleteLookupItem;

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;

private:
    int FMaxItemCount = 0;
    bool FShowEllipsis = true;
};

class TvlMRUEditProperties : public TvlCustomMRUEditProperties {
public:
    using TvlCustomMRUEditProperties::TvlCustomMRUEditProperties;
    String ClassName() const override { return String::fromLatin1("TvlMRUEditProperties"); }
    const TClassInfo* ClassInfo() const override;
    static const TClassInfo& StaticClassInfo();

protected:
    std::unique_ptr<TvlCustomEditProperties> NewInstance(TPersistent* AOwner) const override;
};

class TvlCustomMRUEdit : public TvlCustomComboBox {
public:
    explicit TvlCustomMRUEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlCustomMRUEdit"); }
    TvlCustomMRUEditProperties* Properties() const
    {
        return static_cast<TvlCustomMRUEditProperties*>(TvlCustomEdit::Properties());
    }
    TvlCustomMRUEditProperties* ActiveProperties() const
    {
        return static_cast<TvlCustomMRUEditProperties*>(TvlCustomEdit::ActiveProperties());
    }

    // A committed text: told as new when not listed, then put on top.
    virtual void AddItem(const String& AText);
    void SetDisplayValue(const Variant& V) override;
    void DblClick() override;

protected:
    TvlCustomMRUEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
    void DoButtonClick(int AButtonVisibleIndex) override;
    void DoEditKeyDown(uint16_t& Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    void HandleSelectItem(TObject* Sender) override;

private:
    // Double-click cycling through the items is no choice of the user's.
    bool FCycling = false;
};

class TvlMRUEdit : public TvlCustomMRUEdit {
public:
    explicit TvlMRUEdit(TComponent* AOwner, bool AIsInplace = false);
    String ClassName() const override { return String::fromLatin1("TvlMRUEdit"); }
    TvlMRUEditProperties* Properties() const
    {
        return static_cast<TvlMRUEditProperties*>(TvlCustomEdit::Properties());
    }

protected:
    TvlMRUEdit(TComponent* AOwner, bool AIsInplace, TDeferInitialize);
    std::unique_ptr<TvlCustomEditProperties> CreateProperties() override;
};

// Registers "MRUEdit" with the text editor's filter helper.
void AddvlMRUEditUnit(TStartupList& AList);
