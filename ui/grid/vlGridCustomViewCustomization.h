// vlGridCustomViewCustomization.h - the customization form: a tool window
// above the grid's form that lists the items a view hides, for the user to
// drag them back onto the view (and headers from the view onto it), and
// the owner-drawn item list boxes inside it.
#pragma once
#include <memory>

#include "platform/controls/Forms.h"
#include "ui/controls/vlListBox.h"
#include "ui/controls/vlPC.h"
#include "ui/grid/vlGridCustomView.h"

class TvlCustomGridItemsListBox;

// Made, placed and freed by the view's controller while customization is
// on. Build it with Initialize after construction (the parts it makes are
// chosen by virtual operations).
class TvlCustomGridCustomizationForm : public TForm {
public:
    explicit TvlCustomGridCustomizationForm(TvlCustomGridController* AController);
    ~TvlCustomGridCustomizationForm() override;
    String ClassName() const override { return String::fromLatin1("TvlCustomGridCustomizationForm"); }
    void Initialize();

    TvlCustomGridController* Controller() const { return FController; }
    TvlCustomGridView* GridView() const;
    TvlPageControl* PageControl() const { return FPageControl; }
    int ContentOffset() const { return FContentOffset; }
    TvlTimer* VisibilityTimer() const { return FVisibilityTimer.get(); }

    // The height of "Qq" in the form's font, divided by 6.
    virtual void CalculateConsts();
    virtual void CreateControls();
    virtual void RefreshData() {}
    virtual void GetContentBounds(TRect& R);
    virtual void GetPageControlBounds(TRect& R) { GetContentBounds(R); }
    virtual void InitPageControl() {}
    virtual void RefreshItems() {}
    // The items list box of the form, nullptr when it has none.
    virtual TvlCustomGridItemsListBox* ItemsListBox() const { return nullptr; }

    TvlTabSheet* CreatePage(const String& ACaption, bool AVisible);
    // Makes ASheet the active page when its tab is visible.
    void ActivatePage(TvlTabSheet* ASheet);
    // Shows the form without taking the activation from the grid's form.
    void ShowWithoutActivation();
    // One tick of the visibility check.
    void VisibilityTimerTick(TObject* Sender);
    // The controller lets the form go: it no longer reports to it.
    void detachController();

protected:
    std::unique_ptr<QWidget> CreateWidget(QWidget* ParentWidget) override;
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;

private:
    TvlCustomGridController* FController;
    std::unique_ptr<TvlTimer> FVisibilityTimer;
    int FContentOffset = 0;
    TvlPageControl* FPageControl = nullptr;  // owned by the form as a component
};

// The list of a customization form's page: item captions with the items
// attached, sorted, drawn by DrawItem. A left press on an entry is
// remembered (here: the inner list comes from the list box's own
// constructor), and moving away from it starts dragging the entry.
class TvlCustomGridItemsListBox : public TvlListBox {
public:
    TvlCustomGridItemsListBox(TComponent* AOwner, TvlCustomGridView* AGridView);
    String ClassName() const override { return String::fromLatin1("TvlCustomGridItemsListBox"); }
    TvlCustomGridView* GridView() const { return FGridView; }
    int PressedIndex() const { return FPressedIndex; }
    // The item object of the selected entry; nullptr when none is.
    TObject* SelectedItem() const;
    int IndexOfItem(TObject* AItem) const;
    // Keeps the top and the selected index while the entries are made anew.
    void RefreshItems();
    void PaintItem(TvlCanvas* ACanvas, const TRect& R, TObject* AItem);

    virtual int CalcItemHeight();
    virtual void RefreshItemsList() = 0;
    // The hit test that starts dragging the selected entry.
    virtual std::unique_ptr<TvlCustomGridHitTest> GetDragAndDropHitTest() = 0;
    virtual void DrawItem(TvlCanvas* ACanvas, const TRect& R, bool ASelected, int AIndex);
    bool DoDrawItem(TvlCanvas* ACanvas, int AIndex, TOwnerDrawState AState, const TRect& ARect) override;

protected:
    // The rows are measured again when the window is made and whenever the
    // look changes (the header-like entries follow the painter's borders).
    void InitControl() override;
    void LookAndFeelChanged(TvlLookAndFeel* Sender, TvlLookAndFeelValues AChangedValues) override;
    // A one-pixel frame surrounds the entries: a single line when the
    // look's borders are thicker than that, else the skin's frame or a
    // sunken edge.
    void GetBorderExtent(TRect& R) override;
    void Paint() override;
    // The frame follows the bottom edge as the form is sized.
    bool NeedsRedrawOnResize() const override { return true; }
    void KeyDown(uint16_t& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage& Message) override;

private:
    void startDragging();
    void takeColourFromLook();

    TvlCustomGridView* FGridView;
    int FPressedIndex = -1;
    TPoint FPressPoint;
};
