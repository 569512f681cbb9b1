/*
 * Builds a file system in an image file by running command-line tools in turn, each starting only
 * if the step before left the error text empty. The first failure's text thus survives for the
 * test to read. The destructor undoes what was achieved, the mount first and then the loop device.
 */
#include "tests/harness/MountedImage.h"

#include <QFile>
#include <QStringList>

#include "tests/harness/RunTool.h"

namespace vorlane::test {

namespace {

// Runs a tool; its output when it failed, empty when it did its work.
QString failure(const QString& Program, const QStringList& Arguments, QByteArray* Output = nullptr)
{
    // Merged channels bring the tool's error messages into Output, which the failure text quotes.
    const TToolRun run = RunTool(Program, Arguments, QProcess::MergedChannels);
    if (Output)
        *Output = run.Output;
    if (run.Finished && run.ExitCode == 0)
        return QString();
    return Program + QStringLiteral(": ") + (run.Output.isEmpty() ? QStringLiteral("did not run") : QString::fromUtf8(run.Output.trimmed()));
}

}  // namespace

TMountedImage::TMountedImage(TKind Kind, const QString& Image, const QString& At) : at(At)
{
    {
        // The inner block closes the file before a tool opens it. Its size is 64 << 20 = 67108864
        // bytes, 64 MiB.
        QFile image(Image);
        if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(qint64(64) << 20)) {
            unavailable = QStringLiteral("the image cannot be made");
            return;
        }
    }
    switch (Kind) {
    case TKind::Ext4WithoutBirth:
        unavailable = failure(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-I"),
                                                            QStringLiteral("128"), Image});
        if (unavailable.isEmpty())
            unavailable = failure(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), Image, At});
        break;
    case TKind::Fat32:
        unavailable = failure(QStringLiteral("mkfs.vfat"), {QStringLiteral("-F"), QStringLiteral("32"), Image});
        if (unavailable.isEmpty())
            unavailable = failure(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), Image, At});
        break;
    case TKind::ExFat: {
        unavailable = failure(QStringLiteral("mkfs.exfat"), {Image});
        // Its driver mounts a block device only.
        QByteArray device;
        if (unavailable.isEmpty())
            unavailable = failure(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), Image}, &device);
        if (unavailable.isEmpty()) {
            // Stored before the mount is tried, so that the destructor detaches the device even
            // when mounting fails. Trimming drops the newline that losetup prints after the name.
            loop = QString::fromUtf8(device.trimmed());
            unavailable = failure(QStringLiteral("mount.exfat-fuse"), {loop, At});
        }
        break;
    }
    }
    mounted = unavailable.isEmpty();
}

TMountedImage::~TMountedImage()
{
    // A mount still busy (a program of the test's that ended badly) is
    // taken away as soon as nothing holds it.
    if (mounted && !failure(QStringLiteral("umount"), {at}).isEmpty())
        failure(QStringLiteral("umount"), {QStringLiteral("-l"), at});
    // Done after the unmount, since a mounted file system holds the device, and whether or not the
    // mount succeeded.
    if (!loop.isEmpty())
        failure(QStringLiteral("losetup"), {QStringLiteral("-d"), loop});
}

}  // namespace vorlane::test
