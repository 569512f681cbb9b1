// FuzzTimeline.h - bytes read as recordings joined end to end for the
// recordings' timeline: a few streams, then packets whose times come and go
// as damaged or joined files' do, the bytes themselves also read as a
// packet's pictures and frames of sound. Used by the fuzz target and the
// fixed-seed mutation test alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/FFRecordingsTimeline.h"

// A starting input: streams as `streams` (one byte each: bit 0 a picture
// stream, the rest its frame's milliseconds), then packets of 9 bytes: the
// stream, the decoding time's step (ms, signed; with the stream's top bit
// an absolute time of seconds instead), the presentation time's distance
// from it (ms, signed), the stated length (ms), the size (bytes) and the
// frames counted.
inline std::string FuzzTimelinePackets(const std::string& streams, const std::vector<std::vector<int>>& packets)
{
    std::string bytes;
    bytes += char(streams.size());
    bytes += streams;
    for (const std::vector<int>& p : packets) {
        for (size_t i = 0; i < 9; ++i)
            bytes += char(i < p.size() ? p[i] : 0);
    }
    return bytes;
}

// Reads the bytes through the timeline; an empty text when it keeps its
// promises: every stream's placed decoding times run on, never back, the
// counts of pictures and frames fit the bytes, and the length is no less
// than nothing.
inline std::string FuzzTimelineRun(const uint8_t* data, size_t size)
{
    const int whole = int(std::min<size_t>(size, 1 << 20));
    if (mpegVideoPictures(data, whole) * 4 > whole || mpegAudioFrames(data, whole) * 4 > whole + 2881)
        return "more pictures or frames counted than the bytes hold";
    if (size < 1)
        return {};
    const size_t streams = std::min<size_t>(data[0] % 5, size - 1);
    TRecordingsTimeline timeline(1000000);
    for (size_t i = 0; i < streams; ++i)
        timeline.AddStream(int(i), TTimelineStream{(data[1 + i] & 1) != 0, int64_t(data[1 + i] >> 1) * 1000,
                                                  int64_t(data[1 + i]) * 4000});
    std::vector<int64_t> times(8, 0), placed(8, INT64_MIN);
    for (size_t at = 1 + streams; at + 9 <= size; at += 9) {
        const uint8_t* p = data + at;
        const int stream = p[0] & 7;
        int16_t step = 0, shown = 0;
        std::memcpy(&step, p + 1, 2);
        std::memcpy(&shown, p + 3, 2);
        int64_t& time = times[size_t(stream)];
        time = (p[0] & 0x80) ? int64_t(uint16_t(step)) * 1000000 : time + int64_t(step) * 1000;
        TTimelinePacket packet;
        packet.Stream = stream;
        packet.DecodeAt = time;
        packet.ShowAt = time + int64_t(shown) * 1000;
        packet.Stated = int64_t(p[5]) * 1000;
        packet.Size = p[6] | p[7] << 8;
        packet.Frames = p[8];
        const bool known = timeline.Knows(stream);
        const int64_t shift = timeline.Place(packet);
        const int64_t decoded = packet.DecodeAt + shift;
        if (known && decoded < placed[size_t(stream)])
            return "a stream's decoding time went back at byte " + std::to_string(at);
        if (known)
            placed[size_t(stream)] = decoded;
    }
    const std::optional<int64_t> start = timeline.Start(), end = timeline.End();
    if (start.has_value() != end.has_value() || (start && *end < *start))
        return "the length is less than nothing";
    return {};
}

// The starting inputs: two streams (pictures of 40 ms, sound of 21 ms).
inline std::vector<std::string> FuzzTimelineSeeds()
{
    const std::string streams{char(40 << 1 | 1), char(21 << 1)};
    std::vector<std::vector<int>> joined;
    for (int recording = 0; recording < 3; ++recording) {
        // Each recording's clock starts at 1 s again: 9 frames of sound, 5
        // pictures.
        joined.push_back({0x81, 1, 0, 0, 0, 21, 50, 0, 1});
        joined.push_back({0x80, 1, 0, 0, 0, 40, 100, 0, 1});
        for (int i = 1; i < 5; ++i)
            joined.push_back({0, 40, 0, 0, 0, 40, 100, 0, 1});
        for (int i = 1; i < 9; ++i)
            joined.push_back({1, 21, 0, 0, 0, 21, 50, 0, 1});
    }
    // The first recording's last picture after the next one's first sound.
    std::vector<std::vector<int>> held = joined;
    const std::vector<int> last = held[5];
    held.erase(held.begin() + 5);
    held.insert(held.begin() + 14, last);
    // A picture 3.6 s ahead, then back.
    std::vector<std::vector<int>> damaged = joined;
    damaged[4] = {0, 0x10, 0x0E, 0, 0, 40, 100, 0, 1};
    return {FuzzTimelinePackets(streams, joined), FuzzTimelinePackets(streams, held),
            FuzzTimelinePackets(streams, damaged), std::string("\x00\x00\x01\x00\xff\xfb\x90\x00", 8)};
}
