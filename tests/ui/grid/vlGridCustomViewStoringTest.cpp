// Stored layouts of the table view (widths, order, visibility, sorting,
// grouping, filter, summaries) kept in a stream and taken back, and the
// stored record block of the grid's data controller.
#include <gtest/gtest.h>

#include "JobListFixture.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "tests/harness/Mutation.h"
#include "ui/data/vlDataUtils.h"
#include "ui/grid/vlGridCustomTableViewFilterMRU.h"
#include "ui/grid/vlGridTableViewSummary.h"

using gridtest::JobListFixture;

namespace {

QByteArray bytesOf(TMemoryStream& AStream)
{
    return QByteArray(static_cast<const char*>(AStream.Memory()), qsizetype(AStream.Size()));
}

QByteArray storedLayout(TvlCustomGridView* AView, const String& AStorageName = String())
{
    TMemoryStream stream;
    AView->StoreToStream(&stream, vlGridDefaultStorageOptions, AStorageName);
    return bytesOf(stream);
}

void restore(TvlCustomGridView* AView, const QByteArray& ALayout, bool ACreating = false,
             const String& AStorageName = String())
{
    TMemoryStream stream;
    stream.WriteBuffer(ALayout.constData(), ALayout.size());
    stream.SetPosition(0);
    AView->RestoreFromStream(&stream, ACreating, false, vlGridDefaultStorageOptions, AStorageName);
}

// What a layout decides, as one comparable text.
String snapshot(TvlGridTableView* AView)
{
    QStringList parts;
    for (int i = 0; i < AView->ItemCount(); ++i) {
        TvlCustomGridTableItem* item = AView->Items(i);
        parts << QStringLiteral("%1 w%2 v%3 s%4/%5 g%6")
                     .arg(item->Name())
                     .arg(item->Width())
                     .arg(item->Visible())
                     .arg(int(item->SortOrder()))
                     .arg(item->SortIndex())
                     .arg(item->GroupIndex());
    }
    TvlDataFilterCriteria* filter = AView->DataController()->Filter();
    parts << QStringLiteral("filter %1 [%2]").arg(filter->Active()).arg(filter->GetFilterText());
    TvlGridFilterMRUItems* recent = AView->Filtering()->MRUItems();
    for (int i = 0; i < recent->Count(); ++i)
        parts << QStringLiteral("recent [%1]").arg(recent->Items(i)->GetCaption());
    parts << QStringLiteral("footer %1").arg(AView->OptionsView()->Footer());
    TvlDataSummaryItems* footer = AView->DataController()->Summary()->FooterSummaryItems();
    for (int i = 0; i < footer->Count(); ++i) {
        auto* item = static_cast<TvlGridTableSummaryItem*>(footer->Items(i));
        parts << QStringLiteral("sum %1 %2 %3")
                     .arg(item->Column() != nullptr ? item->Column()->Name() : QStringLiteral("-"))
                     .arg(int(item->Kind()))
                     .arg(item->DisplayText());
    }
    return parts.join(QLatin1Char('\n'));
}

// The layout this file's tests store: every kind of setting changed from
// the form's.
void arrange(JobListFixture& f)
{
    auto& c = f.columns;
    c[JobListFixture::colFile]->SetWidth(300);
    c[JobListFixture::colFPS]->SetIndex(0);
    c[JobListFixture::colTotalTime]->SetVisible(false);
    c[JobListFixture::colOutput]->SetVisible(true);
    c[JobListFixture::colFileSize]->SetSortOrder(soDescending);
    c[JobListFixture::colFile]->SetSortOrder(soAscending);
    c[JobListFixture::colTime]->SetGroupIndex(0);
    TvlDataFilterCriteria* filter = f.view->DataController()->Filter();
    // Two recent filters, the current one in front.
    filter->AddItem(nullptr, c[JobListFixture::colFPS], foEqual, Variant(25), QStringLiteral("25"));
    f.view->Filtering()->AddFilterToMRUItems();
    filter->Clear();
    filter->AddItem(nullptr, c[JobListFixture::colFile], foEqual, Variant(QStringLiteral("a.avi")),
                    QStringLiteral("a.avi"));
    filter->SetActive(true);
    f.view->Filtering()->AddFilterToMRUItems();
    f.view->OptionsView()->SetFooter(true);
    c[JobListFixture::colSize]->Summary()->SetFooterKind(skSum);
    static_cast<TvlGridTableSummaryItem*>(f.view->DataController()->Summary()->FooterSummaryItems()->Items(0))
        ->SetDisplayText(QStringLiteral("Total"));
}

// Undoes what arrange did, another way round.
void disturb(JobListFixture& f)
{
    auto& c = f.columns;
    c[JobListFixture::colFile]->SetWidth(100);
    c[JobListFixture::colStatus]->SetIndex(0);
    c[JobListFixture::colTotalTime]->SetVisible(true);
    c[JobListFixture::colFileSize]->SetSortOrder(soNone);
    c[JobListFixture::colTime]->SetGroupIndex(-1);
    c[JobListFixture::colFPS]->SetGroupIndex(0);
    f.view->DataController()->Filter()->Clear();
    f.view->Filtering()->MRUItems()->Clear();
    f.view->OptionsView()->SetFooter(false);
    c[JobListFixture::colSize]->Summary()->SetFooterKind(skNone);
}

}  // namespace

TEST(vlGridCustomViewStoring, ALayoutComesBackWithWidthsOrderVisibilitySortGroupingFiltersAndSummaries)
{
    JobListFixture f;
    arrange(f);
    const String expected = snapshot(f.view);
    const QByteArray layout = storedLayout(f.view);

    ASSERT_TRUE(expected.contains(QStringLiteral("recent [(FPS = 25)]"))) << expected.toStdString();
    disturb(f);
    ASSERT_NE(snapshot(f.view), expected);
    restore(f.view, layout, true);  // the footer summary is made again
    EXPECT_EQ(snapshot(f.view).toStdString(), expected.toStdString());
    EXPECT_EQ(f.view->StoredVersion(), 1);

    // Under a storage name the items go by their IDs; the layout belongs to
    // that name only.
    const QByteArray named = storedLayout(f.view, QStringLiteral("JobList"));
    disturb(f);
    const String disturbed = snapshot(f.view);
    restore(f.view, named);
    EXPECT_EQ(snapshot(f.view).toStdString(), disturbed.toStdString());
    restore(f.view, named, true, QStringLiteral("JobList"));
    EXPECT_EQ(snapshot(f.view).toStdString(), expected.toStdString());
}

TEST(vlGridCustomViewStoring, ADamagedStoredFilterKeepsTheCurrentFilter)
{
    JobListFixture f;
    TvlDataFilterCriteria* filter = f.view->DataController()->Filter();
    filter->AddItem(nullptr, f.columns[JobListFixture::colFPS], foEqual, Variant(25), QStringLiteral("25"));
    const QByteArray layout = storedLayout(f.view);  // inactive, FPS = 25
    filter->Clear();
    filter->AddItem(nullptr, f.columns[JobListFixture::colFile], foEqual, Variant(QStringLiteral("b.avi")),
                    QStringLiteral("b.avi"));
    filter->SetActive(true);
    const String current = filter->GetFilterText();

    // The stored filter text of a layout, then damaged as a user's edit or a
    // cut-off setting would.
    Variant stored;
    {
        JobListFixture other;
        other.view->DataController()->Filter()->AddItem(nullptr, other.columns[JobListFixture::colFPS], foEqual,
                                                        Variant(25), QStringLiteral("25"));
        other.view->GetStoredPropertyValue(QStringLiteral("Filter"), stored);
    }
    const String good = stored.AsString();
    ASSERT_TRUE(good.startsWith(QStringLiteral("Hex:")));
    // The condition's signature and its operator kind, equals; the same
    // plain value under BETWEEN or IN could never be tested against a row.
    const String equals = QStringLiteral("565855464D5400");
    ASSERT_EQ(good.count(equals), 1);
    const String damaged[] = {
        String(good).replace(equals, QStringLiteral("565855464D5408")),
        String(good).replace(equals, QStringLiteral("565855464D540A")),
        QStringLiteral("XXXX") + good.mid(4),    // no "Hex:"
        good.left(good.size() - 1),              // an odd number of digits
        good.left(8) + QStringLiteral("zz") + good.mid(10),
        good.left(good.size() - 2),              // a whole byte missing: the filter reader refuses it
        QStringLiteral("Hex:"),
    };
    for (const String& text : damaged) {
        QByteArray bytes = layout;
        const QByteArray from = QByteArray(reinterpret_cast<const char*>(good.utf16()), good.size() * 2);
        ASSERT_TRUE(bytes.contains(from));
        // The stored text is a counted wide string: rewrite count and units.
        const qsizetype at = bytes.indexOf(from);
        TMemoryStream patched;
        patched.WriteBuffer(bytes.constData(), at - 4);
        patched.WriteWideString(text);
        patched.WriteBuffer(bytes.constData() + at + from.size(), bytes.size() - at - from.size());
        restore(f.view, bytesOf(patched));
        EXPECT_EQ(filter->GetFilterText(), current) << text.toStdString();
        EXPECT_TRUE(filter->Active()) << text.toStdString();
    }
    restore(f.view, layout);  // the sound layout still applies
    EXPECT_NE(filter->GetFilterText(), current);
    EXPECT_FALSE(filter->Active());
}

TEST(vlGridCustomViewStoring, DamagedLayoutsAreRefusedWholeAndOddValuesPassedOver)
{
    JobListFixture f;
    arrange(f);
    const QByteArray layout = storedLayout(f.view);
    disturb(f);
    const String before = snapshot(f.view);
    int refused = 0;
    vorlane::test::ForEachTruncation(layout, [&](const QByteArray& cut) {
        try {
            restore(f.view, cut);
            ADD_FAILURE() << "a layout cut at " << cut.size() << " was taken";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Stream read error"));
            ++refused;
        }
    });
    EXPECT_EQ(refused, layout.size());
    EXPECT_EQ(snapshot(f.view).toStdString(), before.toStdString());

    // Values no view holds: positions out of every range, a text where a
    // Boolean belongs. The rest of the layout still applies.
    TMemoryStream odd;
    odd.WriteBuffer("VLGL\x01", 5);
    odd.WriteWideString(f.view->Name());
    odd.WriteWideString(f.view->ClassName());
    odd.WriteInteger(0);
    odd.WriteInteger(2);
    const struct {
        const char* item;
        int index;
        int sortIndex;
    } children[] = {{"ColFile", 2147483647, -7}, {"ColFPS", -5, 2147483647}};
    for (const auto& child : children) {
        const bool fps = child.index < 0;
        odd.WriteWideString(QString::fromLatin1(child.item));
        odd.WriteWideString(QStringLiteral("TvlGridColumn"));
        odd.WriteInteger(fps ? 5 : 4);
        if (fps) {
            odd.WriteWideString(QStringLiteral("SortOrder"));
            StreamWriteVariant(&odd, Variant(int(soDescending)));
        }
        odd.WriteWideString(QStringLiteral("Index"));
        StreamWriteVariant(&odd, Variant(child.index));
        odd.WriteWideString(QStringLiteral("SortIndex"));
        StreamWriteVariant(&odd, Variant(child.sortIndex));
        odd.WriteWideString(QStringLiteral("Visible"));
        StreamWriteVariant(&odd, Variant(QStringLiteral("perhaps")));
        odd.WriteWideString(QStringLiteral("Width"));
        StreamWriteVariant(&odd, Variant(222));
        odd.WriteInteger(0);
    }
    restore(f.view, bytesOf(odd));
    TvlGridColumn* file = f.columns[JobListFixture::colFile];
    TvlGridColumn* fps = f.columns[JobListFixture::colFPS];
    EXPECT_EQ(file->Index(), f.view->ItemCount() - 1);
    EXPECT_EQ(fps->Index(), 0);
    EXPECT_EQ(file->Width(), 222);
    EXPECT_EQ(fps->Width(), 222);
    EXPECT_TRUE(file->Visible());
    // Sort positions keep their order among those the layout gives: the
    // one below zero is passed over, the one past every item still sorts.
    EXPECT_EQ(fps->SortOrder(), soDescending);
    EXPECT_EQ(fps->SortIndex(), 0);
    EXPECT_EQ(file->SortIndex(), 1);
}

TEST(vlGridCustomViewStoring, MutatedLayoutsRestoreOrAreRefused)
{
    JobListFixture f;
    arrange(f);
    const QByteArray seed = storedLayout(f.view);
    int taken = 0;
    vorlane::test::ForEachMutation({seed}, 61, 600, [&](const QByteArray& mutant) {
        try {
            restore(f.view, mutant, true);
            ++taken;
        } catch (const EReadError&) {
        }
        ASSERT_GE(f.view->ItemCount(), 10);
        // Whatever was taken leaves a view that lays out and stores again.
        f.grid->LayoutChanged();
        (void)storedLayout(f.view);
    });
    EXPECT_GT(taken, 0);
}

// ---- the stored record block ------------------------------------------------------------------------

namespace {

QStringList files(TvlGridTableView* AView)
{
    QStringList result;
    TvlGridDataController* controller = AView->DataController();
    for (int i = 0; i < controller->GetRecordCount(); ++i)
        result << VarToStr(controller->GetValue(i, JobListFixture::colFile));
    return result;
}

}  // namespace

TEST(vlGridDataControllerData, RecordsComeBackFromTheStoredBlock)
{
    JobListFixture f;
    TvlGridDataController* controller = f.view->DataController();
    EXPECT_FALSE(controller->IsDataStored());  // no records: nothing to keep
    f.AddJob(QStringLiteral("a.avi"), QStringLiteral("00:01:00"), QStringLiteral("1 MB"));
    f.AddJob(QStringLiteral("b.avi"), QStringLiteral("00:02:00"), QStringLiteral("2 MB"));
    EXPECT_TRUE(controller->IsDataStored());
    const QByteArray data = GetBinaryProp(controller, QStringLiteral("Data"));

    TMemoryStream image;
    controller->SaveToStream(&image);
    ASSERT_EQ(data.size(), image.Size() + 4);
    EXPECT_EQ(data.mid(4), bytesOf(image));

    f.AddJob(QStringLiteral("c.avi"), QStringLiteral("00:03:00"), QStringLiteral("3 MB"));
    SetBinaryProp(controller, QStringLiteral("Data"), data);
    EXPECT_EQ(files(f.view).size(), 3);  // kept until the view has loaded
    f.view->Loaded();
    EXPECT_EQ(files(f.view), (QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi")}));
    EXPECT_FALSE(controller->HasLoadedData());
}

TEST(vlGridDataControllerData, TruncatedOrDamagedBlocksAreRefusedAndTheRecordsStay)
{
    JobListFixture f;
    TvlGridDataController* controller = f.view->DataController();
    f.AddJob(QStringLiteral("a.avi"), QStringLiteral("00:01:00"), QStringLiteral("1 MB"));
    const QByteArray data = controller->Data();
    f.AddJob(QStringLiteral("b.avi"), QStringLiteral("00:02:00"), QStringLiteral("2 MB"));
    const QStringList before = files(f.view);

    // A count beyond what the block holds never reaches the records.
    QByteArray huge = data;
    huge[3] = char(0x7F);
    QByteArray negative = data;
    negative[3] = char(0xFF);
    for (const QByteArray& block : {data.left(data.size() - 1), data.left(3), QByteArray(), huge, negative}) {
        EXPECT_THROW(controller->SetData(block), EReadError) << block.size();
        EXPECT_FALSE(controller->HasLoadedData());
    }
    // A count that fits but a controller stream cut short: the load fails,
    // the records stay and the block is gone.
    QByteArray shortened = data.left(data.size() - 3);
    shortened[0] = char(uint8_t(shortened[0]) - 3);
    controller->SetData(shortened);
    EXPECT_THROW(f.view->Loaded(), EReadError);
    EXPECT_FALSE(controller->HasLoadedData());
    EXPECT_EQ(files(f.view), before);

    int loaded = 0;
    vorlane::test::ForEachMutation({data}, 131, 400, [&](const QByteArray& mutant) {
        const QStringList prior = files(f.view);
        try {
            controller->SetData(mutant);
            controller->Loaded();
            ++loaded;
        } catch (const Exception&) {
            ASSERT_FALSE(controller->HasLoadedData());
            ASSERT_EQ(files(f.view), prior);
        }
    });
    EXPECT_GT(loaded, 0);
}
