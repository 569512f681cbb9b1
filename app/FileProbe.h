// FileProbe.h - reads the files of a selection being added off the main
// thread: each is opened by a decoder of its own for its streams, duration
// and size, several at once, and handed back in the selection's order.
#pragma once
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/OptionString.h"

// What the job list needs of one file.
struct TProbedFile {
    String FileName;
    bool Loaded = false;
    String LoadError;  // the decoder's LastError when the file did not open
    TSourceStreamInfo Source;
    int64_t Duration = 0;  // microseconds a conversion of it runs, 0 when unknown
    int64_t FileSize = 0;
};

class TFileProbe {
public:
    // Starts reading at once, on up to Workers threads (at least one), each
    // at a lower scheduling priority than the thread that made it. The
    // media libraries must stay loaded until the object is gone.
    TFileProbe(const QStringList& Files, int Workers);
    // Files not yet opened are left alone; those being read are finished.
    ~TFileProbe();
    TFileProbe(const TFileProbe&) = delete;
    TFileProbe& operator=(const TFileProbe&) = delete;

    int Count() const { return int(FFiles.size()); }
    // The next file in the selection's order once it has been read; with
    // Wait, waits for it. Nothing when every file has been handed out (or,
    // without Wait, when the next one is still being read).
    std::optional<TProbedFile> Next(bool Wait);
    // Every file has been handed out.
    bool Done() const { return FTaken >= Count(); }

    // How much nicer than the calling thread the readers run.
    static constexpr int ReaderNiceness = 10;

private:
    void work();

    // Read by every worker at once: never written after construction, so
    // that no access detaches the list's shared data under another thread.
    const QStringList FFiles;
    std::vector<std::optional<TProbedFile>> FRead;  // FLock
    std::mutex FLock;
    std::condition_variable FReadOne;
    std::atomic<int> FNextToRead{0};
    std::atomic<bool> FStop{false};
    int FTaken = 0;  // the main thread's own
    std::vector<std::thread> FWorkers;
};
