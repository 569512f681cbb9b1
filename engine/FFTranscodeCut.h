// FFTranscodeCut.h - what a container says of its own length, read from the
// file's bytes, to tell a file cut short where its demuxer ends it quietly.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

// Reads `count` bytes at `pos` into `data`; false unless all of them were
// read. The readers below ask only for bytes inside the file's size, a few
// at a time.
using TCutReadAt = std::function<bool(int64_t pos, uint8_t* data, int count)>;

// A Matroska segment whose stated size reaches past the file's end.
bool segmentPastEnd(const TCutReadAt& readAt, int64_t size);
// An AVI whose chain of RIFF chunks reaches past the file's end.
bool riffPastEnd(const TCutReadAt& readAt, int64_t size);
// An MP4 whose chain of boxes reaches past the file's end at a box holding
// samples or their index.
bool boxPastEnd(const TCutReadAt& readAt, int64_t size);
// An MP4 written in fragments, each with its own index: its header states
// no length of the whole. Told by its movie box, or by a fragment met
// before it.
bool mp4InFragments(const TCutReadAt& readAt, int64_t size);
// A transport stream whose last packet reaches past the file's end.
bool lastPacketCut(const TCutReadAt& readAt, int64_t size);
// A program stream whose last pack reaches past the file's end.
bool packPastEnd(const TCutReadAt& readAt, int64_t size);

// The reader of the container the demuxer name (the library's) tells: true
// when the file of `size` bytes was cut short; false when it was not, when
// its container states nothing or when the bytes make no sense.
bool containerPastEnd(std::string_view format, const TCutReadAt& readAt, int64_t size);
