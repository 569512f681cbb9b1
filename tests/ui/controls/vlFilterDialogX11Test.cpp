// The custom filter dialog on a real X server: its operator boxes are shown
// whole (frame, text and button).
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <QWindow>

#include "tests/harness/XPointer.h"
#include "tests/ui/controls/FakeFilterLink.h"
#include "tests/ui/editors/EditControlFixture.h"
#include "ui/controls/vlFilterDialog.h"

namespace {

class FilterDialogX11 : public TEditControlFixture {
protected:
    void SetUp() override
    {
        if (const QString why = xpointer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        AddvlFilterControlUtilsUnit(FilterUnits);
        FilterUnits.Initialize();
    }
    void TearDown() override { FilterUnits.Finalize(); }

    TStartupList FilterUnits;
    TFakeLink Link;
};

}  // namespace

TEST_F(FilterDialogX11, OperatorBoxesAreShownWhole)
{
    TvlFilterDialog dialog(nullptr, &Link.Filter, Link.GetItemLink(1), Link.Properties[1].get(),
                           TvlIntegerValueType::Instance());
    dialog.InitControls(String::fromLatin1("Age"));
    dialog.InitValues();
    dialog.Show();
    ASSERT_TRUE(xpointer::WaitFor([&] {
        return dialog.Widget()->windowHandle() != nullptr && dialog.Widget()->windowHandle()->isExposed();
    }));
    ASSERT_TRUE(xpointer::WaitPlaced(dialog.Widget()));  // placed, and what its showing posted handled
    const QImage shown = dialog.Widget()->grab().toImage();
    for (TvlComboBox* combo : {dialog.cbOperator1, dialog.cbOperator2}) {
        SCOPED_TRACE(combo->Name().toStdString());
        // As high as the box measures itself: frame, text and button.
        EXPECT_EQ(combo->Height(), MeasuredHeight(combo));
        GetScreenCanvas()->SetFont(combo->Style()->GetVisibleFont());
        EXPECT_GT(combo->Height(), GetScreenCanvas()->TextHeight(QStringLiteral("Wg")) + 2);
        const TvlCustomEditViewInfo* info = combo->EditViewInfo();
        EXPECT_GE(info->ClientRect.Top, 1);
        EXPECT_LE(info->ClientRect.Bottom, combo->Height() - 1);
        ASSERT_FALSE(info->ButtonsInfo.empty());
        const TRect button = info->ButtonsInfo[0]->Bounds;
        EXPECT_EQ(button.Right, info->ClientRect.Right + button.Width());
        EXPECT_EQ(button.Height(), info->ClientRect.Height());
        // The box is painted in the dialog, its text area in the window colour.
        const QPoint middle = combo->Widget()->mapTo(dialog.Widget(), QPoint(info->ClientRect.Right - 3, combo->Height() / 2));
        ASSERT_TRUE(shown.rect().contains(middle));
        EXPECT_NE(shown.pixel(middle), shown.pixel(combo->Widget()->mapTo(dialog.Widget(), QPoint(0, -3))));
    }

    dialog.Hide();
}
