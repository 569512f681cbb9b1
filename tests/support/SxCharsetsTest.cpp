// The character-set table: its ends, unique names, and code pages that agree
// with the names that carry one.
#include <QSet>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

#include "support/SxCharsets.h"

namespace {

TEST(SxCharsets, TableRunsFromAsmoToAnsiWithUniqueNames)
{
    EXPECT_STREQ(SxCharsets.front().Name, "ASMO-708");
    EXPECT_STREQ(SxCharsets.back().Name, "x-ansi");
    EXPECT_EQ(SxCharsets.size(), 306u);
    QSet<QString> names;
    for (const TSxCharsetInfo& c : SxCharsets) {
        // Names are compared in lower case, so a second spelling of the same name that differs
        // only in case counts as a duplicate.
        const QString lower = QString::fromLatin1(c.Name).toLower();
        EXPECT_FALSE(names.contains(lower)) << c.Name;
        names.insert(lower);
        EXPECT_GT(c.CodePage, 0) << c.Name;
        EXPECT_GT(c.InternetCodePage, 0) << c.Name;
        // "windows-1252", "x-cp20936": the number is the internet code page.
        const QString name = QString::fromLatin1(c.Name);
        for (const char* prefix : {"windows-", "x-cp"}) {
            if (name.startsWith(QString::fromLatin1(prefix), Qt::CaseInsensitive)) {
                // "windows-1252" loses its 8 prefix characters and leaves 1252; "x-cp20936" loses
                // 5 and leaves 20936. A rest that is not a number converts to 0 and cannot match,
                // as code pages have to be above 0.
                EXPECT_EQ(name.mid(int(qstrlen(prefix))).toInt(), c.InternetCodePage) << c.Name;
            }
        }
    }
}

// The aliases of one character set carry its code pages.
TEST(SxCharsets, AliasesAgreeWithTheirSet)
{
    // Returns the first entry with this name in any case, or nullptr. Names are unique, so there
    // is no second one to miss.
    const auto find = [](const char* name) -> const TSxCharsetInfo* {
        for (const TSxCharsetInfo& c : SxCharsets)
            if (QString::fromLatin1(c.Name).compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    };
    // The two numbers can differ: latin1 has 1252 and 28591, utf-8 has 1200 and 65001, while
    // shift_jis has 932 for both.
    const struct {
        std::vector<const char*> names;
        uint16_t codePage, internet;
    } sets[] = {
        {{"iso-8859-1", "latin1", "l1", "cp819", "IBM819", "csISOLatin1", "iso-ir-100"}, 1252, 28591},
        {{"iso-8859-2", "latin2", "iso_8859-2", "csISOLatin2"}, 1250, 28592},
        {{"us-ascii", "us", "ISO646-US", "cp367", "csASCII"}, 1252, 20127},
        {{"shift_jis", "sjis", "ms_Kanji", "csShiftJIS", "x-sjis"}, 932, 932},
        {{"koi8-r", "koi8", "csKOI8R"}, 1251, 20866},
        {{"utf-8", "unicode-1-1-utf-8", "unicode-2-0-utf-8"}, 1200, 65001},
        {{"gb2312", "GBK", "chinese", "CN-GB", "csGB2312"}, 936, 936},
        {{"IBM037", "ebcdic-cp-us"}, 37, 37},
    };
    for (const auto& set : sets)
        for (const char* name : set.names) {
            const TSxCharsetInfo* c = find(name);
            // Ends the test on a missing name, since the next lines dereference c.
            ASSERT_NE(c, nullptr) << name;
            EXPECT_EQ(c->CodePage, set.codePage) << name;
            EXPECT_EQ(c->InternetCodePage, set.internet) << name;
        }
}

}  // namespace
