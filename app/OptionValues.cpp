/*
 * Fills the output options dialog's values from a profile document, without touching a window.
 * SelectProfile runs the whole chain in order: reset the filters, list the group's formats, load
 * the profile's lists and defaults, then lay the chosen quality option over them. All steps share
 * one TOptionValues record, and later steps read what earlier ones left there, such as
 * ProfileGroup, cmbQuality.Text and cmbFormats.Text. The helpers in the unnamed namespace turn XML
 * lists into combo and slider values under one default rule. For disc profiles, ApplyTvType then
 * sets the size and rate of the chosen norm.
 */
#include "app/OptionValues.h"

#include <algorithm>
#include <cmath>

#include "support/SxStrings.h"

namespace {

const String SameAsSource = QStringLiteral("Same as source");
// Compared with the whole group text; any other group counts as video and leaves the video boxes
// enabled.
const String AudioGroup = QStringLiteral("mp3_v");

// Matches the full desc, case included, so a profile renamed in the document stops being handled
// as audio here. The two descs take their quality list from the audio node and show "N/A" in the
// video boxes.
bool isAudioDesc(const String& desc)
{
    return desc == QLatin1String("MP3 Audio (*.mp3)") || desc == QLatin1String("MP2 Audio (*.mp2)");
}

// The list rule: the text is the last item marked default, else the first.
template <class TextOf, class IsDefault>
void fillCombo(TComboBoxValues& combo, int count, TextOf textOf, IsDefault isDefault)
{
    // With a count of 0 nothing is written, so the box keeps whatever text and items the caller
    // left in it.
    for (int i = 0; i < count; ++i) {
        const String text = textOf(i);
        // The first item is a provisional choice that a later default replaces: for a, b
        // (default), c (default) the text goes a, b, c.
        if (i == 0)
            combo.Text = text;
        // Items are appended, never replaced, so a caller has to Clear the box first or the
        // previous profile's entries stay in the list.
        combo.Items << text;
        if (isDefault(i))
            combo.Text = text;
    }
}

// The same rule for a slider, whose range clamps the position.
template <class ValueOf, class IsDefault>
void fillTrackBar(TTrackBarValues& bar, int count, ValueOf valueOf, IsDefault isDefault)
{
    // Fractions are cut, not rounded (192.9 gives 192). SetPosition clamps to the current range,
    // so widenRange has to run before this.
    for (int i = 0; i < count; ++i) {
        if (i == 0 || isDefault(i))
            bar.SetPosition(int(std::trunc(valueOf(i))));
    }
}

bool plainDefault(const TXMLNodeCollection& list, int i)
{
    return list.ItemNode(i).AttributeInt(QStringLiteral("default")) == 1;
}

// A slider's maximum covers the largest value of the profile's own list, so
// that a profile's preset rates (DVD's 8000 kbit/s) are not cut to the design maximum.
void widenRange(TTrackBarValues& bar, int designMax, const TXMLFloatList& list)
{
    // Starts again from the design maximum, so a wide range left by the profile loaded before does
    // not carry over.
    bar.Max = designMax;
    // Truncates just as fillTrackBar does, so each listed value can be reached. With a design
    // maximum of 5000, a list holding 8000 gives 8000, while a list ending at 3000 leaves 5000.
    for (int i = 0; i < list.Count(); ++i)
        bar.Max = std::max(bar.Max, int(std::trunc(list.Value(i))));
    // Setting the position to itself clamps it to the new range: a position of 8000 kept from a
    // wider profile becomes 5000 when the maximum falls back to 5000.
    bar.SetPosition(bar.Position);
}

// Other counts pass through unchanged. It is applied to the list entries and to the selected text
// alike, so the selection still equals one of the entries.
String channelsText(const String& value)
{
    if (value == QLatin1String("2"))
        return QStringLiteral("2 Stereo");
    if (value == QLatin1String("1"))
        return QStringLiteral("1 Mono");
    if (value == QLatin1String("4"))
        return QStringLiteral("4 Dolby");
    if (value == QLatin1String("6"))
        return QStringLiteral("6 Surround 5.1");
    return value;
}

void fillQuality(TComboBoxValues& combo, const TXMLQualityType& quality)
{
    fillCombo(
        combo, quality.Count(), [&](int i) { return quality.Option(i).Name(); },
        [&](int i) { return quality.Option(i).Default() == 1; });
}

}  // namespace

// Searches from the top, so of two profiles with the same desc the later one is never found.
// Callers test the result with IsNull before reading from it.
TXMLProfileType FindProfileByDesc(const TXMLRootType& ProfileRoot, const String& Desc)
{
    const TXMLProfilesType profiles = ProfileRoot.Profiles();
    for (int i = 0; i < profiles.Count(); ++i) {
        const TXMLProfileType profile = profiles.Profile(i);
        if (profile.Desc() == Desc)
            return profile;
    }
    return TXMLProfileType();
}

void FillFormatList(TOptionValues& Values, const TXMLRootType& ProfileRoot, const String& Group)
{
    Values.ProfileGroup = Group;
    Values.cmbFormats.Clear();
    const TXMLProfilesType profiles = ProfileRoot.Profiles();
    for (int i = 0; i < profiles.Count(); ++i) {
        const TXMLProfileType profile = profiles.Profile(i);
        // The group text must match as a whole; document order becomes list order.
        if (profile.Groups() == Group)
            Values.cmbFormats.Items << profile.Desc();
    }
    // A group without profiles leaves the text empty, as Clear set it.
    if (!Values.cmbFormats.Items.isEmpty())
        Values.cmbFormats.Text = Values.cmbFormats.Items.first();
    const bool video = Group != AudioGroup;
    Values.cmbFrameRate.Enabled = video;
    Values.cmbVideoCodec.Enabled = video;
    Values.cmbFrameSize.Enabled = video;
}

// Rebuilds the record from one profile. ProfileGroup must already be set, as it decides whether
// the video boxes are enabled. When no profile has this desc, just the pad, crop, command and desc
// fields change, and the lists and sliders stay as they were. cmbFormats is not touched; the
// caller selects the entry.
void LoadProfile(TOptionValues& Values, const TXMLRootType& ProfileRoot, const String& Desc)
{
    TOptionValues& v = Values;
    // Only the widths are zeroed here; the PadOn and CropOn switches and the crop filter text are
    // cleared by ResetFilterValues.
    v.PadLeft = v.PadTop = v.PadBottom = v.PadRight = 0;
    v.CropLeft = v.CropTop = v.CropBottom = v.CropRight = 0;
    v.CommandExtra.clear();
    v.CommandOutput.clear();
    v.PadFilter.clear();

    // "MPEG-I Movie (*.mpg)" gives "*.mpg".
    const String afterParen = Desc.mid(LastPosOf(QStringLiteral("("), Desc), 10);
    // Drops the closing bracket: "*.mpg)" becomes "*.mpg". The ten characters taken above include
    // that bracket, so a pattern of up to nine characters fits.
    v.DescExtension = afterParen.left(afterParen.size() - 1);
    v.ProfileDesc = Desc;

    const TXMLProfileType profile = FindProfileByDesc(ProfileRoot, Desc);
    if (!profile.IsNull()) {
        // What a profile's attributes switch is switched back first; the
        // profile loaded before must not leave a box disabled or hidden.
        const bool video = v.ProfileGroup != AudioGroup;
        v.cmbQuality.Enabled = v.cmbQuality.Visible = true;
        v.cmbVideoCodec.Visible = true;
        v.cmbVideoCodec.Enabled = v.cmbFrameSize.Enabled = v.cmbFrameRate.Enabled = video;
        v.cmbFrameRate.Visible = true;
        v.grpAspectRatio.Enabled = v.grpAspectRatio.Visible = true;
        v.trcBitRate.Enabled = v.trcBitRate.Visible = true;
        v.trcAudioBitrate.Enabled = true;
        v.cmbAudioCodec.Enabled = v.cmbAudioSampleRate.Enabled = v.cmbAudioChannels.Enabled = true;

        const TXMLVideoType videoParams = profile.Params().Video();
        const TXMLAudioType2 audio = profile.Params().Audio();

        v.cmbQuality.Clear();
        const TXMLQualityType quality = videoParams.Quality();
        if (quality.Count() > 0) {
            if (quality.HasAttribute(QStringLiteral("visible")))
                v.cmbQuality.Visible = quality.Visible() == 1;
            fillQuality(v.cmbQuality, quality);
        }
        // For the two audio descs the options just read from the video node are thrown away and
        // the audio node's list takes their place.
        if (isAudioDesc(Desc)) {
            v.cmbQuality.Clear();
            const TXMLQualityType audioQuality = audio.Quality();
            if (audioQuality.Count() > 0) {
                // Here the "visible" attribute greys the box out instead of hiding it, unlike the
                // video quality list above.
                if (audioQuality.HasAttribute(QStringLiteral("visible")))
                    v.cmbQuality.Enabled = audioQuality.Visible() == 1;
                fillQuality(v.cmbQuality, audioQuality);
            }
            // Overrides any default the list marked, and stands even when the audio node has no
            // quality options.
            v.cmbQuality.Text = SameAsSource;
        }

        const TXMLCodecType vcodec = videoParams.Codec();
        v.cmbVideoCodec.Clear();
        if (vcodec.Count() > 0) {
            v.cmbVideoCodec.Visible = vcodec.Visible() == 1;
            fillCombo(
                v.cmbVideoCodec, vcodec.Count(), [&](int i) { return vcodec.Value(i).Text(); },
                [&](int i) { return vcodec.Value(i).Default() == 1; });
        }

        const TXMLSizeType size = videoParams.Size();
        v.cmbFrameSize.Clear();
        if (size.Count() > 0) {
            // For the frame size, "visible" decides whether the box can be used, not whether it is
            // shown; the audio lists further down treat it the same way.
            v.cmbFrameSize.Enabled = size.Visible() == 1;
            fillCombo(
                v.cmbFrameSize, size.Count(), [&](int i) { return size.Value(i).Text(); },
                [&](int i) { return size.Value(i).Default() == 1; });
        }

        // Entries "Auto", "4:3", "16:9" for the values 0, 1, 2; the selected
        // index is a value, taken as a position in the rebuilt list.
        const TXMLAspectType aspect = videoParams.Aspect();
        v.grpAspectRatio.Items.clear();
        v.grpAspectRatio.ItemIndex = -1;
        // Without aspect values the group is hidden with nothing selected, so SelectedText gives
        // an empty string.
        if (aspect.Count() == 0) {
            v.grpAspectRatio.Visible = false;
        } else {
            if (aspect.HasAttribute(QStringLiteral("readonly")))
                v.grpAspectRatio.Enabled = aspect.AttributeInt(QStringLiteral("readonly")) == 1;
            v.grpAspectRatio.Visible = aspect.Visible() == 1;
            for (int i = 0; i < aspect.Count(); ++i) {
                const String value = aspect.Value(i);
                if (value == QLatin1String("0"))
                    v.grpAspectRatio.Items << QStringLiteral("Auto");
                else if (value == QLatin1String("1"))
                    v.grpAspectRatio.Items << QStringLiteral("4:3");
                else if (value == QLatin1String("2"))
                    v.grpAspectRatio.Items << QStringLiteral("16:9");
                if (i == 0 || plainDefault(aspect, i))
                    v.grpAspectRatio.ItemIndex = int(StrToIntLenient(value));
            }
            // Keeps the index inside a shorter list. For the values 0 and 2 with 2 as default, the
            // entries are "Auto" and "16:9", and index 2 is brought down to 1, which is "16:9".
            v.grpAspectRatio.ItemIndex = std::min(v.grpAspectRatio.ItemIndex, int(v.grpAspectRatio.Items.size()) - 1);
        }

        const TXMLBitrateType vbitrate = videoParams.Bitrate();
        // Must come before the list is applied, or a preset of 8000 would be clamped to 5000. It
        // also runs for an empty list, where the slider keeps its earlier position within the
        // design range.
        widenRange(v.trcBitRate, 5000, vbitrate);
        if (vbitrate.Count() > 0) {
            if (vbitrate.HasAttribute(QStringLiteral("readonly")))
                v.trcBitRate.Enabled = vbitrate.AttributeInt(QStringLiteral("readonly")) == 1;
            v.trcBitRate.Visible = vbitrate.Visible() == 1;
            fillTrackBar(
                v.trcBitRate, vbitrate.Count(), [&](int i) { return vbitrate.Value(i); },
                [&](int i) { return plainDefault(vbitrate, i); });
        }

        const TXMLFramerateType framerate = videoParams.Framerate();
        v.cmbFrameRate.Clear();
        if (framerate.Count() > 0) {
            if (framerate.HasAttribute(QStringLiteral("readonly")))
                v.cmbFrameRate.Enabled = framerate.Readonly() == 1;
            // Read after "readonly", so when a profile gives both attributes this one decides.
            if (framerate.HasAttribute(QStringLiteral("enabled")))
                v.cmbFrameRate.Enabled = framerate.Enabled() == 1;
            v.cmbFrameRate.Visible = framerate.Visible() == 1;
            fillCombo(
                v.cmbFrameRate, framerate.Count(), [&](int i) { return framerate.Value(i); },
                [&](int i) { return plainDefault(framerate, i); });
        }

        v.VideoTag.clear();
        if (!videoParams.Videotag().Name().isEmpty())
            v.VideoTag = videoParams.Videotag().Value();
        // The same level as the record's design default, restored so that a profile without a
        // level element does not inherit the one loaded before.
        v.Level = QStringLiteral("31");
        if (!videoParams.Level().Name().isEmpty())
            v.Level = videoParams.Level().Value().Text();
        v.VideoPreset.clear();
        if (videoParams.Videopreset().Count() > 0)
            v.VideoPreset = videoParams.Videopreset().Value(0);

        const TXMLTvtypeType tvtype = videoParams.Tvtype();
        // Hiding the group is also what stops ApplyTvType from acting, since the selected index is
        // left as it was.
        if (tvtype.Count() == 0) {
            v.grpNorm.Visible = false;
        } else {
            v.grpNorm.Visible = v.grpNorm.Enabled = true;
            // A disabled group still has a valid norm: ApplyTvType looks at Visible and the index,
            // not at Enabled, so a profile can fix its TV type.
            if (tvtype.HasAttribute(QStringLiteral("enabled")))
                v.grpNorm.Enabled = tvtype.Enabled() == 1;
            for (int i = 0; i < tvtype.Count(); ++i) {
                if (i == 0 || plainDefault(tvtype, i))
                    v.grpNorm.ItemIndex = int(StrToIntLenient(tvtype.Value(i)));
            }
            // The group keeps its two entries; a value beyond them selects the last.
            v.grpNorm.ItemIndex = std::clamp(v.grpNorm.ItemIndex, -1, int(v.grpNorm.Items.size()) - 1);
        }

        if (audio.Disable_streamvideo().Count() > 0)
            v.DisableVideo = audio.Disable_streamvideo().Value(0).Text();

        // The output and extra texts may sit on different commands; for each, the first command
        // that has the attribute wins. The flags record that it was found, so an attribute present
        // but empty still ends the search.
        const TXMLCommandsType commands = profile.Commands();
        bool haveOutput = false;
        bool haveExtra = false;
        for (int i = 0; i < commands.Count(); ++i) {
            const TXMLCommandType command = commands.Command(i);
            if (!haveOutput && command.HasAttribute(QStringLiteral("output"))) {
                v.CommandOutput = command.Output();
                haveOutput = true;
            }
            if (!haveExtra && command.HasAttribute(QStringLiteral("extra"))) {
                v.CommandExtra = command.Extra();
                haveExtra = true;
            }
        }

        const TXMLCodecType acodec = audio.Codec();
        v.cmbAudioCodec.Clear();
        if (acodec.Count() > 0) {
            v.cmbAudioCodec.Enabled = acodec.Visible() == 1;
            fillCombo(
                v.cmbAudioCodec, acodec.Count(), [&](int i) { return acodec.Value(i).Text(); },
                [&](int i) { return acodec.Value(i).Default() == 1; });
        }

        const TXMLBitrateType abitrate = audio.Bitrate();
        // The same order as for the video slider: range first, then the list's values.
        widenRange(v.trcAudioBitrate, 448, abitrate);
        if (abitrate.Count() > 0) {
            v.trcAudioBitrate.Enabled = abitrate.Visible() == 1;
            fillTrackBar(
                v.trcAudioBitrate, abitrate.Count(), [&](int i) { return abitrate.Value(i); },
                [&](int i) { return plainDefault(abitrate, i); });
        }

        const TXMLSamplerateType samplerate = audio.Samplerate();
        v.cmbAudioSampleRate.Clear();
        if (samplerate.Count() > 0) {
            v.cmbAudioSampleRate.Enabled = samplerate.Visible() == 1;
            fillCombo(
                v.cmbAudioSampleRate, samplerate.Count(), [&](int i) { return String::number(samplerate.Value(i)); },
                [&](int i) { return plainDefault(samplerate, i); });
        }
        const TXMLChannelType channel = audio.Channel();
        v.cmbAudioChannels.Clear();
        if (channel.Count() > 0) {
            v.cmbAudioChannels.Enabled = channel.Visible() == 1;
            fillCombo(
                v.cmbAudioChannels, channel.Count(), [&](int i) { return String::number(channel.Value(i)); },
                [&](int i) { return plainDefault(channel, i); });
        }
        // Done after the list is filled, because the default is picked by position and the raw
        // numbers are needed only until then: "2" becomes "2 Stereo".
        for (String& item : v.cmbAudioChannels.Items)
            item = channelsText(item);
        // The selected text was copied as a raw number, so it needs the same conversion to match
        // its entry.
        v.cmbAudioChannels.Text = channelsText(v.cmbAudioChannels.Text);
        if (audio.Disable_stream().Count() > 0)
            v.DisableAudio = audio.Disable_stream().Value(0);
        // A disc profile starts at its standard's size for the TV type it
        // preselects, the size a change of TV type gives too: a size list
        // whose first entry belongs to no disc standard (704x480 for an
        // SVCD) must not make the first choice one no player takes.
        ApplyTvType(v);
    }

    // Comes last so that it overrides the texts chosen from the lists above. The entries
    // themselves stay in the boxes, and it applies even when the profile was not found.
    if (isAudioDesc(Desc)) {
        const String na = QStringLiteral("N/A");
        v.cmbFrameRate.Text = v.cmbVideoCodec.Text = v.cmbFrameSize.Text = na;
    }
}

void ApplyQualityPreset(TOptionValues& Values, const TXMLRootType& ProfileRoot)
{
    // With the box disabled, the values LoadProfile set stand as they are.
    if (!Values.cmbQuality.Enabled)
        return;
    const TXMLProfileType profile = FindProfileByDesc(ProfileRoot, Values.cmbFormats.Text);
    if (profile.IsNull())
        return;
    const TXMLQualityType quality = profile.Params().Video().Quality();
    // A value the option gives as "Auto" is the profile's own (its list's),
    // whatever quality was chosen before; its frame rate "Auto" is the
    // source's. So "Same as source" keeps the source's rate, as its name
    // says, and choosing a quality again always gives the same values.
    const auto number = [](const TXMLNode& node, const char* name, int& value) {
        bool ok = false;
        // "1500" gives true and 1500; "Auto" or a missing number gives false and sets value to 0,
        // so callers must go by the result and not by value.
        value = node.AttributeText(QString::fromLatin1(name)).trimmed().toInt(&ok);
        return ok;
    };
    // The first option with the chosen name is applied and ends the search; when no name matches,
    // nothing changes.
    for (int i = 0; i < quality.Count(); ++i) {
        const TXMLOptionType option = quality.Option(i);
        if (option.Name() != Values.cmbQuality.Text)
            continue;
        // The profile is loaded into a copy just to learn its list defaults. Loading it into
        // Values itself would reset the user's quality choice, padding, cropping and other edits.
        TOptionValues lists = Values;
        LoadProfile(lists, ProfileRoot, Values.cmbFormats.Text);
        int value = 0;
        // The position is clamped to the slider's present range, so a preset above the maximum
        // ends at the maximum.
        Values.trcBitRate.SetPosition(number(option.Video(), "bitrate", value) ? value : lists.trcBitRate.Position);
        // Copied as text, so "Auto" reaches the box as it is; an empty value leaves the current
        // rate alone.
        if (!option.Video().Framerate().isEmpty())
            Values.cmbFrameRate.Text = option.Video().Framerate();
        Values.cmbAudioSampleRate.Text =
            number(option.Audio(), "samplerate", value) ? String::number(value) : lists.cmbAudioSampleRate.Text;
        Values.trcAudioBitrate.SetPosition(number(option.Audio(), "bitrate", value) ? value
                                                                                      : lists.trcAudioBitrate.Position);
        return;
    }
}

// Called at the end of LoadProfile, when the size and rate lists are already filled; it overrides
// the defaults they chose.
void ApplyTvType(TOptionValues& Values)
{
    struct TDiscNorms {
        const char* Output;
        const char* Pal;
        const char* Ntsc;
    };
    static constexpr TDiscNorms discs[] = {
        {"vcd", "352x288", "352x240"}, {"svcd", "480x576", "480x480"}, {"dvd", "720x576", "720x480"}};
    const int norm = Values.grpNorm.ItemIndex;
    // Only index 0 (PAL) and 1 (NTSC) name a norm; a hidden group or no selection leaves size and
    // rate alone.
    if (!Values.grpNorm.Visible || (norm != 0 && norm != 1))
        return;
    for (const TDiscNorms& disc : discs) {
        // Case is ignored, so an output of "DVD" matches the "dvd" row.
        if (Values.CommandOutput.toLower() != QLatin1String(disc.Output))
            continue;
        const String size = QString::fromLatin1(norm == 0 ? disc.Pal : disc.Ntsc);
        const String rate = norm == 0 ? QStringLiteral("25") : QStringLiteral("29.97");
        // Size and rate are set together so they always belong to one norm: "svcd" with index 1
        // gives 480x480 and 29.97.
        for (auto [box, text] : {std::pair{&Values.cmbFrameSize, size}, std::pair{&Values.cmbFrameRate, rate}}) {
            // The value is added when the profile's list lacks it, so the selected text is always
            // an entry; the check keeps repeated switching from adding it twice.
            if (!box->Items.contains(text))
                box->Items << text;
            box->Text = text;
        }
        return;
    }
}

void ResetFilterValues(TOptionValues& Values)
{
    // The pad and crop widths are not handled here; LoadProfile sets them to 0.
    Values.PadFilter.clear();
    Values.CropFilter.clear();
    Values.Brightness = Values.Contrast = Values.Saturation = 0;
    Values.BrightnessOn = Values.ContrastOn = Values.SaturationOn = false;
    Values.CropOn = Values.PadOn = false;
}

void SelectProfile(TOptionValues& Values, const TXMLRootType& ProfileRoot, const String& Group, const String& Desc,
                   int SourceWidth, int SourceHeight, double SourceDisplayAspect)
{
    ResetFilterValues(Values);
    Values.SourceWidth = SourceWidth;
    Values.SourceHeight = SourceHeight;
    Values.SourceDisplayAspect = SourceDisplayAspect;
    // Has to precede LoadProfile, which reads the ProfileGroup stored here.
    FillFormatList(Values, ProfileRoot, Group);
    LoadProfile(Values, ProfileRoot, Desc);
    // FillFormatList selected the group's first entry. The wanted desc must replace it before the
    // next call, which finds its profile by this text and would otherwise take the preset from the
    // wrong profile.
    Values.cmbFormats.Text = Desc;
    ApplyQualityPreset(Values, ProfileRoot);
}
