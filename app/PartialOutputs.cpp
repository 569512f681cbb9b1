#include "app/PartialOutputs.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// One lock file per folder, among the user's runtime files: the output
// folder itself gets nothing of ours but the outputs.
String lockFileFor(const String& Folder)
{
    String runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray key =
        QCryptographicHash::hash(QFileInfo(Folder).canonicalFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    return runtime + QStringLiteral("/vorlane-output-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

int lockFile(int Fd, int Operation)
{
    int result;
    while ((result = ::flock(Fd, Operation)) != 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace

bool IsPartialOutputName(const String& FileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.part-[0-9a-f]{1,8}(\\.[A-Za-z0-9]+)?$"));
    return pattern.match(FileName).hasMatch();
}

TOutputFolderClaim::~TOutputFolderClaim()
{
    ::close(FFd);  // the lock goes with the descriptor
}

std::unique_ptr<TOutputFolderClaim> TOutputFolderClaim::Claim(const String& Folder, QStringList* Removed)
{
    if (!QFileInfo(Folder).isDir())
        return nullptr;
    const int fd = ::open(lockFileFor(Folder).toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<TOutputFolderClaim> claim(new TOutputFolderClaim(fd));
    // Alone in the folder: what partial files are there belong to runs
    // that ended without finishing them.
    if (lockFile(fd, LOCK_EX | LOCK_NB) == 0) {
        const QDir dir(Folder);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            if (entry.isSymLink() || !entry.isFile() || !IsPartialOutputName(entry.fileName()))
                continue;
            if (QFile::remove(entry.absoluteFilePath()) && Removed != nullptr)
                *Removed << entry.fileName();
        }
    }
    // Shared with the other instances running into the folder now.
    if (lockFile(fd, LOCK_SH | LOCK_NB) != 0)
        return nullptr;
    return claim;
}
