// The view controller's cell hints: the whole text of a cell that shows it
// cut, in a hint window laid over the cell's text, kept while the pointer
// stays in the cell and the site stays the window under it.
#include "platform/controls/Forms.h"
#include "ui/foundation/vlContainer.h"
#include "ui/grid/vlGridCustomView.h"

namespace {

// The frame the platform's hint window draws around its text.
constexpr int hintWindowBorder = 1;
// Single-line hints are measured without a wrapping width.
constexpr int unlimitedHintWidth = 2147483647 / 20;
constexpr int hintCheckInterval = 100;

}  // namespace

bool TvlCustomGridController::CanShowHint() const
{
    TvlGridSite* site = Site();
    // The site must be the window under the pointer while this application
    // is active.
    if (site == nullptr || !CanHotTrackControl(site))
        return false;
    TCustomForm* form = GetParentForm(site);
    return form == nullptr || form->FormStyle() == fsMDIForm || !form->HandleAllocated() ||
           form->Widget()->isActiveWindow();
}

bool TvlCustomGridController::ContainsPoint(const TPoint& P)
{
    if (FHintCellViewInfo != nullptr)
        return FHintCellViewInfo->ContainsPoint(P);
    if (FHintArea.IsEmpty()) {
        return Site() != nullptr && PtInRect(Site()->ClientRect(), P);
    }
    return PtInRect(FHintArea, P);
}

void TvlCustomGridController::ShowHint(const TRect& AHintArea, const TRect& ATextArea, TvlCustomGridViewCellViewInfo* ACell,
                                       TFont* AFont, bool AMultiLine, const String& AText)
{
    if (!CanShowHint())
        return;
    TvlGridSite* site = GridView()->ViewInfo()->Site();
    if (FHintWindow == nullptr) {
        FHintWindow = std::make_unique<THintWindow>(nullptr);
        FHintWindow->SetColor(Application != nullptr ? Application->HintColor() : clInfoBk);
    } else if (FHintWindow->Visible() && FHintText == AText && FHintTextArea == ATextArea) {
        return;
    } else {
        EndMouseTracking(this);
    }
    FHintTextArea = ATextArea;
    if (AFont != nullptr)
        FHintWindow->Font()->Assign(AFont);
    TRect r = FHintWindow->CalcHintRect(AMultiLine ? ATextArea.Width() : unlimitedHintWidth, AText, nullptr);
    r.Right -= 6;
    r.Bottom -= 2;
    const TPoint origin = site->ClientToScreen(ATextArea.TopLeft());
    OffsetRect(r, origin.X, origin.Y);
    InflateRect(r, hintWindowBorder + 2, hintWindowBorder + 2);
    MakeVisibleOnDesktop(r, r.TopLeft());
    r.Bottom -= 4;

    THintInfo info;
    if (!PrepareHintWindow(info, FHintWindow, site, AText, r))
        return;
    FHintArea = AHintArea;
    FHintCellViewInfo = ACell;
    FHintText = info.HintStr;
    ActivateHintWindow(FHintWindow.get(), r, info.HintStr);
    BeginMouseTracking(site, AHintArea, this);
    if (FHintCheckerTimer == nullptr) {
        FHintCheckerTimer = std::make_unique<TvlTimer>(nullptr);
        FHintCheckerTimer->SetInterval(hintCheckInterval);
        FHintCheckerTimer->SetOnTimer(TNotifyEvent(this, &TvlCustomGridController::hintCheckerTick));
    }
    FHintCheckerTimer->SetEnabled(true);
}

void TvlCustomGridController::hintCheckerTick(TObject*)
{
    if (!CanShowHint())
        HideHint();
}

void TvlCustomGridController::HideHint()
{
    // The checker hides the hint from its own tick: it is stopped, not
    // freed, so that the tick never returns into a freed timer.
    if (FHintCheckerTimer != nullptr)
        FHintCheckerTimer->SetEnabled(false);
    EndMouseTracking(this);
    FHintCellViewInfo = nullptr;
    FHintArea = TRect();
    FHintTextArea = TRect();
    FHintText.clear();
    if (FHintWindow != nullptr && FHintWindow->Visible())
        FHintWindow->SetVisible(false);
}
