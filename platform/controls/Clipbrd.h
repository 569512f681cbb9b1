// Clipbrd.h - the system clipboard: plain text, and pictures as a bitmap
// (for other programs) together with the picture's own file bytes under a
// private format (for this program).
#pragma once
#include <cstdint>

#include "platform/rtl/String.h"

class TBitmap;
class TPicture;

// Clipboard formats: the bitmap and metafile of the original numbering, and
// this program's registered picture format.
enum : uint16_t { CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_PICTURE = 0xC100 };

class TClipboard {
public:
    String AsText() const;
    void SetAsText(const String& Value);

    // CF_PICTURE is there when a picture of ours or any image is (a bitmap
    // reads as a picture); no metafiles exist here.
    bool HasFormat(uint16_t Format) const;
    // The picture's pixels as an image and its own bytes; an empty picture
    // puts nothing.
    void AssignPicture(const TPicture* Picture);
    // Our picture bytes when present (read by the picture's own readers),
    // else the image as a bitmap; nothing on the clipboard empties it.
    void AssignToPicture(TPicture* Picture) const;
    void AssignToBitmap(TBitmap* Bitmap) const;
};

// The one clipboard of the application (it holds no state of its own).
TClipboard* Clipboard();
