/*
 * Turns a packed skin into the bitmaps, margins, frame counts and colours that the drawing code
 * uses. LoadSkin opens the container and its .ini description, then ParseSkin reads one section
 * after another into objects through shared readers that depend on the open reader and
 * description. Colours are read early because later sections fall back to them. Once everything is
 * read, frame counts are settled, images too small for their frames are dropped, and the combo and
 * toolbar images are composed from what is left. An optional object that is null means the skin
 * has no such part, while the borders, buttons and title exist even without a skin.
 */
#include "skin/SknData.h"

#include <QFile>
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImgList.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SysMetrics.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "skin/SknForm.h"
#include "skin/SknImgUtil.h"
#include "skin/SknIni.h"
#include "skin/SknManage.h"
#include "skin/SknReader.h"

namespace {

const String sPersonality = QStringLiteral("Personality");
const String sButtons = QStringLiteral("Buttons");
const String sColours = QStringLiteral("Colours");

String S(const char* text)
{
    return String::fromLatin1(text);
}

std::unique_ptr<TBitmap> emptyBitmap()
{
    return std::make_unique<TBitmap>();
}

// The default of each colour slot (slot 13 follows the skin's ButtonFace).
struct ColourKey {
    // Index into TSkinData::Colors.
    int slot;
    // Key in the Colours section of the description.
    const char* key;
    // Used when the skin gives no text for the key, and before a skin is loaded.
    TColor fallback;
};
// ButtonFace has to stay ahead of Menubar: ReadColours walks this table in order and takes the
// Menubar default from the ButtonFace slot it has just filled.
const ColourKey colourKeys[] = {
    {scWindowText, "WindowText", clWindowText},       {scButtonFace, "ButtonFace", clBtnFace},
    {scScrollbar, "Scrollbar", clScrollBar},          {scHilightText, "HilightText", clHighlightText},
    {scHilight, "Hilight", clHighlight},              {scMenubar, "Menubar", clBtnFace},
    {scMenu, "Menu", clMenu},                         {scMenuText, "MenuText", clMenuText},
    {scButtonText, "ButtonText", clBtnText},          {scButtonHilight, "ButtonHilight", clBtnHighlight},
    {scButtonlight, "Buttonlight", clBtnHighlight},   {scButtonShadow, "ButtonShadow", clBtnShadow},
    {scButtonDkShadow, "ButtonDkShadow", cl3DDkShadow}, {scMenuBarText, "MenuBarText", clMenuText},
    {scTitleTextActive, "TitleTextActive", clCaptionText},
    {scTitleTextNoActive, "TitleTextNoActive", clInactiveCaptionText},
};

// Frames of the top and bottom borders are stacked one below the other; other images hold theirs
// side by side. The test goes by Name, so an object needs its Name before its frames are measured.
bool vertical(const TDataSkinObject& object)
{
    return object.Name == QLatin1String("Top") || object.Name == QLatin1String("Bottom");
}

// An image that cannot hold one pixel per frame has no usable frames.
bool tooNarrow(const TDataSkinObject& object)
{
    const TBitmap& b = *object.Bitmap;
    // An empty bitmap does not count as too narrow. A strip 4 pixels wide with 5 frames does,
    // since a frame would be 0 pixels wide.
    return !b.Empty() && (vertical(object) ? b.Height() : b.Width()) < object.Frame;
}

}  // namespace

// Each object is born with an empty bitmap, so the readers and the drawing preparation can
// dereference Bitmap without a null test. A missing image shows as Empty(), not as a null pointer.
TDataSkinObject::TDataSkinObject() : Bitmap(emptyBitmap()) {}
TDataSkinObject::~TDataSkinObject() = default;
TDataSkinBorder::TDataSkinBorder() : Bitmap2(emptyBitmap()) {}
TDataSkinBorder::~TDataSkinBorder() = default;
TDataSkinButton::TDataSkinButton() : CheckBitmap(emptyBitmap()), RadioBitmap(emptyBitmap()) {}
TDataSkinButton::~TDataSkinButton() = default;

// Sets up a usable state without a skin: the border, button and title objects exist with empty
// images and the colours are system defaults. The optional parts stay null until ParseSkin finds
// them.
TSkinData::TSkinData(TComponent* AOwner)
    : TComponent(AOwner),
      Buttons(std::make_unique<TDataSkinButton>()),
      Left(std::make_unique<TDataSkinBorder>()),
      Right(std::make_unique<TDataSkinBorder>()),
      Top(std::make_unique<TDataSkinBorder>()),
      Bottom(std::make_unique<TDataSkinBorder>()),
      Title(std::make_unique<TDataSkinTitle>()),
      ButtonFaceBrush(std::make_unique<TBrush>()),
      FAppIconBitmap(std::make_unique<TBitmap>()),
      FHintWindow(std::make_unique<THintWindow>(nullptr))
{
    FAppIconBitmap->SetPixelFormat(pf24bit);
    CustomColors.fill(clWhite);
    for (const ColourKey& key : colourKeys)
        Colors[size_t(key.slot)] = {key.fallback, false};
    // The frame colour has no key in colourKeys because ParseSkin derives it from the top border
    // image, so it needs its own default.
    Colors[scFrameColor] = {clBtnFace, false};
    ButtonFaceBrush->SetColor(clBtnFace);
    initComponent();
}

// Unregisters while the members are still alive, as they are destroyed only after this body. The
// manager may not exist, hence the test.
TSkinData::~TSkinData()
{
    if (TSkinManage* manager = SkinManager())
        manager->UnregisterSkinData(this);
}

// Returns false with the reason in FLastError when the container cannot be read. The parts of an
// earlier skin then stay as they were, but FSkinLoaded is false; it becomes true again only at the
// end of ParseSkin.
bool TSkinData::LoadSkin(const QByteArray& SkinFile)
{
    FSkinLoaded = false;
    FReader = std::make_unique<TSkinReader>();
    TMemoryStream packed;
    packed.WriteBuffer(SkinFile.constData(), SkinFile.size());
    const bool read = FReader->ReadContainer(&packed);
    if (!read) {
        // The error text is copied before the reader that holds it is destroyed.
        FLastError = FReader->LastError();
        FReader.reset();
        return false;
    }
    FLastError.clear();
    TMemoryStream description;
    String name;
    // The description is found by a name containing ".ini", so its full name may differ from skin
    // to skin.
    FReader->ExtractEntryContaining(S(".ini"), &description, name);
    FIni = std::make_unique<TQuickIni>();
    FIni->LoadFromStream(&description);
    // The parse replaces the caption buttons the skinned frames point to.
    dropCaptionButtons();
    // Needs both FReader, for the images, and FIni, for the keys. They are released only
    // afterwards, and nothing read from them is fetched later.
    ParseSkin();
    FIni.reset();
    FReader.reset();
    return true;
}

// Reads a colour written as red, green and blue numbers with any non-digits between them.
// "255,128,0" gives 255 + 256 * 128 + 0 = 33023. Blank text gives Default, but text without digits
// gives 0, which is black.
TColor TSkinData::ColorFromText(const String& Text, TColor Default)
{
    const String text = Text.trimmed();
    if (text.isEmpty())
        return Default;
    int numbers[3] = {0, 0, 0};
    int taken = 0;
    int current = 0;
    bool inNumber = false;
    for (QChar ch : text) {
        // Each step is reduced modulo 256, so "300" runs through 3 and 30 and ends as 44.
        if (ch >= u'0' && ch <= u'9') {
            // Kept to a byte as it grows: a long run of digits cannot overflow.
            current = (current * 10 + (ch.unicode() - '0')) % 256;
            inNumber = true;
            continue;
        }
        // A non-digit closes the number before it. Numbers after the third are counted but not
        // stored, which keeps the index within the array.
        if (inNumber && taken < 3)
            numbers[taken] = current;
        if (inNumber)
            ++taken;
        inNumber = false;
        current = 0;
    }
    // The end of the text closes a number only when it is the third one; the first two are stored
    // by the separator that follows them.
    if (inNumber && taken == 2)
        numbers[taken++] = current;
    return TColor(numbers[0] + 256 * numbers[1] + 65536 * numbers[2]);
}

// Fills Bitmap from the skin container, or empties it when the name is blank, is not a .bmp, has
// no entry or does not decode. Callers can therefore pass a missing key's empty text straight in,
// and no image of an earlier skin survives in a reused bitmap.
void TSkinData::LoadSkinBitmap(TBitmap* Bitmap, const String& FileName)
{
    if (Bitmap == nullptr)
        return;
    // Descriptions may carry a path with either kind of slash, and only the last part names the
    // entry. Without a slash both searches give -1, so mid(0) keeps the whole name.
    const qsizetype slash = std::max(FileName.lastIndexOf(u'\\'), FileName.lastIndexOf(u'/'));
    const String name = FileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // The extension must be exactly ".bmp" in lower case; the comparison respects case.
    if (name.isEmpty() || FReader == nullptr || dot < 0 || name.mid(dot) != QLatin1String(".bmp")) {
        Bitmap->Assign(nullptr);
        return;
    }
    TMemoryStream entry;
    FReader->ExtractEntry(name, &entry);
    if (entry.Size() == 0) {
        Bitmap->Assign(nullptr);
        return;
    }
    try {
        Bitmap->LoadFromStream(&entry);
    } catch (const Exception&) {
        Bitmap->Assign(nullptr);  // a damaged bitmap is an absent one
    }
}

// Loads a bitmap built into the program as a Qt resource. Unlike LoadSkinBitmap it reports failure
// to the caller, which then discards the bitmap.
bool TSkinData::LoadResourceBitmap(const String& Name, TBitmap* Bitmap)
{
    QFile file(String::fromLatin1(":/") + Name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TMemoryStream stream;
    const QByteArray bytes = file.readAll();
    stream.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end of the stream, so it has to be rewound before the
    // bitmap is read.
    stream.SetPosition(0);
    try {
        Bitmap->LoadFromStream(&stream);
    } catch (const Exception&) {
        return false;
    }
    return !Bitmap->Empty();
}

// Valid only while FIni exists, that is, during ParseSkin. Default passes through the same limits
// as a value from the skin.
int TSkinData::readNumber(const String& Section, const String& Key, int Default) const
{
    // Sizes, places, frame counts and codes of a real skin are small; a
    // number far outside that never reaches the drawing arithmetic.
    return std::clamp(FIni->ReadInteger(Section, Key, Default), -SkinNumberLimit, SkinNumberLimit);
}

// Reads the keys that most sections share. With withFrame or withColours false, those fields keep
// the values the object was built with; fixFrameCounts later sets the frame count of the objects
// read without one.
void TSkinData::readGeneric(TDataSkinObject& object, const String& section, bool withFrame, bool withColours)
{
    object.Name = section;
    object.Style = readNumber(section, S("Style"), 0);
    object.LeftWidth = readNumber(section, S("LeftWidth"), 0);
    object.RightWidth = readNumber(section, S("RightWidth"), 0);
    object.TopHeight = readNumber(section, S("TopHeight"), 0);
    object.BottomHeight = readNumber(section, S("BottomHeight"), 0);
    if (withFrame)
        object.Frame = readNumber(section, S("Frame"), 0);
    object.Trans = readNumber(section, S("Trans"), 0);
    object.Tile = readNumber(section, S("Tile"), 0);
    // A Tile above 1 counts as 0 here, whereas the borders, the menu bar and the bitmap objects
    // cap it to 1.
    if (object.Tile > 1)
        object.Tile = 0;
    if (!withColours)
        return;
    // These three are read directly and so are not clamped like sizes; -1 marks a missing key.
    object.NormalColour = FIni->ReadInteger(section, S("NormalColour"), -1);
    object.MouseOverColour = FIni->ReadInteger(section, S("MouseOverColour"), -1);
    object.PressedColour = FIni->ReadInteger(section, S("PressedColour"), -1);
    // The text colours fall back to the skin's own ButtonText, which is why ReadColours must run
    // before any section is read with colours.
    const TColor text = color(scButtonText);
    object.NormalColour2 = ColorFromText(FIni->ReadString(section, S("NormalColour2"), String()), text);
    object.MouseOverColour2 = ColorFromText(FIni->ReadString(section, S("MouseOverColour2"), String()), text);
    object.PressedColour2 = ColorFromText(FIni->ReadString(section, S("PressedColour2"), String()), text);
}

// The old object goes first, so a part that the new skin lacks does not linger from the last one.
// Without an Image key the object stays null; with a key whose image cannot be loaded it exists
// with an empty bitmap.
void TSkinData::ReadSkinObject(std::unique_ptr<TDataSkinObject>& Object, const String& Section)
{
    Object.reset();
    const String image = FIni->ReadString(Section, S("Image"), String());
    if (image.isEmpty())
        return;
    Object = std::make_unique<TDataSkinObject>();
    LoadSkinBitmap(Object->Bitmap.get(), image);
    readGeneric(*Object, Section, true, true);
}

// As ReadSkinObject, but with a second image whose key differs by section, such as Border for the
// tabs. The Frame key is not read, as fixFrameCounts gives these objects fixed counts.
void TSkinData::ReadBorderObject(std::unique_ptr<TDataSkinBorder>& Object, const String& Section,
                                 const String& Key2)
{
    Object.reset();
    const String image = FIni->ReadString(Section, S("Image"), String());
    if (image.isEmpty())
        return;
    Object = std::make_unique<TDataSkinBorder>();
    LoadSkinBitmap(Object->Bitmap.get(), image);
    readGeneric(*Object, Section, false, true);
    const String second = FIni->ReadString(Section, Key2, String());
    if (!second.isEmpty())
        LoadSkinBitmap(Object->Bitmap2.get(), second);
}

void TSkinData::ReadBitmapObject(std::unique_ptr<TDataSkinObject>& Object, const String& Section)
{
    Object.reset();
    const String image = FIni->ReadString(Section, S("Bitmap"), String());
    if (image.isEmpty())
        return;
    Object = std::make_unique<TDataSkinObject>();
    LoadSkinBitmap(Object->Bitmap.get(), image);
    readGeneric(*Object, Section, false, false);
    // Replaces the value from readGeneric because the rule differs: a Tile of 2 was turned into 0
    // there and becomes 1 here.
    Object->Tile = std::min(readNumber(Section, S("Tile"), 0), 1);
}

void TSkinData::ReadBoxLabelObject(std::unique_ptr<TDataSkinBoxLabel>& Object, const String& Section)
{
    Object.reset();
    const String image = FIni->ReadString(Section, S("Image"), String());
    if (image.isEmpty())
        return;
    Object = std::make_unique<TDataSkinBoxLabel>();
    LoadSkinBitmap(Object->Bitmap.get(), image);
    readGeneric(*Object, Section, false, true);
    Object->BackgroundAlignment = readNumber(Section, S("BackgroundAlignment"), 0);
    Object->BackgroundLeftShift = readNumber(Section, S("BackgroundLeftShift"), 0);
    Object->BackgroundRightShift = readNumber(Section, S("BackgroundRightShift"), 0);
}

// The menu bar has no section of its own; its keys lie in Personality, so readGeneric cannot be
// used. Its frame count comes from fixFrameCounts.
void TSkinData::ReadMenuBarObject()
{
    MenuBar.reset();
    const String image = FIni->ReadString(sPersonality, S("menuBar"), String());
    if (image.isEmpty())
        return;
    MenuBar = std::make_unique<TDataSkinObject>();
    MenuBar->Name = S("menuBar");
    LoadSkinBitmap(MenuBar->Bitmap.get(), image);
    MenuBar->TopHeight = MenuBar->BottomHeight = 0;
    MenuBar->Tile = std::min(readNumber(sPersonality, S("TileMenu"), 1), 1);
    MenuBar->LeftWidth = readNumber(sPersonality, S("TileLeftMenu"), 1);
    MenuBar->RightWidth = readNumber(sPersonality, S("TileRightMenu"), 1);
}

// Replaces the title even when the skin names no image, so Title stays non-null for the later
// steps that dereference it without a test.
void TSkinData::ReadTitle()
{
    Title = std::make_unique<TDataSkinTitle>();
    Title->Name = S("Title");
    LoadSkinBitmap(Title->Bitmap.get(), FIni->ReadString(sPersonality, S("TextBack"), String()));
    // The title reuses the margin fields for its text: LeftWidth is the horizontal shift,
    // TopHeight the vertical shift and RightWidth the clip at the right.
    Title->LeftWidth = readNumber(sPersonality, S("TextShift"), 0);
    Title->TopHeight = readNumber(sPersonality, S("TextShiftVert"), 0);
    Title->RightWidth = readNumber(sPersonality, S("TextRightClip"), 0);
    Title->BottomHeight = 0;
    Title->TextAlignment = readNumber(sPersonality, S("TextAlignment"), 0);
    Title->Textbackground = readNumber(sPersonality, S("Textbackground"), 0);
    Title->TXTBackleft = readNumber(sPersonality, S("TXTBackleft"), 0);
    Title->TXTBackRight = readNumber(sPersonality, S("TXTBackRight"), 0);
    Title->FontHeight = readNumber(S("Fonts"), S("FontHeight"), 14);
    // Joins three separate keys, such as ActiveTextR, ActiveTextG and ActiveTextB, into one
    // colour. If one of them is missing or negative the result is clNone. Larger values keep their
    // low byte, so 300 becomes 44.
    auto rgb = [this](const char* prefix) {
        const int r = readNumber(sPersonality, S(prefix) + u'R', -1);
        const int g = readNumber(sPersonality, S(prefix) + u'G', -1);
        const int b = readNumber(sPersonality, S(prefix) + u'B', -1);
        if (r < 0 || g < 0 || b < 0)
            return clNone;
        return TColor((r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF));
    };
    Title->ActiveText = rgb("ActiveText");
    Title->InActiveText = rgb("InActiveText");
}

// Builds the four borders from Personality keys that start with the border's name, such as
// LeftTopHeight or TopFrame. Each one is replaced even if its image is absent, so the pointers
// stay valid.
void TSkinData::ReadBorders()
{
    struct Border {
        std::unique_ptr<TDataSkinBorder>* object;
        const char* name;
        bool horizontal;  // Top and Bottom: the Top/Bot keys are the left and right widths
    };
    const Border borders[] = {{&Left, "Left", false}, {&Right, "Right", false}, {&Top, "Top", true},
                              {&Bottom, "Bottom", true}};
    for (const Border& border : borders) {
        auto object = std::make_unique<TDataSkinBorder>();
        const String name = S(border.name);
        object->Name = name;
        LoadSkinBitmap(object->Bitmap.get(), FIni->ReadString(sPersonality, name, String()));
        const int first = readNumber(sPersonality, name + S("TopHeight"), 0);
        const int second = readNumber(sPersonality, name + S("BotHeight"), 0);
        if (border.horizontal) {
            object->LeftWidth = first;
            object->RightWidth = second;
        } else {
            object->TopHeight = first;
            object->BottomHeight = second;
        }
        object->Frame = readNumber(sPersonality, name + S("Frame"), 1);
        object->Tile = std::min(readNumber(sPersonality, name + S("Stretch"), 1), 1);
        object->Trans = readNumber(sPersonality, name + S("Trans"), 1);
        *border.object = std::move(object);
    }
}

void TSkinData::ReadColours()
{
    for (const ColourKey& key : colourKeys) {
        const String text = FIni->ReadString(sColours, S(key.key), String());
        // The menu bar follows the button face this skin has just set, not the system colour in
        // the table.
        const TColor fallback = key.slot == scMenubar ? color(scButtonFace) : key.fallback;
        // The flag records whether the skin itself gave the colour, which the colour alone cannot
        // tell once a default has been filled in.
        Colors[size_t(key.slot)] = {ColorFromText(text, fallback), !text.trimmed().isEmpty()};
    }
    for (int i = 0; i < int(CustomColors.size()); ++i)
        CustomColors[size_t(i)] =
            ColorFromText(FIni->ReadString(S("Customcolors"), S("Color") + String::number(i), String()), clWhite);
}

// Makes one button for each section whose name starts with BUTTON, apart from the four names that
// describe push, radio and check buttons, then adds three MDI buttons. Relies on FSections, which
// ParseSkin fills beforehand.
void TSkinData::ReadCaptionButtons()
{
    CaptionButtons.clear();
    std::vector<String> kept;
    for (const String& section : FSections) {
        const String upper = section.toUpper();
        if (!upper.startsWith(QLatin1String("BUTTON")) || upper == QLatin1String("BUTTON") ||
            upper == QLatin1String("BUTTONS") || upper == QLatin1String("BUTTON.RADIO") ||
            upper == QLatin1String("BUTTON.CHECKBOX"))
            continue;
        // A section with Action -1 is kept only if it states Visibility 0. A missing Visibility
        // reads as -1 here and so drops the section.
        if (readNumber(section, S("Action"), 0) == -1 && readNumber(section, S("Visibility"), -1) != 0)
            continue;
        kept.push_back(section);
    }
    bool haveMaximise = false;
    int maxX = 0, maxY = 0;
    for (const String& section : kept) {
        auto button = std::make_unique<TDataSkinSysButton>();
        button->Name = section.toUpper();
        button->Action = readNumber(section, S("Action"), 0);
        button->Align = readNumber(section, S("Align"), 0);
        button->XCoord = readNumber(section, S("Xcoord"), 0);
        button->YCoord = readNumber(section, S("Ycoord"), 0);
        button->Visibility = readNumber(section, S("Visibility"), 0);
        // The default depends on Action, which therefore has to be read first.
        button->Visibility1 = readNumber(section, S("Visibility1"), button->Action == -1 ? -1 : 0);
        button->CombineOp = readNumber(section, S("CombineOp"), -1);
        button->Frame = readNumber(section, S("frame"), 0);
        LoadSkinBitmap(button->Bitmap.get(), FIni->ReadString(section, S("ButtonImage"), String()));
        // Remembers the place of the latest button with Action 1 and Visibility 2 for the Action 4
        // buttons after it, so the order of sections in the description matters.
        if (button->Action == 1 && button->Visibility == 2) {
            haveMaximise = true;
            maxX = button->XCoord;
            maxY = button->YCoord;
        } else if (button->Action == 4 && haveMaximise) {
            // Only a button that follows a maximise button shares its place.
            button->XCoord = maxX;
            button->YCoord = maxY;
        }
        // The skin gave no frame count, so it is guessed from the shape of the image.
        if (button->Frame == 0) {
            button->Frame = 6;
            const TBitmap& image = *button->Bitmap;
            // A 60 by 20 image has the ratio 3.0 and gets 3 frames; 120 by 20 has 6.0 and gets 6.
            // The division must be done in double: 79 by 20 is 3.95 and gets 6, but would be cut
            // to 3 in integers and get 3.
            if (!image.Empty())
                button->Frame = double(image.Width()) / image.Height() <= 3.8 ? 3 : 6;
            if (button->Action < 0)
                button->Frame = 6;
            // These two actions lose their image when the skin states no frame count; the button
            // itself stays in the list.
            if (button->Action == 3 || button->Action == 11)
                button->Bitmap->Assign(nullptr);
        }
        CaptionButtons.push_back(std::move(button));
    }

    TBitmap strip;
    LoadSkinBitmap(&strip, FIni->ReadString(S("MDICONTROLS"), S("Image"), String()));
    // The strip holds three buttons of four frames each, so a frame is a twelfth of the width: 192
    // pixels give 16.
    const int c = strip.Empty() ? 0 : strip.Width() / 12;
    // The three buttons get the actions 7, 8 and 9 and are added even without a strip, only with
    // empty images.
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_unique<TDataSkinSysButton>();
        button->Name = S("MDICONTROLS");
        button->Action = 7 + i;
        button->Align = button->Visibility = button->Visibility1 = 100;
        button->Frame = 4;
        // Places the buttons one frame width plus 4 apart, the first with the largest coordinate:
        // a frame of 16 gives 60, 40 and 20.
        button->XCoord = (c + 4) * (3 - i);
        // A strip narrower than its twelve frames gives no images.
        if (c > 0) {
            button->Bitmap->SetPixelFormat(pf24bit);
            // The size is set before copying, as the canvas can only take what fits the bitmap.
            // Button 1 of a 192 pixel strip receives columns 64 to 128.
            button->Bitmap->SetSize(4 * c, strip.Height());
            button->Bitmap->Canvas()->CopyRect({0, 0, 4 * c, strip.Height()}, strip.Canvas(),
                                               {4 * c * i, 0, 4 * c * (i + 1), strip.Height()});
        }
        CaptionButtons.push_back(std::move(button));
    }
}

// Starts from a fresh object, so nothing of an earlier skin remains. A radio or check frame count
// of 0 means not stated and is worked out in fixFrameCounts.
void TSkinData::ReadButtons()
{
    Buttons = std::make_unique<TDataSkinButton>();
    TDataSkinButton& b = *Buttons;
    b.Name = sButtons;
    b.LeftWidth = readNumber(sButtons, S("LeftWidth"), 0);
    b.RightWidth = readNumber(sButtons, S("RightWidth"), 0);
    b.TopHeight = readNumber(sButtons, S("TopHeight"), 0);
    b.BottomHeight = readNumber(sButtons, S("BottomHeight"), 0);
    b.Trans = readNumber(sButtons, S("Trans"), 0);
    b.Tile = readNumber(sButtons, S("Tile"), 0);
    if (b.Tile > 1)
        b.Tile = 0;
    LoadSkinBitmap(b.Bitmap.get(), FIni->ReadString(sButtons, S("Bitmap"), String()));
    LoadSkinBitmap(b.CheckBitmap.get(), FIni->ReadString(sButtons, S("CheckButton"), String()));
    LoadSkinBitmap(b.RadioBitmap.get(), FIni->ReadString(sButtons, S("RadioButton"), String()));
    b.NormalColour = FIni->ReadInteger(sButtons, S("NormalColour"), -1);
    b.MouseOverColour = FIni->ReadInteger(sButtons, S("MouseOverColour"), -1);
    b.PressedColour = FIni->ReadInteger(sButtons, S("PressedColour"), -1);
    b.RadioButtonFrame = readNumber(sButtons, S("RadioButtonFrame"), 0);
    b.CheckButtonFrame = readNumber(sButtons, S("CheckButtonFrame"), 0);
    const String normal = FIni->ReadString(sButtons, S("NormalColour2"), String());
    const String over = FIni->ReadString(sButtons, S("MouseOverColour2"), String());
    const String pressed = FIni->ReadString(sButtons, S("PressedColour2"), String());
    // ColorFromText hides a missing key behind its default, so these flags keep the difference
    // between a colour the skin chose and a fallback.
    b.NormalColour2Given = !normal.isEmpty();
    b.MouseOverColour2Given = !over.isEmpty();
    b.PressedColour2Given = !pressed.isEmpty();
    b.NormalColour2 = ColorFromText(normal, color(scButtonText));
    b.MouseOverColour2 = ColorFromText(over, color(scButtonText));
    b.PressedColour2 = ColorFromText(pressed, color(scButtonText));
}

// Runs the readers in an order they depend on: ReadColours before anything that falls back to a
// skin colour, all reading before the frame counts, and the composed images last. FSkinLoaded is
// set only when all steps are done.
void TSkinData::ParseSkin()
{
    // Without a description an empty one is used, so every reader still runs and finds its
    // defaults.
    if (FIni == nullptr)
        FIni = std::make_unique<TQuickIni>();
    TStringList sections;
    FIni->ReadSections(&sections);
    FSections.clear();
    for (int i = 0; i < sections.Count(); ++i)
        FSections.push_back(sections.Strings(i));

    ReadBorders();
    ReadColours();
    ReadCaptionButtons();
    ReadButtons();
    ReadTitle();

    ReadBitmapObject(Progress, S("Progress"));
    ReadSkinObject(ProgressChunk, S("Progress.Chunk"));
    ReadMenuBarObject();
    ReadSkinObject(GroupBoxEdge, S("GroupBoxEdge"));
    ReadBoxLabelObject(GroupBox, S("GroupBox"));
    ReadBorderObject(Tabs, S("Tabs"), S("Border"));
    ReadSkinObject(StatusBarEdges, S("StatusBarEdges"));
    ReadSkinObject(TabPane, S("Tab.Pane"));
    // The pane's margins are limited to 4 pixels, whatever the skin states.
    if (TabPane) {
        TabPane->LeftWidth = std::min(TabPane->LeftWidth, 4);
        TabPane->TopHeight = std::min(TabPane->TopHeight, 4);
        TabPane->RightWidth = std::min(TabPane->RightWidth, 4);
        TabPane->BottomHeight = std::min(TabPane->BottomHeight, 4);
    }
    ReadSkinObject(ToolBars, S("ToolBars"));
    ReadBorderObject(ComboButton, S("ComboButton"), S("****"));
    ReadSkinObject(SunkEdge, S("SunkEdge"));
    // Keeps a mirrored copy of the plain button in Bitmap2. It must be taken here, because
    // composeCombo may later replace Bitmap with the whole composed strip.
    if (ComboButton && !ComboButton->Bitmap->Empty()) {
        ComboButton->Bitmap2->Assign(ComboButton->Bitmap.get());
        MirrorBitmap(ComboButton->Bitmap2.get());
    }
    ReadSkinObject(ExtraImages, S("ExtraImages"));
    ReadSkinObject(Headerbar, S("Headerbar"));
    ReadSkinObject(MenuItem, S("MenuItem"));
    ReadSkinObject(MenuBackground, S("MenuBackground"));
    ReadSkinObject(Scrollbar, S("Scrollbar"));
    ReadSkinObject(HorzScroll, S("HorzScroll"));
    ReadSkinObject(VertScroll, S("VertScroll"));
    ReadSkinObject(HorzScrollThumb, S("HorzScrollThumb"));
    ReadSkinObject(VertScrollThumb, S("VertScrollThumb"));
    ReadSkinObject(ThumbHorz, S("Trackbar.ThumbHorz"));
    ReadSkinObject(ThumbVert, S("Trackbar.ThumbVert"));
    ReadSkinObject(ThumbLeft, S("Trackbar.ThumbLeft"));
    ReadSkinObject(ThumbRight, S("Trackbar.ThumbRight"));
    ReadSkinObject(ThumbUp, S("Trackbar.ThumbUp"));
    ReadSkinObject(ThumbDown, S("Trackbar.ThumbDown"));
    ReadBorderObject(UpDownHorz, S("UpDown.Horz"), S("GlyphImage"));
    ReadBorderObject(UpDownVert, S("UpDown.Vert"), S("GlyphImage"));
    ReadSkinObject(Track, S("Track"));
    ReadSkinObject(TrackVert, S("TRACKVERT"));
    // A skin without its own slider track gets the built-in one, with a single frame and margins
    // of 3. If the resource cannot be loaded the track stays null.
    for (auto [object, name] : {std::pair{&Track, "TRACK"}, std::pair{&TrackVert, "TRACKVERT"}}) {
        if (*object)
            continue;
        auto made = std::make_unique<TDataSkinObject>();
        if (!LoadResourceBitmap(S(name), made->Bitmap.get()))
            continue;
        made->Name = S(name);
        made->LeftWidth = made->TopHeight = made->RightWidth = made->BottomHeight = 3;
        made->Tile = 0;
        made->Frame = 1;
        *object = std::move(made);
    }

    // The counts have to be final before dropNarrowImages, which compares them with the image
    // sizes.
    fixFrameCounts();
    dropNarrowImages();

    // The frame colour comes before the made toolbar, which is tinted by it.
    TColor frame = color(scButtonFace);
    if (!Top->Bitmap->Empty()) {
        // Samples a point a third of the way across and down the first frame: an image 90 high
        // with 2 frames gives 45 / 3 = 15. Frame is at least 1 by now, so the division is valid.
        const int y = (Top->Bitmap->Height() / Top->Frame) / 3;
        frame = Top->Bitmap->Pixels(Top->Bitmap->Width() / 3, y);
    }
    // Counts as given by the skin only when there was a top border image to sample; otherwise it
    // is just the button face colour.
    Colors[scFrameColor] = {frame, !Top->Bitmap->Empty()};

    composeCombo();
    makeToolbar();

    ButtonFaceBrush = std::make_unique<TBrush>();
    ButtonFaceBrush->SetColor(color(scButtonFace));
    FSections.clear();
    FSkinLoaded = true;
}

// Gives most parts the frame count the drawing code expects, replacing what the skin stated. A few
// keep a stated count: Headerbar unless it is 0, and the progress chunk and the tracks, which are
// not touched here.
void TSkinData::fixFrameCounts()
{
    // Skips parts the skin does not have. The parameter is generic because the parts are held by
    // pointers of different types.
    auto set = [](const auto& object, int frames) {
        if (object)
            object->Frame = frames;
    };
    Buttons->Frame = 5;
    // Works out an unstated count from the image, taking frames 13 wide below a height of 16 and
    // 16 wide otherwise, with at least 4. A 65 by 13 strip gives 5 and a 128 by 16 strip 8, while
    // 26 by 13 would give 2 and is raised to 4.
    auto strip = [](const TBitmap& image, int& frames) {
        if (frames == 0 && !image.Empty())
            frames = std::max(4, image.Width() / (image.Height() < 16 ? 13 : 16));
    };
    strip(*Buttons->RadioBitmap, Buttons->RadioButtonFrame);
    strip(*Buttons->CheckBitmap, Buttons->CheckButtonFrame);
    Title->Frame = 2;
    // A progress bar with a Style other than 0 has one image; otherwise there are two.
    if (Progress)
        Progress->Frame = Progress->Style != 0 ? 1 : 2;
    set(MenuBar, 2);
    set(GroupBoxEdge, 2);
    set(ToolBars, 5);
    set(Tabs, 5);
    set(TabPane, 1);
    set(StatusBarEdges, 3);
    set(GroupBox, 1);
    set(ComboButton, 4);
    set(SunkEdge, 4);
    set(ExtraImages, 5);
    if (Headerbar && Headerbar->Frame == 0)
        Headerbar->Frame = 5;
    set(MenuItem, 5);
    set(MenuBackground, 1);
    set(Scrollbar, 23);
    set(HorzScroll, 4);
    set(VertScroll, 4);
    set(UpDownVert, 8);
    set(UpDownHorz, 8);
    for (auto* thumb : {&ThumbHorz, &ThumbVert, &ThumbLeft, &ThumbRight, &ThumbUp, &ThumbDown})
        set(*thumb, 5);
    // The scroll thumbs take their count from FrameCount, which replaces the Frame key read with
    // the rest of the section.
    if (HorzScrollThumb)
        HorzScrollThumb->Frame = readNumber(S("HorzScrollThumb"), S("FrameCount"), 3);
    if (VertScrollThumb)
        VertScrollThumb->Frame = readNumber(S("VertScrollThumb"), S("FrameCount"), 3);
}

// An image too small for its frames is removed in one of two ways: objects that must exist lose
// only their bitmap, while optional ones become null as if the skin had not named them.
void TSkinData::dropNarrowImages()
{
    // Frame counts come from the skin and may be 0 or negative: they are at
    // least 1 from here on, so no drawing divides by zero.
    auto fix = [](TDataSkinObject& object) {
        object.Frame = std::max(1, object.Frame);
        if (tooNarrow(object))
            object.Bitmap->Assign(nullptr);
    };
    // These six are dereferenced without a null test elsewhere, so only their images may be
    // cleared.
    for (TDataSkinObject* always : std::initializer_list<TDataSkinObject*>{
             Buttons.get(), Left.get(), Right.get(), Top.get(), Bottom.get(), Title.get()})
        fix(*always);
    Buttons->RadioButtonFrame = std::max(1, Buttons->RadioButtonFrame);
    Buttons->CheckButtonFrame = std::max(1, Buttons->CheckButtonFrame);
    for (auto& button : CaptionButtons)
        fix(*button);
    auto optional = [](auto& object) {
        if (!object)
            return;
        // Raised to 1 before the test, which would otherwise compare the size with 0 or a negative
        // count and let the image pass.
        object->Frame = std::max(1, object->Frame);
        if (tooNarrow(*object))
            object.reset();
    };
    optional(Progress);
    optional(ProgressChunk);
    optional(MenuBar);
    optional(GroupBoxEdge);
    optional(GroupBox);
    optional(Tabs);
    optional(StatusBarEdges);
    optional(TabPane);
    optional(ToolBars);
    optional(ComboButton);
    optional(SunkEdge);
    optional(ExtraImages);
    optional(Headerbar);
    optional(MenuItem);
    optional(MenuBackground);
    optional(Scrollbar);
    optional(HorzScroll);
    optional(VertScroll);
    optional(HorzScrollThumb);
    optional(VertScrollThumb);
    optional(ThumbHorz);
    optional(ThumbVert);
    optional(ThumbLeft);
    optional(ThumbRight);
    optional(ThumbUp);
    optional(ThumbDown);
    optional(UpDownHorz);
    optional(UpDownVert);
    optional(Track);
    optional(TrackVert);
}

// Prepares the images of a combo box from ComboButton, SunkEdge and ExtraImages. Without
// ComboButton nothing is made; without SunkEdge only the arrow is, as a copy of the button; with
// both, each state is drawn as a complete box and the arrow is cut out of it. Must run after
// dropNarrowImages, since it relies on usable images and counts.
void TSkinData::composeCombo()
{
    ComboxArrow.reset();
    if (!ComboButton)
        return;
    if (!SunkEdge) {
        ComboxArrow = std::make_unique<TDataSkinObject>();
        ComboxArrow->Name = S("ComboxArrow");
        ComboxArrow->Bitmap->Assign(ComboButton->Bitmap.get());
        // Puts the button face colour in place of the key colour, so the arrow image has no
        // see-through pixels left.
        ReplaceKeyColor(ComboxArrow->Bitmap.get(), ColorToRGB(color(scButtonFace)));
        ComboxArrow->Frame = ComboButton->Frame;
        return;
    }
    const int frames = SunkEdge->Frame;
    // The button is as wide as the system's scroll bar arrow plus 2, so an arrow of 17 makes it
    // 19.
    const int w = GetSystemMetrics(SM_CXHSCROLL) + 2;
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    // One cell of 50 by 21 for each state of the edge, side by side.
    strip.SetSize(50 * frames, 21);
    // Starting from the key colour marks every pixel that no image covers as see-through.
    strip.Canvas()->Brush()->SetColor(SkinKeyColor);
    strip.Canvas()->FillRect({0, 0, strip.Width(), strip.Height()});
    HDC dc = strip.Canvas()->Handle();
    // The drawing functions number frames from 1, while cell positions start at 0. The same number
    // selects the frame of the edge and of the button, which fixFrameCounts gives 4 frames each.
    for (int f = 1; f <= frames; ++f) {
        const int x0 = (f - 1) * 50;
        DrawSkinImage(dc, {x0, 0, x0 + 50, 21}, SunkEdge->Bitmap.get(), SunkEdge->Margins(), false,
                      SunkEdge->Tile == 1, SunkEdge->Trans == 1, SunkEdge->Frame, f);
        // The button takes the right end of the cell: with a width of 19, columns 31 to 50.
        const TRect button{x0 + 50 - w, 0, x0 + 50, 21};
        DrawSkinImage(dc, button, ComboButton->Bitmap.get(), ComboButton->Margins(), false, ComboButton->Tile == 1,
                      true, ComboButton->Frame, f);
        if (ExtraImages)
            DrawSkinFrameCentred(dc, button, ExtraImages->Bitmap.get(), ExtraImages->Frame, f, true);
        const TDCBrush key{SkinKeyColor, dbsSolid};
        // Clears the inside of the box back to the key colour, leaving the edge and the button.
        // With a width of 19 this covers columns 2 to 30 of the cell.
        FillRect(dc, {x0 + 2, 2, x0 + 49 - w, 18}, &key);
    }
    // Only now may the source images be overwritten, as each pass of the loop draws from both of
    // them.
    ComboButton->Bitmap->Assign(&strip);
    ComboButton->Style = 2;
    ComboButton->TopHeight = SunkEdge->TopHeight;
    ComboButton->BottomHeight = SunkEdge->BottomHeight;
    ComboButton->LeftWidth = 2;
    // The right margin covers the whole button and 2 pixels more, so the button counts as part of
    // the fixed edge.
    ComboButton->RightWidth = w + 2;
    ComboButton->Frame = frames;
    SunkEdge->Bitmap->Assign(&strip);
    MirrorBitmap(SunkEdge->Bitmap.get());
    // The mirrored image has the button at the left, so the two side margins change places.
    SunkEdge->LeftWidth = w + 2;
    SunkEdge->RightWidth = 2;

    ComboxArrow = std::make_unique<TDataSkinObject>();
    ComboxArrow->Name = S("ComboxArrow");
    ComboxArrow->Frame = frames;
    TBitmap& arrow = *ComboxArrow->Bitmap;
    arrow.SetPixelFormat(pf24bit);
    arrow.SetSize(17 * frames, 17);
    for (int i = 0; i < frames; ++i) {
        // Cuts a 17 by 17 piece out of the button end of each cell, inside the 2 pixel edge at the
        // top. The first cell gives columns 31 to 48 and rows 2 to 19.
        const int x = 50 * (i + 1) - 19;
        arrow.Canvas()->CopyRect({17 * i, 0, 17 * (i + 1), 17}, ComboButton->Bitmap->Canvas(), {x, 2, x + 17, 19});
    }
}

// Makes a toolbar background for which no skin key is read: a gradient between a light button face
// and a tone derived from the frame colour, so that it suits the skin.
void TSkinData::makeToolbar()
{
    Toolbar = std::make_unique<TDataSkinObject>();
    Toolbar->Name = S("Toolbar");
    Toolbar->Frame = 1;
    const TColor frame = color(scFrameColor);
    const TColor top = BlendColors(color(scButtonFace), clWhite, 150);
    TColor bottom = BlendColors(clGray, frame, 150);
    const int s = ColorSaturation(ColorToRGB(frame));
    // A strongly coloured frame tints the lower tone itself instead of being mixed with grey. The
    // blend value falls as saturation grows: 125 gives 2500 / 140 + 50 = 67 in integers, and 225
    // gives 50.
    if (s > 110)
        bottom = BlendColors(frame, clWhite, (5625 - 25 * s) / 140 + 50);
    TBitmap& bitmap = *Toolbar->Bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(10, 40);
    FillGradientRect(bitmap.Canvas()->Handle(), {0, 0, 10, 40}, top, bottom, true);
}
