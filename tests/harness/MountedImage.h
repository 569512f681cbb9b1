// MountedImage.h - a file system of a kind the user's media have, made in
// an image file and mounted on a folder for as long as the object lives,
// for tests of what the program does on it.
#pragma once
#include <QString>

namespace vorlane::test {

class TMountedImage {
public:
    // ext4 made with 128-byte inodes, which keep no time of birth; FAT32 and
    // exFAT, which keep neither extended attributes nor links, as the
    // system's user-space drivers mount them.
    enum class TKind { Ext4WithoutBirth, Fat32, ExFat };
    // Makes an image of Kind in Image and mounts it on the folder At.
    TMountedImage(TKind Kind, const QString& Image, const QString& At);
    ~TMountedImage();
    TMountedImage(const TMountedImage&) = delete;
    TMountedImage& operator=(const TMountedImage&) = delete;
    // Empty once mounted; else why it could not be (no tool, no loop
    // device, no right to mount here), for the test to skip.
    const QString& Unavailable() const { return unavailable; }

private:
    QString at;
    QString loop;  // the loop device the test set up itself
    QString unavailable;
    bool mounted = false;
};

}  // namespace vorlane::test
