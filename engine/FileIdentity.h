// FileIdentity.h - a regular file's identity, by which an input is known
// unchanged between two openings.
#pragma once
#include <cstdint>

#include <sys/stat.h>

#include "platform/rtl/String.h"

// Puts FileName's device, inode, size and time of last write (ns) into
// Into's fields of those names; false for anything but a regular file.
template <class T>
bool FileIdentity(const String& FileName, T& Into)
{
    const String name = FileName.startsWith(QLatin1String("file:")) ? FileName.mid(5) : FileName;
    struct stat st {};
    if (::stat(Utf8FileName(name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    Into.Device = uint64_t(st.st_dev);
    Into.Inode = uint64_t(st.st_ino);
    Into.Size = int64_t(st.st_size);
    Into.Modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}
