// FFRecordingsLength.h - how long a conversion of a whole file runs, measured
// as the file is opened: as its header says, or, for recordings joined end to
// end, across the places where its clock starts again, on the timeline the
// conversion places its packets by.
#pragma once
#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/FFRecordingsTimeline.h"

// TFileStreamInfo::Length of an opened container: µs, -1 when unknown.
int64_t ConvertedLengthOf(const AVFormatContext* ctx, int64_t fileSize, const AVIOInterruptCB& interrupt);

// What the recordings' timeline is told of a stream, and of one of its
// packets (whose decoding or presentation time is known).
TTimelineStream TimelineStreamOf(const AVStream* st);
TTimelinePacket TimelinePacketOf(const AVStream* st, const AVPacket* packet);
