/*
 * Builds a data controller for its owner and makes it active.
 */
#include "ui/data/vlData.h"

TvlDataController::TvlDataController(IvlDataControllerOwner* AOwner) : TvlCustomDataController(AOwner)
{
    SetActiveState(true);
}
