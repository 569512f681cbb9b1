// The program's version resource says the version its main window's
// caption shows, so the about box and the caption agree.
#include <gtest/gtest.h>

#include "app/mainU.h"
#include "support/KvVersionInfo.h"

namespace {

TEST(ProgramVersion, TheVersionRecordSaysTheCaptionsVersion)
{
    TKvVersionInfo info(nullptr);
    info.SetFileName(QStringLiteral(VORLANE_PROGRAM_FILE));
    const String product = info.GetStringValue(QStringLiteral("ProductVersion"));
    ASSERT_FALSE(product.isEmpty());
    EXPECT_EQ(QStringLiteral("Vorlane v") + product, LoadResString(MainConsts::SMainCaption));
    EXPECT_TRUE(info.GetStringValue(QStringLiteral("FileVersion")).startsWith(product + u'.'));
}

}  // namespace
