// vlGridCustomTableViewKeys.h - the shift states the record view's key and
// press rules compare: of a shift state only Shift, Alt and Ctrl count.
#pragma once
#include <initializer_list>

#include "platform/controls/Messages.h"

// AShift reduced to Shift, Alt and Ctrl.
TShiftState vlGridKeyShift(TShiftState AShift);
// The keys held in AShift are exactly AItems.
bool vlGridIsShift(TShiftState AShift, std::initializer_list<TShiftStateItem> AItems);
