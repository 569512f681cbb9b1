// FFDecodeAdts.h - the frames of sound with headers of their own (AAC's
// ADTS) in a packet of the user's file, counted from its bytes alone.
#pragma once
#include <cstdint>

// How many frames of sound with headers of their own a packet of `size`
// bytes holds one after another; 0 when it holds something else.
int adtsFrames(const uint8_t* data, int size);
