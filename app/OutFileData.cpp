#include "app/OutFileData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "platform/rtl/SysUtils.h"
#include "support/SxStrings.h"

TOutFileData::TOutFileData(const TOutputOptions& AOutputOptions, const TInputOptions& AInputOptions)
    : OutputOptions(AOutputOptions), InputOptions(AInputOptions), InputFiles(std::make_unique<TStringList>())
{
}

TOutFileData::~TOutFileData() = default;

void TOutFileData::SetValues(const TOptionValues& AValues, bool KeepSourceSize)
{
    const int sourceWidth = Values.SourceWidth;
    const int sourceHeight = Values.SourceHeight;
    const double sourceDisplayAspect = Values.SourceDisplayAspect;
    Values = AValues;
    if (KeepSourceSize) {
        Values.SourceWidth = sourceWidth;
        Values.SourceHeight = sourceHeight;
        Values.SourceDisplayAspect = sourceDisplayAspect;
    }
    // The size fields follow the frame-size box only while it is enabled:
    // "Original" is the source's own size, else the box's "WxH".
    if (!Values.cmbFrameSize.Enabled)
        return;
    if (Values.cmbFrameSize.Text.toLower() == QStringLiteral("original")) {
        TargetWidth = Values.SourceWidth;
        TargetHeight = Values.SourceHeight;
    } else {
        bool okWidth = false, okHeight = false;
        const int w = TextBefore(QStringLiteral("x"), Values.cmbFrameSize.Text.toLower()).trimmed().toInt(&okWidth);
        const int h = TextAfter(QStringLiteral("x"), Values.cmbFrameSize.Text.toLower()).trimmed().toInt(&okHeight);
        if (okWidth && okHeight) {
            TargetWidth = w;
            TargetHeight = h;
        }
    }
}

std::array<bool, 6> TOutFileData::FilterSwitches() const
{
    return {Values.BrightnessOn, Values.ContrastOn, Values.SaturationOn, Values.PadOn, Values.CropOn,
            Values.chkKeepAspect};
}

std::array<int, 8> TOutFileData::PadCrop() const
{
    return {Values.PadLeft,  Values.PadTop,  Values.PadRight,  Values.PadBottom,
            Values.CropLeft, Values.CropTop, Values.CropRight, Values.CropBottom};
}

TPassData::TPassData() : FFiles(std::make_unique<TStringList>()) {}

TPassData::~TPassData() = default;

void TPassData::ResetFileSelection()
{
    FFiles->Clear();
}

String FormatSeconds(int64_t Seconds)
{
    const int64_t hours = Seconds / 3600;
    const int64_t minutes = Seconds / 60 - hours * 60;
    const int64_t seconds = Seconds % 60;
    const auto part = [](int64_t v) { return PadLeftTo(String::number(v), 2, u'0'); };
    return part(hours) + u':' + part(minutes) + u':' + part(seconds);
}

String FormatFileSize(int64_t Bytes)
{
    constexpr int64_t KB = 1024, MB = KB * 1024, GB = MB * 1024;
    if (Bytes >= GB)
        return FormatFloat(QStringLiteral("#.## GB"), static_cast<long double>(Bytes) / GB);
    if (Bytes >= MB)
        return FormatFloat(QStringLiteral("#.## MB"), static_cast<long double>(Bytes) / MB);
    if (Bytes < KB)
        // "0 b", not a lone " b", for an output not yet written to.
        return FormatFloat(QStringLiteral("0.## b"), static_cast<long double>(Bytes));
    return FormatFloat(QStringLiteral("#.## KB"), static_cast<long double>(Bytes) / KB);
}

TOutputNamer::TOutputNamer(const QStringList& Inputs, bool OverwriteFiles) : FOverwriteFiles(OverwriteFiles)
{
    for (const String& input : Inputs)
        AddInput(input);
}

void TOutputNamer::AddInput(const String& Input)
{
    TLook look;
    FInputs.insert(canonical(Input, &look));
    if (const std::optional<TFileId> id = look.Link ? fileId(Input) : look.Id)
        FInputIds.insert(*id);
}

std::optional<TOutputNamer::TFileId> TOutputNamer::fileId(const String& FileName)
{
    struct stat st {};
    if (::stat(QFile::encodeName(FileName).constData(), &st) != 0)
        return std::nullopt;
    return TFileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

String TOutputNamer::canonical(const String& FileName, TLook* Look) const
{
    // The folder may exist while the file does not yet: resolve the folder
    // (links, "..") and keep the name; an existing file resolves whole. A
    // link that leads nowhere yet is followed to the name it leads to, which
    // an output written through it takes.
    struct stat st {};
    const bool there = ::lstat(QFile::encodeName(FileName).constData(), &st) == 0;
    if (Look != nullptr) {
        Look->Link = there && S_ISLNK(st.st_mode);
        Look->Id = there && !Look->Link ? std::optional(TFileId{uint64_t(st.st_dev), uint64_t(st.st_ino)})
                                        : std::nullopt;
    }
    if (there && S_ISLNK(st.st_mode)) {
        QFileInfo info(FileName);
        for (int depth = 0; depth < 40 && info.isSymLink() && !info.exists(); ++depth)
            info = QFileInfo(info.symLinkTarget());
        const String existing = info.canonicalFilePath();
        if (!existing.isEmpty())
            return existing;
        const String folder = info.absoluteDir().canonicalPath();
        return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
    }
    // Not a link (or not there): the name stands in its folder's resolved
    // path. A run names thousands of files in a few folders: each folder is
    // resolved once, where resolving each name walked every part of the path.
    const QFileInfo info(FileName);
    const String dir = info.absolutePath();
    auto known = FFolders.constFind(dir);
    if (known == FFolders.cend()) {
        const String resolved = QDir(dir).canonicalPath();
        if (resolved.isEmpty())
            return QDir::cleanPath(info.absoluteFilePath());
        known = FFolders.insert(dir, resolved);
    }
    return *known == u"/" ? u'/' + info.fileName() : *known + u'/' + info.fileName();
}

bool TOutputNamer::taken(const String& FileName, const String& Key, const TLook& Look, const String& Own,
                         const String& Kept, bool& ByKept) const
{
    ByKept = false;
    if (FReserved.contains(Key) || FInputs.contains(Key))
        return true;
    // Links, and names that differ only in case on a file system that
    // ignores case, reach an input by another name: the file's identity
    // tells (a name that is no link was looked at already).
    const std::optional<TFileId> id = Look.Link ? fileId(FileName) : Look.Id;
    const bool exists = id.has_value();
    if (exists && FInputIds.contains(*id))
        return true;
    if (!Own.isEmpty() && Key == canonical(Own))
        return false;  // the file there is the job's own
    // Overwriting is for what stood at the name before the job converted
    // there, never for the user's file put in place of the job's part.
    ByKept = exists && !Kept.isEmpty() && Key == canonical(Kept);
    return ByKept || (!FOverwriteFiles && exists);
}

void TOutputNamer::Release(const String& FileName)
{
    FReserved.remove(canonical(FileName));
}

bool TOutputNamer::Reserved(const String& FileName) const
{
    return FReserved.contains(canonical(FileName));
}

String TOutputNamer::NumberedOutputFileName(const String& Folder, const String& InputFile, const String& CommandOutput,
                                            const String& TvTypeIndex, const String& Extension, int N)
{
    String name = Folder + QFileInfo(InputFile).completeBaseName();
    if (CommandOutput == QStringLiteral("vcd") || CommandOutput == QStringLiteral("svcd") ||
        CommandOutput == QStringLiteral("dvd")) {
        if (TvTypeIndex == QStringLiteral("0"))
            name += QStringLiteral("_pal");
        else if (TvTypeIndex == QStringLiteral("1"))
            name += QStringLiteral("_ntsc");
    }
    if (N > 0)
        name += QStringLiteral("_(") + String::number(N) + u')';
    return name + Extension;
}

String TOutputNamer::MakeOutputFileName(const String& Folder, const String& InputFile, const String& CommandOutput,
                                        const String& TvTypeIndex, const String& Extension, const String& Own,
                                        const String& Kept, bool* KeptInTheWay)
{
    String full = NumberedOutputFileName(Folder, InputFile, CommandOutput, TvTypeIndex, Extension, 0);
    TLook look;
    String key = canonical(full, &look);
    bool byKept = false, keptInTheWay = false;
    for (int n = 1; taken(full, key, look, Own, Kept, byKept); ++n) {
        keptInTheWay = keptInTheWay || byKept;
        full = NumberedOutputFileName(Folder, InputFile, CommandOutput, TvTypeIndex, Extension, n);
        key = canonical(full, &look);
    }
    if (KeptInTheWay != nullptr)
        *KeptInTheWay = keptInTheWay;
    FReserved.insert(key);
    return full;
}
