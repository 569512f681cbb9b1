// Writes the starting corpus of every fuzz target: the binary readers get
// what our own writers produce (streams, stored layouts, records, small real
// pictures in each format), the text readers texts of the kinds a user types
// or a catalogue holds. A fuzzer mutating a valid input reaches the code
// behind the signatures and names, which random bytes almost never pass.
//
//   fuzz_seeds <corpus folder> <the program's stored skin (SkinStream)>
//              [<the fuzz targets' names, one a line>]
//
// Each target gets <corpus folder>/<target>/; a target named in the list
// that gets none is a fault here. A binary seed that its reader
// refuses is a fault here (the writers and readers drifted apart), so the
// writer checks that each one reads back and fails the build if not.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/FFDecodeAdts.h"
#include "engine/FFTranscodeCut.h"
#include "fuzz/FuzzAdts.h"
#include "fuzz/FuzzTimeline.h"
#include "fuzz/FuzzCaptions.h"
#include "fuzz/FuzzContainers.h"
#include "fuzz/FuzzCriteria.h"
#include "fuzz/FuzzData.h"
#include "fuzz/FuzzFiler.h"
#include "fuzz/FuzzFilterControl.h"
#include "fuzz/FuzzGridView.h"
#include "fuzz/FuzzPictures.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/vlImage.h"
#include "ui/data/vlDataUtils.h"
#include "ui/editors/vlFormats.h"
#include "ui/foundation/vlContainer.h"
#include "ui/foundation/vlGraphics.h"
#include "ui/foundation/vlImageList.h"
#include "ui/foundation/vlLookAndFeels.h"
#include "ui/foundation/vxCore.h"

namespace {

using Seeds = std::vector<QByteArray>;

// The byte array constructor copies, so the result outlives the stream, which written() destroys
// on return.
QByteArray bytesOf(TMemoryStream& AStream)
{
    return QByteArray(static_cast<const char*>(AStream.Memory()), qsizetype(AStream.Size()));
}

// Runs the writer on a fresh, empty stream and returns all it wrote, so a seed holds exactly one
// writer's output.
QByteArray written(const std::function<void(TStream*)>& AWrite)
{
    TMemoryStream stream;
    AWrite(&stream);
    return bytesOf(stream);
}

// Runs a reader over a seed; false if it raised.
bool reads(const QByteArray& ASeed, const std::function<void(TStream*)>& ARead)
{
    TMemoryStream stream;
    stream.WriteBuffer(ASeed.constData(), ASeed.size());
    // Writing leaves the position at the end; without the rewind the reader would start there and
    // find nothing.
    stream.SetPosition(0);
    try {
        ARead(&stream);
        return true;
    } catch (const Exception&) {
        // Only what derives from Exception counts as a refusal; anything else thrown passes
        // through to the caller. A true result means just that nothing was raised, so callers
        // compare the content themselves.
        return false;
    }
}

Seeds texts(std::initializer_list<const char*> ATexts)
{
    // Each text ends at its first zero byte, so a seed with zero bytes inside cannot come through
    // here and needs a QByteArray with an explicit length.
    Seeds seeds;
    for (const char* text : ATexts)
        seeds.emplace_back(text);
    return seeds;
}

// ---- pictures ---------------------------------------------------------------

// A 6 x 4 picture with a gradient, so compressors and palettes have
// something to do.
QImage sampleImage()
{
    QImage image(6, 4, QImage::Format_ARGB32);
    // The factors keep each channel in a byte: red ends at 40 * 5 = 200 and green at 60 * 3 = 180.
    // Column 0 is half transparent and the rest opaque, so formats with alpha have two levels to
    // store.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x, 60 * y, 200, x == 0 ? 0x80 : 0xFF));
    return image;
}

// One picture file in each format the program reads: BMP, ICO, PNG, JPEG.
Seeds pictureFiles()
{
    Seeds seeds;
    for (const FuzzPictureFile& file : FuzzPictureFiles(sampleImage()))
        seeds.push_back(file.Bytes);
    return seeds;
}

std::unique_ptr<TvlBitmap> sampleBitmap(TPixelFormat AFormat)
{
    // The 32-bit depth has a class of its own, the others take the format as an argument. With a
    // width of 7 a 24-bit row holds 21 bytes, which is no multiple of four, so row padding
    // matters.
    auto bitmap =
        AFormat == pf32bit ? std::make_unique<TvlBitmap32>(7, 5) : std::make_unique<TvlBitmap>(7, 5, AFormat);
    bitmap->Canvas()->Brush()->SetColor(RGB(10, 200, 30));
    // The right edge is exclusive, so this paints columns 0 to 3 of 7 and leaves columns 4 to 6 as
    // the new bitmap had them.
    bitmap->Canvas()->FillRect(Rect(0, 0, 4, 5));
    return bitmap;
}

// A bitmap's stored data, plain and compressed, in three depths.
Seeds storedBitmaps()
{
    Seeds seeds;
    // Three depths, each plain and then compressed, give six seeds in that order.
    for (TPixelFormat format : {pf24bit, pf32bit, pf8bit})
        for (bool compressed : {false, true}) {
            auto bitmap = sampleBitmap(format);
            bitmap->SetCompressData(compressed);
            seeds.push_back(written([&](TStream* s) { bitmap->WriteData(s); }));
            // A new bitmap without a size reads the seed, so a width of 7 can only have come from
            // the stream.
            TvlBitmap back;
            if (!reads(seeds.back(), [&](TStream* s) { back.ReadData(s); }) || back.Width() != 7)
                return {};
        }
    return seeds;
}

// ---- the targets ------------------------------------------------------------

Seeds filerSeeds()
{
    FuzzFilerHolder holder;
    holder.Count = -42;
    holder.Scale = 2.5;
    holder.On = true;
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: 3 bytes by number and the 7 letters of "payload" make 10.
    holder.Data = QByteArray("\x00\x01\xFEpayload", 10);
    holder.Value = Variant(String::fromLatin1("tagged"));
    for (const char* text : {"first", "", "\xC3\xBCnicode"})
        static_cast<FuzzFilerItem*>(holder.Items.Add())->Text = String::fromUtf8(text);
    // Left as constructed, this holder shows what the writer stores when nobody has set a
    // property.
    FuzzFilerHolder empty;
    Seeds seeds = {written([&](TStream* s) { WriteComponent(s, &holder); }),
                   written([&](TStream* s) { WriteComponent(s, &empty); })};
    // The properties must read back by name, the items with them.
    FuzzFilerHolder back;
    // Reads into a new holder and compares a plain property and the number of items. On a mismatch
    // the list comes back empty, which main counts as a failure of the target.
    if (!reads(seeds[0], [&](TStream* s) { ReadComponent(s, &back); }) || back.Count != holder.Count ||
        back.Items.Count() != holder.Items.Count())
        return {};
    return seeds;
}

Seeds imageListSeeds()
{
    TvlImageList list(nullptr);
    auto image = sampleBitmap(pf24bit);
    list.Add(image.get(), nullptr);
    list.Add(image.get(), nullptr);
    // Taken before compression is switched on; the same list then gives the second seed, so these
    // steps can't change places.
    const QByteArray plain = list.ImageInfoData();
    list.SetCompressData(true);
    const Seeds seeds = {plain, list.ImageInfoData()};
    // Both forms must restore the two images added above, each into a new list.
    for (const QByteArray& seed : seeds) {
        TvlImageList back(nullptr);
        back.SetImageInfoData(seed);
        if (back.Count() != 2)
            return {};
    }
    return seeds;
}

Seeds customDataSeeds()
{
    Seeds seeds;
    for (bool ids : {false, true}) {
        FuzzDataTable table;
        TvlDataController& dc = table.Controller;
        dc.DataStorage()->SetWithRecordIds(ids);
        // The rows hold the awkward cases: an empty text, a text outside ASCII, a Null number, a
        // very large negative real and 1/3, which has no exact binary form.
        const struct {
            const char* Text;
            Variant Number;
            double Real;
        } rows[] = {{"first", Variant(1), 0.1}, {"", Null(), -2.5e300}, {"\xC3\xBCnicode", Variant(-7), 1.0 / 3}};
        for (const auto& row : rows) {
            const int r = dc.AppendRecord();
            dc.SetValue(r, 0, Variant(String::fromUtf8(row.Text)));
            // The shown text differs from the value ("first" is shown as "first shown"), so a
            // stream that mixed up the two would not go unseen by someone reading the seed.
            dc.SetDisplayText(r, 0, String::fromUtf8(row.Text) + String::fromLatin1(" shown"));
            dc.SetValue(r, 1, row.Number);
            dc.SetValue(r, 2, Variant(row.Real));
        }
        seeds.push_back(written([&](TStream* s) { dc.SaveToStream(s); }));
        FuzzDataTable back;
        // The reading table gets the same record id setting before it loads. The fuzz target
        // likewise sets it first, from the lowest bit of its input's last byte.
        back.Controller.DataStorage()->SetWithRecordIds(ids);
        if (!reads(seeds.back(), [&](TStream* s) { back.Controller.LoadFromStream(s); }) ||
            back.Controller.GetRecordCount() != 3)
            return {};
    }
    return seeds;
}

Seeds dataStorageSeeds()
{
    Seeds seeds;
    for (bool ids : {false, true}) {
        TvlDataStorage storage;
        const std::vector<TvlValueDef*> defs = AddEveryValueType(storage);
        storage.SetWithRecordIds(ids);
        storage.AddRecord();
        // The values are matched by position to the columns AddEveryValueType makes, so a new
        // value type there needs its value at the same place here. Among them are an integer of
        // 2^50, too large for 32 bits, and an array with a Null inside.
        const Variant values[] = {
            Variant("s\u00E9"), Variant("w"), Variant(-2), Variant(123456), Variant(65535), Variant(true),
            Variant(0.1), Variant(TCurrency{-15000}), VarFromDateTime(45356.5), Variant(int64_t{1} << 50),
            Variant(StrToBcd(QStringLiteral("-12.345"))), VarFromDateTime(45356.25), VarArrayOf({1, Null()}),
            Variant(int64_t{77}),
        };
        // Stops at the shorter of the two lists, so a column past the last value keeps neither
        // value nor text.
        for (size_t i = 0; i < defs.size() && i < std::size(values); ++i) {
            storage.PutValue(0, defs[i], values[i]);
            storage.PutText(0, defs[i], QStringLiteral("t%1").arg(i));
        }
        seeds.push_back(written([&](TStream* s) { storage.WriteRecordToStream(0, s); }));
        TvlDataStorage back;
        // The reader gets the same columns, the same id setting and a record 0 of its own before
        // the read, because ReadRecordFromStream is told which record to fill.
        AddEveryValueType(back);
        back.SetWithRecordIds(ids);
        back.AddRecord();
        if (!reads(seeds.back(), [&](TStream* s) { back.ReadRecordFromStream(0, s); }))
            return {};
    }
    return seeds;
}

Seeds variantSeeds()
{
    Seeds seeds;
    // Covers the unassigned and the Null value, an integer of 2^40 that needs 64 bits, and an
    // array within an array, so that the reader has to call for nested elements too.
    for (const Variant& v : {Variant(), Null(), Variant(-7), Variant(int64_t{1} << 40), Variant(2.5),
                             Variant(true), Variant(QStringLiteral("text")), VarFromDateTime(45000.5),
                             Variant(TCurrency{12345}), VarArrayOf({Null(), 1.5, Variant("x"), VarArrayOf({true})})})
        seeds.push_back(written([&](TStream* s) { StreamWriteVariant(s, v); }));
    for (const QByteArray& seed : seeds)
        if (!reads(seed, [](TStream* s) { (void)StreamReadVariant(s); }))
            return {};
    return seeds;
}

// A criteria with a condition of each value kind, a range, a list and a
// nested group, in both stream versions that can be written.
Seeds criteriaSeeds()
{
    FuzzCriteria criteria;
    // The root joins its conditions with "or" and the group below with "and", so the two levels
    // can be told apart in the filter text.
    criteria.Root()->SetBoolOperator(fboOr);
    criteria.AddItem(nullptr, criteria.GetItemLinkByID(0), foLike, Variant(QStringLiteral("Jo%")),
                     QStringLiteral("Jo%"));
    criteria.AddItem(nullptr, criteria.GetItemLinkByID(1), foBetween, VarArrayOf({3, 9}), QStringLiteral("3 and 9"));
    TvlFilterCriteriaItemList* group = criteria.Root()->AddItemList(fboAnd);
    criteria.AddItem(group, criteria.GetItemLinkByID(2), foInList, VarArrayOf({1.5, 2.5}), QStringLiteral("1.5, 2.5"));
    criteria.AddItem(group, criteria.GetItemLinkByID(3), foEqual, Null(), String());
    criteria.AddItem(group, criteria.GetItemLinkByID(3), foToday, Null(), String());
    criteria.SetStreamVersion(3);
    Seeds seeds;
    // The same criteria is written twice, as version 2 and as version 3.
    for (uint8_t version : {uint8_t(2), uint8_t(3)})
        seeds.push_back(written([&](TStream* s) { criteria.WriteDataInVersion(s, version); }));
    for (const QByteArray& seed : seeds) {
        FuzzCriteria back;
        // Both versions are held to the same filter text, so a condition added above must be one
        // that version 2 can also store, or the whole list comes back empty.
        if (!reads(seed, [&](TStream* s) { back.ReadData(s); }) || back.GetFilterText() != criteria.GetFilterText())
            return {};
    }
    return seeds;
}

// Turns the finished criteria seeds into their property text instead of building criteria again;
// an empty list in gives an empty list out.
Seeds criteriaTextSeeds(const Seeds& ACriteria)
{
    Seeds seeds;
    for (const QByteArray& bytes : ACriteria) {
        TMemoryStream stream;
        stream.WriteBuffer(bytes.constData(), bytes.size());
        seeds.push_back(PropertyStreamToString(&stream).toLatin1());
    }
    return seeds;
}

Seeds filterControlSeeds()
{
    // Declared before the control that refers to it, so it is destroyed after it.
    FuzzFilterLink link;
    TvlFilterControl control(nullptr);
    control.SetLinkComponent(&link);
    control.Root()->SetBoolOperator(fboOr);
    TvlConditionViewInfo* age = control.AddCondition(control.Root());
    age->SetItemIndex(1);
    age->SetOperator(11);
    // This condition takes two values, at positions 0 and 1, with the larger one, 9, first.
    age->SetValue(0, Variant(9), String::fromLatin1("9"));
    age->SetValue(1, Variant(3), String::fromLatin1("3"));
    TvlGroupViewInfo* group = control.AddGroup(control.Root());
    // Relies on AddGroup having put a condition in the new group as its first row; the static cast
    // doesn't check that, so a change there must be followed here.
    auto* name = static_cast<TvlConditionViewInfo*>(group->Rows(0));
    name->SetValue(0, Variant(String::fromLatin1("Jo%")), String::fromLatin1("Jo%"));
    TvlConditionViewInfo* other = control.AddCondition(group);
    other->SetItemIndex(2);
    other->SetOperator(9);
    // The tree and its text are kept before Clear, because the same control is used again for the
    // seed with a single condition.
    const QByteArray tree = written([&](TStream* s) { control.SaveToStream(s); });
    const String text = control.GetFilterText();
    control.Clear();
    control.AddCondition(nullptr);
    const QByteArray one = written([&](TStream* s) { control.SaveToStream(s); });
    // By now the control holds the single condition, so the old text can return only if loading
    // the tree replaces it.
    if (!reads(tree, [&](TStream* s) { control.LoadFromStream(s); }) || control.GetFilterText() != text)
        return {};
    return {tree, one};
}

Seeds gridLayoutSeeds()
{
    FuzzGridView grid;
    // Stored before the changes below, so this seed holds the grid's layout as built.
    const QByteArray plain = written([&](TStream* s) { grid.View->StoreToStream(s); });
    grid.View->Columns(2)->SetVisible(false);
    // The order 0, 1, 2 becomes 1, 2, 0: the first column goes last and the hidden one, once at 2,
    // now stands at 1. The width of 140 is therefore set on the hidden column.
    grid.View->Columns(0)->SetIndex(2);  // the hidden column moves to 1
    grid.View->Columns(1)->SetWidth(140);
    const QByteArray changed = written([&](TStream* s) { grid.View->StoreToStream(s); });
    FuzzGridView back;
    // Restored into a new grid, still in its first order, the layout must put ColName at 2 and the
    // hidden column at 1, which checks both the move and the visibility.
    if (!reads(changed, [&](TStream* s) { back.View->RestoreFromStream(s); }) ||
        back.View->Columns(2)->Name() != QStringLiteral("ColName") || back.View->Columns(1)->Visible())
        return {};
    return {plain, changed};
}

Seeds gridDataSeeds()
{
    FuzzGridView grid;
    const QByteArray data = grid.View->DataController()->Data();
    FuzzGridView back;
    back.View->DataController()->SetData(data);
    // Loaded follows SetData, and the records are counted only after both.
    back.View->Loaded();
    if (back.View->DataController()->GetRecordCount() != 3)
        return {};
    return {data};
}

Seeds checkStateSeeds()
{
    const FuzzCaptions captions;
    Seeds seeds;
    // One state for each caption, all unchecked to begin with; the indices set below need at least
    // 67 captions.
    TvlCheckStates states(size_t(captions.GetCount()), cbsUnchecked);
    states[1] = cbsChecked;
    states[5] = cbsGrayed;
    // Index 66 lies past the 64 bits of the largest plain integer, so the integer format meets a
    // state it has no bit for. The fuzz target accordingly doesn't compare states in that format.
    states[66] = cbsChecked;
    for (const TvlCheckStatesValueFormat format : {cvfCaptions, cvfIndices, cvfInteger, cvfStatesString})
        seeds.push_back(VarToStr(CheckStatesToEditValue(states, &captions, format)).toUtf8());
    return seeds;
}

Seeds dateTexts()
{
    // A leap day and an hour past noon: 29 February exists only in leap years, and 13:05 needs
    // either a 24-hour form or a PM mark.
    const TDateTime moment = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    // The first two texts follow the global FormatSettings, which main must have set by then; the
    // others are fixed and go to the edges of the calendar, years 1 and 9999, and to large offsets
    // from a named day.
    return {DateToStr(moment).toUtf8(), DateTimeToStr(moment).toUtf8(), "today+3", "yesterday-40000",
            "12/31/9999 23:59:59", "1/1/0001", "  now  ", "eom-9999", "Mar/2/24"};
}

Seeds timeTexts()
{
    const TDateTime moment = EncodeTime(23, 59, 58, 0);
    // These two carry no leading bytes, so the first two characters of the time itself serve as
    // the part and the key.
    Seeds seeds = {TimeToStr(moment).toUtf8(), TimeToStr(EncodeTime(0, 1, 2, 0)).toUtf8()};
    // The time editor's typing corrections read a part and a typed key from
    // the first two bytes.
    for (const char* text : {"13:05:00", "11:00:00 PM", "0:0", "12 AM", "99:99:99"})
        seeds.push_back(QByteArray("\x05\x93") + text);
    return seeds;
}

// A whole and a cut file of each container the cut report reads; each
// must get its answer back.
Seeds cutReportSeeds()
{
    Seeds seeds;
    for (const FuzzContainerFile& file : FuzzContainerFiles()) {
        const QByteArray& bytes = file.Bytes;
        const TCutReadAt readAt = [&bytes](int64_t pos, uint8_t* data, int count) {
            // Compares with the size less the count, so that a huge position can't overflow a sum.
            // In a file of 100 bytes a read of 8 passes at 92 and fails at 93; a read that would
            // run over the end is refused whole, not shortened.
            if (pos < 0 || count <= 0 || pos > bytes.size() - count)
                return false;
            std::copy_n(bytes.constData() + pos, count, data);
            return true;
        };
        // The report's answer must equal the file's own Cut mark, for whole and cut files alike;
        // one wrong answer drops all the seeds of this target.
        if (containerPastEnd(file.Format, readAt, bytes.size()) != file.Cut) {
            std::fprintf(stderr, "fuzz_seeds: the cut report misreads the seed %s\n", file.Name);
            return {};
        }
        seeds.push_back(bytes);
    }
    return seeds;
}

// Packets of one frame and of several, a length that needs the top bits of
// the header's field, a bare header and a frame with a checksum; each must
// count back.
Seeds adtsSeeds()
{
    // The ADTS length field has 13 bits, with the top two in another byte than the next eight.
    // They come into use from 2048 on, hence the frame of 2100; 7 bytes is the header alone. The
    // second packet thus has 300 + 2100 + 7 = 2407 bytes and must count as 3 frames.
    const std::pair<QByteArray, int> packets[] = {
        {FuzzAdtsFrame(200), 1},
        {FuzzAdtsFrame(300) + FuzzAdtsFrame(2100) + FuzzAdtsFrame(7), 3},
        {FuzzAdtsFrame(120, true) + FuzzAdtsFrame(64), 2},
    };
    Seeds seeds;
    for (const auto& [bytes, frames] : packets) {
        if (adtsFrames(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())) != frames) {
            std::fprintf(stderr, "fuzz_seeds: the frame counter misreads a packet of %d frames\n", frames);
            return {};
        }
        seeds.push_back(bytes);
    }
    return seeds;
}

// Recordings joined end to end whose clocks start again, stand still and
// leap, a picture held past the next recording's sound, and times damaged
// hours away; each must keep the timeline's promises.
Seeds timelineSeeds()
{
    Seeds seeds;
    for (const std::string& bytes : FuzzTimelineSeeds()) {
        // FuzzTimelineRun returns an empty text when all is well and otherwise names the broken
        // promise, so a text that isn't empty is the failure.
        if (!FuzzTimelineRun(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).empty()) {
            std::fprintf(stderr, "fuzz_seeds: the recordings' timeline breaks its promise on a seed\n");
            return {};
        }
        // The conversion goes by the string's length, not up to a zero byte, which matters because
        // the packets are full of zeros.
        seeds.push_back(QByteArray::fromStdString(bytes));
    }
    return seeds;
}

// Builds every target's seeds in memory. The keys must equal the names in the target list, since
// main looks each one up here, and they also become the folder names. The formats and the units
// must be ready first, because the builders format dates and create controls.
std::map<std::string, Seeds> allSeeds(const QByteArray& ASkin)
{
    std::map<std::string, Seeds> seeds;
    // Made once, as both the graphics and the image target take them.
    const Seeds pictures = pictureFiles();
    seeds["ffdecodeadts_fuzz"] = adtsSeeds();
    seeds["ffrecordingstimeline_fuzz"] = timelineSeeds();
    seeds["fftranscodecut_fuzz"] = cutReportSeeds();
    seeds["filer_fuzz"] = filerSeeds();
    seeds["format_fuzz"] = texts({"%d files in %s", "%1:s %0:-8d|%.3f|%x|%p", "%*.*d %%|%5.2n|%m|%e|%g|%u"});
    // The stored skin property is a 4-byte count and the skin file.
    seeds["skin_file_fuzz"] = {ASkin.mid(4)};
    seeds["vxcore_fuzz"] = {written([](TStream* s) { WriteStreamFormatSignature(s); }) + "text",
                            AnsiStringToHex(AnsiString("\x01\x7F\xFFhex", 6)), "VXAFMT"};
    seeds["vlgraphics_fuzz"] = storedBitmaps();
    // The picture files follow the stored bitmaps; after six of those, the first picture becomes
    // seed6.
    seeds["vlgraphics_fuzz"].insert(seeds["vlgraphics_fuzz"].end(), pictures.begin(), pictures.end());
    seeds["vlimagelist_fuzz"] = imageListSeeds();
    seeds["vlcustomdata_fuzz"] = customDataSeeds();
    seeds["vldatastorage_fuzz"] = dataStorageSeeds();
    seeds["vldatautils_fuzz"] = variantSeeds();
    seeds["vlfilter_fuzz"] = criteriaSeeds();
    // Must come after the line that fills vlfilter_fuzz: looked up earlier, the map would make an
    // empty entry and this target would get nothing.
    seeds["vlfilterhex_fuzz"] = criteriaTextSeeds(seeds["vlfilter_fuzz"]);
    // 1E4000 is too large and 1e-4950 too small for a double, and 9999999999999999.9 has 17
    // digits, more than a double can be sure to keep.
    seeds["vlcalc_fuzz"] = texts({"$1,234.5\n2+3=", "1E4000\n**==", "-0.5\n@\x19%\x05\x04", "1e-4950\n/=\x01\x02",
                                  "0x1p3\n9999999999999999.9", "12\n*3-4/5=R\x08\x08"});
    // 1.7e308 is just under the largest double and 5e-324 is about the smallest above zero, while
    // -1e-330 is too small to be anything but zero. The target insists that an accepted number is
    // finite.
    seeds["vlcurrencyedit_fuzz"] = {FloatToStr(1234.5).toUtf8(), FormatFloat(QStringLiteral("#,##0.00"), -1234.5).toUtf8(),
                                    "1.5E3", "-1e-330", "1.7e308", "5e-324", "  -0 "};
    seeds["vldateedit_fuzz"] = dateTexts();
    // Here are the largest 64-bit signed integer, an exponent without digits and a Pascal
    // hexadecimal number.
    seeds["vlspinedit_fuzz"] = texts({"1.5", "-1.7e308", "9223372036854775807", "  -0 ", "12e", "$FF"});
    seeds["vltimeedit_fuzz"] = timeTexts();
    seeds["vlcheckbox_fuzz"] = checkStateSeeds();
    for (const QByteArray& file : pictures) {
        // Each picture gives two seeds in turn, the bare file and then the value FuzzPictureValue
        // makes of it, so the even numbers are files and the odd ones values.
        seeds["vlimage_fuzz"].push_back(file);
        seeds["vlimage_fuzz"].push_back(FuzzPictureValue(file));
    }
    seeds["vlfiltercontrol_fuzz"] = filterControlSeeds();
    seeds["vldateutils_fuzz"] = dateTexts();
    seeds["vlformats_fuzz"] = {FormatSettings.ShortDateFormat.toUtf8(), FormatSettings.LongTimeFormat.toUtf8(),
                               "dddd, d MMMM yyyy", "h:mm:ss AMPM", "yy'lit'\"q\"c t tt", "A/P am/pm aaaa ddddd"};
    seeds["vlregexpr_fuzz"] = {"\\d\\d/\\d\\d\n~12<<34^5", "(a|b)*[^x-z]{1,3}'q''r'\\x41\n~ab<c",
                               "((ab)+\\2|c?){2}\\p\\s\\W\n~abab<<^c",
                               vlFormatController()->DateTimeRegExprMask().toUtf8() + "\n~12/03/2024 1:2:3 PM<<<"};
    seeds["vlstandardmask_fuzz"] = {vlFormatController()->DateTimeStandardMask().toUtf8() + "\n12/03/2024",
                                    "!99/99/9999;1; \n1231", ">L<l00:00\nab12", "\\a\\;;0;*", "#9C<>c;1\n-5x", "0;0;_"};
    seeds["vlgriddata_fuzz"] = gridDataSeeds();
    seeds["vlgridlayout_fuzz"] = gridLayoutSeeds();
    return seeds;
}

}  // namespace

// Reads the skin, sets up formats and units, builds all seeds, checks them against the target
// names and writes the files. Returns 2 for a wrong call and 1 for an unreadable file or any
// counted failure.
int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder> <stored skin> [<target names>]\n");
        return 2;
    }
    QFile skinFile(QString::fromLocal8Bit(argv[2]));
    if (!skinFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[2]);
        return 1;
    }
    const QByteArray skin = skinFile.readAll();
    // Must precede allSeeds: the date, time and number texts are made with this global, and some
    // of its format strings are seeds themselves.
    FormatSettings = DefaultFormatSettings();
    FuzzGridWorld world;
    TStartupList units;
    AddvlLookAndFeelsUnit(units);
    AddvlControlsUnit(units);
    AddvlContainerUnit(units);
    // The look-and-feel, controls and container units must be running before allSeeds creates
    // images, filter controls and grids.
    units.Initialize();
    int failures = 0;
    const std::map<std::string, Seeds> all = allSeeds(skin);
    if (argc == 4) {
        QFile namesFile(QString::fromLocal8Bit(argv[3]));
        if (!namesFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[3]);
            return 1;
        }
        // Trimming removes a carriage return or blanks around a name, and the empty piece after
        // the last line break is skipped. The check goes one way: a listed name without seeds
        // fails, while seeds for a name not on the list are still written.
        for (const QByteArray& name : namesFile.readAll().split('\n'))
            if (!name.trimmed().isEmpty() && !all.contains(name.trimmed().toStdString())) {
                std::fprintf(stderr, "fuzz_seeds: no seeds for %s\n", name.trimmed().constData());
                ++failures;
            }
    }
    for (const auto& [target, seeds] : all) {
        const QDir dir(QString::fromLocal8Bit(argv[1]) + QChar(u'/') + QString::fromStdString(target));
        // An empty list is how a builder says that a seed didn't read back. The loop goes on to
        // the next target, so one run reports all the targets that fail.
        if (seeds.empty() || !QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "fuzz_seeds: no seeds for %s\n", target.c_str());
            ++failures;
            continue;
        }
        for (size_t i = 0; i < seeds.size(); ++i) {
            // Files are named by position, seed0 onwards, and overwrite those of an earlier run;
            // the folder is not emptied first.
            QFile file(dir.filePath(QStringLiteral("seed%1").arg(i)));
            // An empty seed counts as a failure, as does a write that takes fewer bytes than the
            // seed has.
            if (seeds[i].isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(seeds[i]) != seeds[i].size()) {
                std::fprintf(stderr, "fuzz_seeds: seed %zu of %s not written\n", i, target.c_str());
                ++failures;
            }
        }
    }
    // Finalized in the reverse of the order they were set up: the units added here first, then
    // those of the world made before them.
    units.Finalize();
    world.Units.Finalize();
    // A single failure is enough for exit code 1, even though the other seeds have been written.
    return failures == 0 ? 0 : 1;
}
