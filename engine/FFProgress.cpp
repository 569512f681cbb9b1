// How far a conversion is: the progress report and status line, the totals,
// the per-picture statistics file and the two-pass log files.
#include <cmath>
#include <cstring>

#include "engine/AVCodecStubs.h"
#include "engine/AVFormatStubs.h"
#include "engine/AVUtilStubs.h"
#include "engine/FFmpeg.h"

using namespace FFTaskConsts;

namespace FFProgressConsts {
VORLANE_RESOURCESTRING(SStatsFileFailed, "fopen fail: ");
VORLANE_RESOURCESTRING(SPassLogNoMemory,
                       "Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding");
VORLANE_RESOURCESTRING(SPassLogRead, "Error reading log file \"%s\" for pass-2 encoding");
VORLANE_RESOURCESTRING(SPassLogWrite, "Cannot write log file %s for pass-1 encoding");
// Stem of the two-pass log name when the settings give no prefix. Both passes must use the same
// stem, since the second opens the file by the name the first one built.
VORLANE_RESOURCESTRING(SPassLogPrefix, "ffencoder2pass");
// This and the four formats below are joined in order into one line of the statistics file; only
// the last one ends the line.
VORLANE_RESOURCESTRING(SVStatsFrame, "frame= %5d q= %2.1f ");
VORLANE_RESOURCESTRING(SVStatsPSNR, "PSNR= %6.2f ");
VORLANE_RESOURCESTRING(SVStatsSize, "f_size= %6d ");
VORLANE_RESOURCESTRING(SVStatsRates, "s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ");
VORLANE_RESOURCESTRING(SVStatsType, "type= %s\n");
}  // namespace FFProgressConsts

using namespace FFProgressConsts;

namespace {

// Where the output stream is, in microseconds.
int64_t outputTime(const TTargetStream& ost)
{
    // The clock counts ticks of the encoder's time base: 50 ticks of 1/25 s give 2000000.
    if (ost.EncodingNeeded)
        return ff::av_rescale_q(ost.OutputClock, ost.Encoder->time_base, AV_TIME_BASE_Q);
    // A copied stream that has written nothing holds the "no timestamp" marker, which must not be
    // rescaled as if it were a time.
    if (ost.LastWrittenDts == AV_NOPTS_VALUE)
        return 0;
    return ff::av_rescale_q(ost.LastWrittenDts, ost.Stream->time_base, AV_TIME_BASE_Q);
}

// Expects the squared error already divided by its largest possible sum: 0.001 gives 30 dB. An
// error of 0, an identical picture, gives infinity.
double psnr(double error)
{
    return -10.0 * std::log10(error);
}

}  // namespace

// Time is in microseconds: 3725500000 gives 1 h, 2 min, 5 s and 50 hundredths. Bits divided by
// milliseconds are kbit/s, so 1000000 bytes over 8 s give 1000. A time of 0 gives a rate of 0
// instead of a division by zero.
String StatusSizeText(int64_t bytesWritten, int64_t time, double* bitRate)
{
    const int64_t secs = time / 1000000;
    const double rate = time ? double(bytesWritten) * 8 / (double(time) / 1000.0) : 0;
    if (bitRate)
        *bitRate = rate;
    return LoadResStringFmt(SStatusSize, {double(bytesWritten) / 1024, int(secs / 3600), int((secs / 60) % 60),
                                          int(secs % 60), int((time % 1000000) * 100 / 1000000), rate});
}

// Builds the status line and hands the figures to OnProgress or, without a listener, to the log.
// The last report runs even if neither is wanted, because the totals are logged at its end.
void TCustomFFmpeg::ReportProgress(int64_t currentTime, int64_t timerStart, bool isLast, int fileIndex)
{
    if (!FSettings.PrintStats && !isLast && !OnProgress.Assigned())
        return;
    int64_t bytes = 0;
    if (!FTargetFiles.empty() && FTargetFiles[0].Context) {
        AVIOContext* pb = FTargetFiles[0].Context->pb;
        if (pb) {
            bytes = ff::avio_size(pb);
            // An output that cannot tell its size gives a negative value; the current write
            // position then stands in for it, and 0 if that fails too.
            if (bytes < 0)
                bytes = ff::avio_seek(pb, 0, SEEK_CUR);
            if (bytes < 0)
                bytes = 0;
        }
    }
    int frameNumber = -1, fps = -1, reportedFps = -1;
    float quality = -1;
    int64_t time = INT64_MAX, current = 0;
    bool videoSeen = false;
    String line;
    for (const TTargetStream& ost : FTargetStreams) {
        const AVCodecContext* enc = ost.EncodingNeeded ? ost.Encoder.get() : nullptr;
        // The encoder's quality is in lambda units, and FF_QP2LAMBDA brings it back to the
        // quantizer scale: 2360 / 118 is 20. Copied streams and those without a value show -1.
        const float q = ost.Copy || ost.LastQuality < 0 ? -1.0f : float(ost.LastQuality) / FF_QP2LAMBDA;
        quality = q;
        const bool video = ost.Stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (video && videoSeen)
            line += Format(String::fromLatin1("q=%2.1f "), {double(q)});
        // A stream skipped here also stays out of the times below and leaves videoSeen false, so a
        // later video stream with pictures can take the main place in the line.
        if (video && !videoSeen) {
            // A stream without a picture yet is not reported: the record
            // keeps -1 for its frame number.
            if (ost.FrameNumber < 1)
                continue;
            frameNumber = ost.FrameNumber;
            // A pause is no working time: the rate after one is the rate
            // the conversion ran at.
            const double t = double(currentTime - timerStart - FPausedTime) / 1000000.0;
            // Adding 0.5 before the cut rounds to the nearest: 250 pictures in 10 s give 25. With
            // 15 pictures in half a second this is 0, while the last report tells 30.
            fps = t > 1 ? int(std::trunc(frameNumber / t + 0.5)) : 0;
            // The status line keeps the tool's rule (no rate within the
            // first second); the last report of a task that took less than
            // a second still tells its rate rather than none.
            reportedFps = isLast && t > 0 && fps == 0 ? int(std::trunc(frameNumber / t + 0.5)) : fps;
            line += LoadResStringFmt(SStatusFrame, {frameNumber, fps, double(q)});
            if (isLast)
                line += QLatin1Char('L');
            if (FSettings.QPHist) {
                // The range test keeps the -1 of a stream without quality from indexing the
                // histogram.
                const long bucket = std::lround(q);
                if (bucket >= 0 && bucket < 52)
                    ++FQPHistogram[bucket];
                // One hex digit for each of the first 32 buckets, on a log scale: a count of 7
                // prints 3. Adding 1 makes an empty bucket print 0.
                for (int j = 0; j < 32; ++j)
                    line += Format(String::fromLatin1("%X"), {int(std::lround(std::log2(FQPHistogram[j] + 1)))});
            }
            if (enc && (enc->flags & AV_CODEC_FLAG_PSNR)) {
                static const char* const letters[] = {"Y", "U", "V"};
                double errorSum = 0, scaleSum = 0;
                line += QLatin1String("PSNR=");
                for (int j = 0; j < 3; ++j) {
                    // The last report takes the encoder's error sums over the whole run, so its
                    // scale is multiplied by the number of pictures; other reports take the errors
                    // of the latest picture alone.
                    double error = double(isLast ? enc->error[j] : ost.LastErrors[j]);
                    double scale = double(enc->width) * enc->height * 255.0 * 255.0;
                    if (isLast)
                        scale *= frameNumber;
                    // Each chroma plane is counted as a quarter of the luma area, as in 4:2:0. The
                    // scale is computed anew in every turn, so the division does not add up.
                    if (j)
                        scale /= 4;
                    errorSum += error;
                    scaleSum += scale;
                    line += Format(String::fromLatin1("%s:%2.2f "), {letters[j], psnr(error / scale)});
                }
                line += Format(String::fromLatin1("*:%2.2f "), {psnr(errorSum / scaleSum)});
            }
            videoSeen = true;
        }
        // How far the conversion has run is where its furthest stream is:
        // the pictures that outlast the sound still run after it ends.
        current = std::max(current, outputTime(ost));
        // The least advanced stream sets the time and bit rate of the status line, while the
        // listener gets the furthest one. A copied stream that has written nothing holds this at
        // 0.
        time = std::min(time, outputTime(ost));
    }
    // A report without any stream taken has no time yet.
    if (time == INT64_MAX)
        time = 0;
    double bitRate = 0;
    line += StatusSizeText(bytes, time, &bitRate);
    if (FDupFrames || FDropFrames) {
        line += LoadResStringFmt(SStatusDupDrop, {FDupFrames, FDropFrames});
        // The callback has no argument for these counts, so with a listener the line is logged as
        // well, once for each time the flag is set.
        if (OnProgress.Assigned() && FDupOrDropChanged) {
            FDupOrDropChanged = false;
            logText(llInfo, line);
        }
    }
    // A file index of -1 tells the listener that this is the last report.
    if (OnProgress.Assigned())
        OnProgress(this, isLast ? -1 : fileIndex, frameNumber, reportedFps, quality, float(bitRate), bytes, current,
                   FTotalDuration);
    else if (FSettings.PrintStats)
        logText(llInfo, line);
    if (isLast) {
        // The overhead is what the file holds beyond the counted bytes: 1020000 against 1000000 is
        // 2 percent. With nothing counted it is given as 0.
        const int64_t total = FVideoBytes + FAudioBytes + FHeaderBytes;
        logText(llInfo, LoadResStringFmt(STotals, {double(FVideoBytes) / 1024, double(FAudioBytes) / 1024,
                                                   double(FHeaderBytes) / 1024,
                                                   total ? double(bytes - total) * 100 / double(total) : 0.0}));
        if (total == 0)
            logText(llWarning, LoadResString(SOutputEmpty));
    }
}

// The quality, picture type and plane errors the encoder attached to the
// packet; then the first pass's statistics and the statistics file.
void TCustomFFmpeg::noteEncodedPacket(TTargetStream& ost, const AVPacket* packet, int frameNumber)
{
    AVCodecContext* enc = ost.Encoder.get();
    size_t size = 0;
    // The side data holds a 32-bit quality, a byte for the picture type and a byte for the number
    // of errors; the 64-bit errors start at byte 8. Fewer than 6 bytes cannot hold the first
    // three.
    if (const uint8_t* stats = ff::av_packet_get_side_data(packet, AV_PKT_DATA_QUALITY_STATS, &size);
        stats && size >= 6) {
        auto le32 = [](const uint8_t* p) {
            return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        };
        ost.LastQuality = int(le32(stats));
        ost.LastPictType = stats[4];
        const int errors = std::min<int>(stats[5], 4);
        // The stated count is checked against the real size: 24 bytes hold two errors, whatever
        // the count byte says.
        for (int i = 0; i < errors && size >= size_t(8 + 8 * (i + 1)); ++i) {
            uint64_t v = 0;
            // Goes from the highest byte down, which reads the little-endian value the same on any
            // machine.
            for (int b = 7; b >= 0; --b)
                v = v << 8 | stats[8 + 8 * i + b];
            ost.LastErrors[i] = int64_t(v);
        }
    }
    // PassLog is open only for streams OpenPassLog prepared for a first pass. The text has to be
    // taken at each packet, as the encoder replaces it.
    if (ost.PassLog && enc->stats_out)
        std::fputs(enc->stats_out, ost.PassLog.get());
    if (enc->codec_type == AVMEDIA_TYPE_VIDEO && !FSettings.VStatsFileName.isEmpty())
        WriteVideoStats(ost, packet->size, frameNumber);
}

void TCustomFFmpeg::WriteVideoStats(TTargetStream& ost, int frameSize, int frameNumber)
{
    // Opened at the first use and kept open, so the lines of all video streams go to one file. A
    // failure to open raises an error.
    if (!FVStatsFile) {
        FVStatsFile.reset(std::fopen(FSettings.VStatsFileName.constData(), "w"));
        if (!FVStatsFile)
            RaiseError(LoadResString(SStatsFileFailed) + LibraryText(FSettings.VStatsFileName));
    }
    const AVCodecContext* enc = ost.Encoder.get();
    if (enc->codec_type != AVMEDIA_TYPE_VIDEO)
        return;
    String line = LoadResStringFmt(SVStatsFrame, {frameNumber, double(ost.LastQuality) / FF_QP2LAMBDA});
    if (enc->flags & AV_CODEC_FLAG_PSNR)
        line += LoadResStringFmt(SVStatsPSNR,
                                 {psnr(double(ost.LastErrors[0]) / (double(enc->width) * enc->height * 255.0 * 255.0))});
    line += LoadResStringFmt(SVStatsSize, {frameSize});
    const double tb = av_q2d(enc->time_base);
    // The lower bound keeps the average from dividing by zero at the start of the stream.
    const double t = std::max(double(ost.OutputClock) * tb, 0.01);
    // Rates the packet as if it lasted one tick of the time base: 5000 bytes at 1/25 s give 1000
    // kbit/s.
    const double bitRate = tb > 0 ? double(frameSize) * 8 / tb / 1000.0 : 0;
    const double average = double(FVideoBytes) * 8 / t / 1000.0;
    line += LoadResStringFmt(SVStatsRates, {double(FVideoBytes) / 1024, t, bitRate, average});
    // The format takes a string, so the single letter gets a terminator.
    const char type[2] = {ff::av_get_picture_type_char(AVPictureType(ost.LastPictType)), 0};
    line += LoadResStringFmt(SVStatsType, {type});
    std::fputs(line.toUtf8().constData(), FVStatsFile.get());
}

// Prepares the two-pass log of one stream: loads it for the second pass, opens it for writing for
// the first. Returns 0 when done or when there is nothing to do, as for H.264, which is left out
// whatever its flags.
int TCustomFFmpeg::OpenPassLog(TTargetStream& ost, int streamIndex)
{
    AVCodecContext* enc = ost.Encoder.get();
    if (!ost.EncodingNeeded || enc->codec_id == AV_CODEC_ID_H264 ||
        !(enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2)))
        return 0;
    auto fail = [this](const String& text, int code) {
        FLastErrorText = text;
        logText(llError, text);
        return code;
    };
    // The stream index keeps the logs of several streams apart: index 0 with the default stem
    // gives "ffencoder2pass-0.log".
    AnsiString name = (FSettings.PassLogPrefix.isEmpty() ? LoadResString(SPassLogPrefix).toLatin1()
                                                         : FSettings.PassLogPrefix) +
                      "-" + AnsiString::number(streamIndex) + ".log";
    if (name.size() > 1023)
        name.truncate(1023);
    // Reading comes before the first-pass branch because both use the same name, and opening with
    // "wb" empties the file. With both flags set, the old log is in memory and closed by then.
    if (enc->flags & AV_CODEC_FLAG_PASS2) {
        TFilePtr f(std::fopen(name.constData(), "rb"));
        if (!f)
            return fail(LoadResStringFmt(SPassLogRead, {name}), -1);
        std::vector<char> text;
        try {
            char chunk[65536];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
                text.insert(text.end(), chunk, chunk + n);
            // The encoder reads the statistics as a C string, so the bytes need a terminator.
            text.push_back('\0');
        } catch (const std::bad_alloc&) {
            return fail(LoadResStringFmt(SPassLogNoMemory, {name}), AVERROR(ENOMEM));
        }
        // A read error ends the loop just as the end of the file does; without this test a partial
        // log would be taken as whole.
        if (std::ferror(f.get()))
            return fail(LoadResStringFmt(SPassLogRead, {name}), -1);
        ost.PassStatsIn = std::move(text);
        // The encoder only borrows this pointer. It is taken after the move, and PassStatsIn must
        // stay unchanged for as long as the encoder may read it.
        enc->stats_in = ost.PassStatsIn.data();
    }
    if (enc->flags & AV_CODEC_FLAG_PASS1) {
        ost.PassLog.reset(std::fopen(name.constData(), "wb"));
        if (!ost.PassLog)
            return fail(LoadResStringFmt(SPassLogWrite, {name}), -1);
    }
    return 0;
}
