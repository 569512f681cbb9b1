// The check list skinner: glyph frames from the short and long CheckButton
// strips, selection and header colours, right-to-left, wrapped text and a
// skin without the strip.
#include <QWidget>

#include "platform/controls/CheckLst.h"
#include "tests/skin/SkinnerFixture.h"

using namespace skintest;

namespace {

TColor checkFrame(int k) { return RGB(10, uint8_t(20 * k), 200); }

QByteArray checkSkin(int Frames)
{
    QByteArray ini = "[Colours]\nButtonFace=90 90 90\nButtonShadow=20 40 60\n";
    std::vector<skinpack::SkinEntry> entries;
    if (Frames > 0) {
        ini += "[Buttons]\nCheckButton=check.bmp\nCheckButtonFrame=" + QByteArray::number(Frames) + "\n";
        entries.push_back({"check.bmp", strip(13, 13, Frames, checkFrame)});
    }
    entries.push_back({"skin.ini", ini});
    return packSkin(entries);
}

class CheckListSkinner : public SkinnerTest {
protected:
    TCheckListBox* checkList()
    {
        auto* l = control<TCheckListBox>(10, 10, 200, 120);
        for (const char* s : {"unchecked", "checked", "grey", "header"})
            l->Items()->Add(QString::fromLatin1(s));
        l->SetState(1, cbChecked);
        l->SetState(2, cbGrayed);
        l->SetHeader(3, true);
        l->SetHeaderBackgroundColor(RGB(1, 200, 3));
        l->SetColor(RGB(250, 250, 240));
        return l;
    }
    // The pixel at the glyph's centre of item I, X from the item's left.
    TColor glyphAt(TCheckListBox* L, int I, int X = 8)
    {
        const TRect r = L->ItemRect(I);
        return colourAt(grab(L), r.Left + X, (r.Top + r.Bottom) / 2);
    }
};

}  // namespace

TEST_F(CheckListSkinner, GlyphFramesOfShortAndLongStrips)
{
    struct Case {
        int Frames;
        int Unchecked, Checked, Grey;
    };
    for (const Case c : {Case{4, 1, 2, 4}, Case{12, 1, 5, 8}}) {
        SCOPED_TRACE(c.Frames);
        loadSkin(checkSkin(c.Frames));
        TCheckListBox* l = checkList();
        show();
        skin<TSkinCheckList>(l);
        l->Repaint();
        EXPECT_EQ(glyphAt(l, 0), checkFrame(c.Unchecked));
        EXPECT_EQ(glyphAt(l, 1), checkFrame(c.Checked));
        EXPECT_EQ(glyphAt(l, 2), checkFrame(c.Grey));
        // The header: its band and no glyph.
        EXPECT_EQ(glyphAt(l, 3), RGB(1, 200, 3));
        delete l;
    }
}

TEST_F(CheckListSkinner, SelectionRightToLeftAndNoStrip)
{
    loadSkin(checkSkin(4));
    TCheckListBox* l = checkList();
    show();
    skin<TSkinCheckList>(l);
    l->SetItemIndex(0);
    l->Repaint();
    const TRect r = l->ItemRect(0);
    EXPECT_EQ(glyphAt(l, 0, r.Width() - 4), ColorToRGB(clHighlight));
    EXPECT_EQ(glyphAt(l, 1, r.Width() - 4), RGB(250, 250, 240));
    // Right to left: the glyph at the right edge, text space at the left.
    l->Widget()->setLayoutDirection(Qt::RightToLeft);
    l->Repaint();
    EXPECT_EQ(glyphAt(l, 1, r.Width() - 7), checkFrame(2));
    EXPECT_NE(glyphAt(l, 1, 8), checkFrame(2));
    l->Widget()->setLayoutDirection(Qt::LeftToRight);
    // A skin without the strip: text only, nothing where the glyph was.
    loadSkin(checkSkin(0));
    auto* bare = checkList();
    bare->SetTop(140);
    show();
    skin<TSkinCheckList>(bare);
    bare->Repaint();
    EXPECT_EQ(glyphAt(bare, 1), RGB(250, 250, 240));
}

TEST_F(CheckListSkinner, WrappedTextCentredAndDisabledGrey)
{
    loadSkin(checkSkin(4));
    TCheckListBox* l = checkList();
    l->Items()->Add(QStringLiteral("a long item text that wraps over several lines of the item"));
    l->SetItemEnabled(4, false);
    show();
    auto* s = skin<TSkinCheckList>(l);
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::black);
    TDeviceContext dc(&image);
    TCanvas canvas;
    canvas.SetHandle(&dc);
    s->Canvas = &canvas;
    TMessage m{CN_DRAWITEM, 0, 0, 0};
    DRAWITEMSTRUCT item;
    item.itemID = 4;
    item.hDC = &dc;
    item.rcItem = TRect{0, 0, 120, 80};
    m.LParam = reinterpret_cast<LPARAM>(&item);
    l->Perform(CN_DRAWITEM, 0, m.LParam);
    s->Canvas = nullptr;
    // The text's rows: more than one line, centred in the item.
    int first = -1, last = -1;
    bool grey = false;
    for (int y = 0; y < 80; ++y)
        for (int x = 19; x < 120; ++x) {
            const TColor c = colourAt(image, x, y);
            if (c == RGB(250, 250, 240))
                continue;
            grey = grey || c == ColorToRGB(clGrayText);
            if (first < 0)
                first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 20);
    EXPECT_LE(std::abs(first - (79 - last)), 4);
    EXPECT_TRUE(grey);
}
