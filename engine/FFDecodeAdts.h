// FFDecodeAdts.h - the frames of sound with headers of their own (AAC's
// ADTS) in a packet of the user's file, counted from its bytes alone.
#pragma once
#include <cstdint>

// How many frames of sound with headers of their own a packet of `size`
// bytes holds one after another, filling it exactly; 0 when it holds
// something else, or a frame cut short or stating a length shorter than
// its own header.
int adtsFrames(const uint8_t* data, int size);
