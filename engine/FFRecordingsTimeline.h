// FFRecordingsTimeline.h - the timeline of recordings joined end to end (a
// transport or program stream whose clock starts again part-way): where each
// packet of their pictures and sound goes on the conversion's clock, and how
// long the conversion runs. The conversion places its packets by it and the
// file's length is measured by it, so that the two cannot disagree.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

// A time stamp further from where its stream was due than this (µs) is a
// clock set anew, as the command-line tool takes it for containers whose
// clock may jump (its "dts_delta_threshold").
constexpr int64_t kRecordingsClockJump = 10 * 1000000;

// What the timeline knows of a stream of pictures or sound.
struct TTimelineStream {
    bool Picture = false;
    int64_t Frame = 0;    // µs a picture, or a frame of sound, lasts; 0 unknown
    int64_t BitRate = 0;  // bit/s as the container says; 0 unknown
};

// One packet, its times on the file's own clock (µs).
struct TTimelinePacket {
    int Stream = 0;        // the stream's index in the file
    int64_t DecodeAt = 0;  // its decoding time (its presentation time when it has none)
    int64_t ShowAt = 0;    // its presentation time (its decoding time when it has none)
    int64_t Stated = 0;    // how long it says it lasts, µs; 0 when it says nothing
    int Size = 0;          // its bytes
    int Frames = 0;        // the pictures or frames of sound its bytes were counted to hold; 0 unknown
    int64_t Pos = -1;      // its place in the file, bytes; -1 unknown
};

class TRecordingsTimeline {
public:
    // jump: how far (µs) a stream's time stamp may leap ahead of its last one
    // and still be taken as its clock running on.
    explicit TRecordingsTimeline(int64_t jump = kRecordingsClockJump);

    // Streams not described are not placed: their packets take the shift
    // of the recording read last.
    void AddStream(int index, const TTimelineStream& stream);
    bool Knows(int index) const;

    // The shift (µs) that places the packet on the conversion's clock, to be
    // added to both its times. Each stream's packets run on while its clock
    // does; where a stream's clock goes back, stands still or leaps, a new
    // recording starts for it: the first stream to show it starts the
    // recording where every stream of the one before ends (the sound that
    // outlasts the pictures, or the pictures the sound), and the others join
    // that recording as their own clocks start again, so that each
    // recording's sound starts with its pictures. A stream whose first
    // packet of a recording would fall before its own last one (a picture
    // held back by its parser past the next recording's sound) joins it
    // where its own packets end.
    //
    // A packet one of whose times lies further from the other than the clock
    // may jump comes back with the right one in both.
    int64_t Place(TTimelinePacket& packet);
    // The shift of a packet without a time, of a stream not described.
    int64_t ShiftOf(int index) const;

    // Whether the clock started again anywhere.
    bool Jumped() const { return FJumped; }
    // The earliest time placed and where the latest packet placed ends (its
    // last packet of each stream lasting as long as it is taken to), µs on
    // the conversion's clock; nothing before a packet was placed.
    std::optional<int64_t> Start() const;
    std::optional<int64_t> End() const;

private:
    struct TState {
        bool Described = false;
        TTimelineStream Model;
        bool Read = false;
        int64_t Raw = 0;      // the last packet's decoding time on the file's clock
        int64_t Decoded = 0;  // on the conversion's clock
        int64_t Shown = 0;
        int64_t Lasts = 0;    // how long the last packet lasts when the clock stops after it
        int64_t Began = 0;    // where its clock last started, on the conversion's clock
        int64_t Shift = 0;    // of the recording the stream is in
        int Recording = 0;
        int Size = 0;
        // Sound since the stream's clock last started: its first time and
        // bytes; the bytes and time of the packets whose length it showed.
        int64_t RunStart = 0, RunBytes = 0;
        int64_t TimedBytes = 0, TimedLength = 0;
    };

    int64_t lastLasts(const TState& s, int64_t stated, int frames) const;
    int64_t startAfter(const TState& first) const;

    int64_t FJump;
    std::vector<TState> FStreams;
    int FRecording = 0;    // the latest recording started
    int64_t FShift = 0;    // its shift
    bool FJumped = false;
    std::optional<int64_t> FStart, FReached;
};

// How many pictures a packet of MPEG-1 or MPEG-2 video holds: the starts
// of pictures in its bytes (a packet read unparsed may hold several).
int mpegVideoPictures(const uint8_t* data, int size);

// How many frames of MPEG audio (layers I to III) start in a packet of it,
// which may begin with the tail of the frame before and end part-way into
// the last one; 0 when its bytes are not such frames.
int mpegAudioFrames(const uint8_t* data, int size);

// The order a parser hands a stream's packets on in: a picture once the
// next one's start is found. Read unparsed, pictures come as soon as their
// packets are read; held back one each, they come as the conversion meets
// them, behind the sound read meanwhile.
class TParsedOrder {
public:
    // The packet to place now: the stream's picture before this one, this
    // one when it is not a picture; nothing while the first picture waits.
    std::optional<TTimelinePacket> Take(const TTimelinePacket& packet, bool picture);
    // The pictures still held, once the file is read.
    std::vector<TTimelinePacket> Rest();

private:
    std::vector<std::optional<TTimelinePacket>> FHeld;
};
