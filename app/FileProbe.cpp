#include "app/FileProbe.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/OptionsU.h"
#include "engine/FFDecode.h"

TFileProbe::TFileProbe(const QStringList& Files, int Workers) : FFiles(Files), FRead(size_t(Files.size()))
{
    const int count = std::clamp(Workers, 1, std::max(1, int(Files.size())));
    FWorkers.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        FWorkers.emplace_back([this] { work(); });
}

TFileProbe::~TFileProbe()
{
    FStop = true;
    for (std::thread& worker : FWorkers)
        worker.join();
}

void TFileProbe::work()
{
    // The window's thread wins a processor over the readers: a busy machine
    // delays the reading, not the window's answers. (On Linux a thread id
    // names the thread alone here, and the threads it starts inherit it.)
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(gettid()), std::min(nice + ReaderNiceness, 19));
    // A decoder of the thread's own: the files are read at the same time.
    TFFDecoder decoder(nullptr);
    for (;;) {
        if (FStop)
            return;
        const int index = FNextToRead++;
        if (index >= Count())
            return;
        TProbedFile file;
        file.FileName = FFiles.at(index);
        file.Loaded = decoder.LoadFile(file.FileName);
        if (file.Loaded) {
            file.Source = SourceStreamInfoOf(decoder);
            TFileStreamInfo info;
            decoder.GetFileStreamInfo(info);
            file.Duration = std::max<int64_t>(0, info.Length);
            file.FileSize = decoder.FileSize();
        } else {
            file.LoadError = decoder.LastError();
        }
        decoder.CloseFile();
        {
            const std::lock_guard guard(FLock);
            FRead[size_t(index)] = std::move(file);
        }
        FReadOne.notify_all();
    }
}

std::optional<TProbedFile> TFileProbe::Next(bool Wait)
{
    if (Done())
        return std::nullopt;
    std::unique_lock lock(FLock);
    std::optional<TProbedFile>& slot = FRead[size_t(FTaken)];
    if (Wait)
        FReadOne.wait(lock, [&] { return slot.has_value(); });
    if (!slot)
        return std::nullopt;
    std::optional<TProbedFile> file = std::move(slot);
    slot.reset();
    ++FTaken;
    return file;
}
