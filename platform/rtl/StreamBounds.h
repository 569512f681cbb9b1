// StreamBounds.h - how much a stream being read can still hold, so that a
// reader refuses a count from the bytes before it allocates for it.
#pragma once
#include <cstdint>

class TStream;

// Whether ACount items of AUnitSize bytes fit between the stream's position
// and its end. A stream that cannot seek holds as much as is asked for: its
// readers read in pieces, which still bounds what a false count allocates.
bool StreamHoldsCount(TStream* AStream, int64_t ACount, int64_t AUnitSize = 1);
