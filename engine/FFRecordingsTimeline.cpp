#include "engine/FFRecordingsTimeline.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Times far past any recording's (from damaged bytes) held where adding or
// subtracting two of them cannot overflow.
int64_t bounded(int64_t us)
{
    constexpr int64_t far = int64_t(1) << 60;
    return std::clamp(us, -far, far);
}

}  // namespace

TRecordingsTimeline::TRecordingsTimeline(int64_t jump) : FJump(std::clamp<int64_t>(jump, 1, int64_t(1) << 50)) {}

void TRecordingsTimeline::AddStream(int index, const TTimelineStream& stream)
{
    if (index < 0 || index > (1 << 16))
        return;
    if (FStreams.size() <= size_t(index))
        FStreams.resize(size_t(index) + 1);
    TState& s = FStreams[size_t(index)];
    s = TState{};
    s.Described = true;
    s.Model = stream;
    s.Model.Frame = std::clamp<int64_t>(stream.Frame, 0, FJump);
    s.Model.BitRate = std::max<int64_t>(0, stream.BitRate);
    s.Shift = FShift;
    s.Recording = FRecording;
}

bool TRecordingsTimeline::Knows(int index) const
{
    return index >= 0 && size_t(index) < FStreams.size() && FStreams[size_t(index)].Described;
}

int64_t TRecordingsTimeline::ShiftOf(int index) const
{
    return Knows(index) && FStreams[size_t(index)].Read ? FStreams[size_t(index)].Shift : FShift;
}

// How long a stream's last packet lasts where its clock stops after it: as
// long as it says; a picture at the stream's rate; the frames of sound
// counted in it; sound of a steady rate as long as the bytes since its
// clock started take at that rate, less the time passed since (a packet of
// a transport stream holds the tail of the frame before and the frames
// starting in it, its time the first one's); else as long as its bytes
// took before, or take at the stated rate.
int64_t TRecordingsTimeline::lastLasts(const TState& s, int64_t stated, int frames) const
{
    if (stated > 0)
        return std::min(stated, FJump);
    const int64_t frame = s.Model.Frame;
    if (frame > 0 && frames > 0)
        return std::min(frame * frames, FJump);
    if (s.Model.Picture && frame > 0)
        return frame;
    const int64_t rate = s.Model.BitRate;
    if (frame > 0 && rate > 0) {
        const int64_t lasts = int64_t(double(s.RunBytes) * 8e6 / double(rate)) - (s.Raw - s.RunStart);
        if (lasts > 0 && lasts <= FJump)
            return lasts;
    }
    if (s.TimedBytes > 0 && s.TimedLength > 0)
        return std::min(int64_t(double(s.Size) * double(s.TimedLength) / double(s.TimedBytes)), FJump);
    if (rate > 0)
        return std::min(int64_t(double(s.Size) * 8e6 / double(rate)), FJump);
    return frame;
}

// Where the next recording starts, on the conversion's clock, for the
// stream that shows it first: after every stream of the recording before
// ends, each taken to start the next one where it started that one beside
// the others (its sound a little before its pictures, say); a stream still
// in an older recording is taken to start with the first one.
int64_t TRecordingsTimeline::startAfter(const TState& first) const
{
    int64_t start = first.Read ? first.Decoded + first.Lasts : FStart.value_or(0);
    for (const TState& s : FStreams) {
        if (!s.Read)
            continue;
        const int64_t ends = s.Decoded + s.Lasts;
        start = std::max(start, first.Read && s.Recording == first.Recording ? ends - s.Began + first.Began : ends);
    }
    return bounded(start);
}

int64_t TRecordingsTimeline::Place(TTimelinePacket& packet)
{
    if (!Knows(packet.Stream))
        return FShift;
    TState& s = FStreams[size_t(packet.Stream)];
    packet.DecodeAt = bounded(packet.DecodeAt);
    packet.ShowAt = bounded(packet.ShowAt);
    // A packet shown further from where it is decoded than the clock may
    // jump has one of its times damaged: the one nearer its stream's last
    // time stands for both.
    if (packet.ShowAt - packet.DecodeAt > FJump || packet.DecodeAt - packet.ShowAt > FJump) {
        const int64_t near = s.Read ? s.Raw : FStart.value_or(packet.ShowAt);
        const bool showRight = std::abs(packet.ShowAt - near) <= std::abs(packet.DecodeAt - near);
        packet.DecodeAt = packet.ShowAt = showRight ? packet.ShowAt : packet.DecodeAt;
    }
    const int64_t raw = packet.DecodeAt;
    const int64_t rawShown = packet.ShowAt;
    const int size = std::max(0, packet.Size);
    bool runsOn = false;
    if (s.Read) {
        // A packet of several pictures or frames runs on from its last one's
        // start.
        const int64_t gap = raw - s.Raw;
        runsOn = gap > 0 && gap <= FJump && gap + 1 >= s.Lasts - std::min(s.Lasts, s.Model.Frame);
        // The packet before ends here when the clock ran on to this one.
        const int64_t lasts = runsOn ? gap : s.Lasts;
        if (runsOn && !s.Model.Picture) {
            s.TimedBytes = bounded(s.TimedBytes + s.Size);
            s.TimedLength = bounded(s.TimedLength + gap);
        }
        FReached = std::max(FReached.value_or(s.Shown + lasts), s.Shown + lasts);
        const int64_t ownEnd = s.Decoded + lasts;
        // Another stream started the next recording: this one joins it, after
        // its own packets of the one before (a picture its parser held back
        // past the next recording's first sound) when those reach past its
        // start by no more than a few packets.
        const int64_t held = std::max<int64_t>(2 * std::max(s.Model.Frame, lasts), 100000);
        if (!runsOn && s.Recording < FRecording && raw + FShift >= ownEnd - held) {
            s.Recording = FRecording;
            s.Shift = std::max(FShift, bounded(ownEnd - raw));
        } else if (!runsOn) {
            // The first of the streams to show the next recording starts it
            // where every stream ends.
            ++FRecording;
            FShift = bounded(startAfter(s) - raw);
            s.Recording = FRecording;
            s.Shift = FShift;
            FJumped = true;
        }
    } else if (FStart && (raw + FShift > startAfter(s) + FJump || raw + FShift < *FStart - FJump)) {
        // A stream's first packet far from where the others are (a damaged
        // time) follows on where they end.
        s.Shift = bounded(startAfter(s) - raw);
        s.Recording = FRecording;
        FJumped = true;
    } else {
        s.Shift = FShift;
        s.Recording = FRecording;
    }
    if (!s.Read || !runsOn) {
        s.RunStart = raw;
        s.RunBytes = 0;
        s.Began = bounded(raw + s.Shift);
    }
    s.Read = true;
    s.RunBytes = bounded(s.RunBytes + size);
    s.Raw = raw;
    s.Decoded = bounded(raw + s.Shift);
    s.Shown = bounded(rawShown + s.Shift);
    s.Size = size;
    s.Lasts = lastLasts(s, packet.Stated, packet.Frames);
    // A conversion starts where its first picture or sound is shown.
    const int64_t first = s.Shown;
    FStart = std::min(FStart.value_or(first), first);
    return s.Shift;
}

std::optional<int64_t> TRecordingsTimeline::Start() const
{
    return FStart;
}

std::optional<int64_t> TRecordingsTimeline::End() const
{
    std::optional<int64_t> end = FReached;
    for (const TState& s : FStreams)
        if (s.Read)
            end = std::max(end.value_or(s.Shown + s.Lasts), s.Shown + s.Lasts);
    return end;
}

int mpegVideoPictures(const uint8_t* data, int size)
{
    // A start code's 1 is looked for a block at a time, as a large file's
    // every packet is read for its length.
    int pictures = 0;
    for (int i = 2; data && i + 1 < size;) {
        const void* one = std::memchr(data + i, 1, size_t(size - 1 - i));
        if (!one)
            break;
        const int at = int(static_cast<const uint8_t*>(one) - data);
        // A start code takes its byte after the 1: the next one's 1 is
        // two zeros further on.
        const bool picture = data[at - 2] == 0 && data[at - 1] == 0 && data[at + 1] == 0;
        pictures += picture ? 1 : 0;
        i = at + (picture ? 4 : 1);
    }
    return pictures;
}

namespace {

// The bytes of the MPEG audio frame whose header starts at data (four bytes
// there), 0 when none does.
int mpegAudioFrameBytes(const uint8_t* data)
{
    static constexpr int rates[3][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer III
    };
    static constexpr int lowRates[2][16] = {
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // MPEG-2 layer I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // layers II and III
    };
    static constexpr int sampleRates[3] = {44100, 48000, 32000};
    if (data[0] != 0xFF || (data[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (data[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = 4 - ((data[1] >> 1) & 3);
    const int rateIndex = data[2] >> 4, sampleIndex = (data[2] >> 2) & 3, padding = (data[2] >> 1) & 1;
    if (version == 1 || layer == 4 || sampleIndex == 3)
        return 0;
    const int kbits = version == 3 ? rates[layer - 1][rateIndex] : lowRates[layer == 1 ? 0 : 1][rateIndex];
    const int sampleRate = sampleRates[sampleIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    if (kbits == 0)
        return 0;
    if (layer == 1)
        return (12 * kbits * 1000 / sampleRate + padding) * 4;
    const int perByte = layer == 3 && version != 3 ? 72 : 144;
    return perByte * kbits * 1000 / sampleRate + padding;
}

}  // namespace

int mpegAudioFrames(const uint8_t* data, int size)
{
    // The tail of the frame before comes first, at most a frame's bytes.
    constexpr int longestFrame = 2881;
    for (int first = 0; data && first < std::min(size, longestFrame) && first + 4 <= size; ++first) {
        const int bytes = mpegAudioFrameBytes(data + first);
        if (bytes <= 4 || (first + bytes + 4 <= size && mpegAudioFrameBytes(data + first + bytes) == 0))
            continue;
        int frames = 0;
        for (int at = first; at < size; ++frames) {
            const int length = at + 4 <= size ? mpegAudioFrameBytes(data + at) : 0;
            if (length <= 4)
                return at + 4 > size ? frames : 0;
            at += length;
        }
        return frames;
    }
    return 0;
}

std::optional<TTimelinePacket> TParsedOrder::Take(const TTimelinePacket& packet, bool picture)
{
    if (!picture || packet.Stream < 0)
        return packet;
    if (FHeld.size() <= size_t(packet.Stream))
        FHeld.resize(size_t(packet.Stream) + 1);
    return std::exchange(FHeld[size_t(packet.Stream)], packet);
}

std::vector<TTimelinePacket> TParsedOrder::Rest()
{
    std::vector<TTimelinePacket> rest;
    for (std::optional<TTimelinePacket>& held : FHeld)
        if (held)
            rest.push_back(*std::exchange(held, std::nullopt));
    return rest;
}
