/*
 * Recognises song cache files by name and moves them to another folder, leaving in place what
 * cannot be moved whole. One shared pattern decides both which files take part and which song a
 * file belongs to. The move tries a plain rename first; once one has failed, the rest of the run
 * copies through a temporary name. Each file is settled before the next one starts, and the caller
 * gets the counts of both outcomes.
 */
#include "store/cache/cached_audio_files.h"

#include "core/async/next_turn.h"
#include "core/log/app_logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString cachedFilesTag = QStringLiteral("CustomCacheManager");

const QRegularExpression &cacheNamePattern()
{
    // The song part is matched as short as possible, so a known ending is split off together with
    // the suffix: "abc.flac.part" gives "abc", not "abc.flac", while "a.b.flac" gives "a.b".
    static const QRegularExpression pattern(
        QStringLiteral("^(.+?)\\.[A-Za-z0-9]{1,10}(\\.part|\\.mime|\\.temp)?$"));
    return pattern;
}

// Copies `from` to `to` through a temporary name, so a copy cut short never takes the name.
bool copyWhole(const QString &from, const QString &to)
{
    const QString partial = to + QStringLiteral(".moving");
    QFile::remove(partial);
    if (!QFile::copy(from, partial))
        return false;
    // A copy of the wrong size is thrown away before it can get the final name. The rename fails
    // when that name is already taken, and then the partial copy is removed too.
    if (QFileInfo(partial).size() != QFileInfo(from).size() || !QFile::rename(partial, to)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

bool isCachedAudioFileName(const QString &name)
{
    return cacheNamePattern().match(name).hasMatch();
}

QString cachedAudioSongName(const QString &name)
{
    const QRegularExpressionMatch match = cacheNamePattern().match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

QCoro::Task<CachedAudioMove> moveCachedAudioFiles(QString source, QString target)
{
    CachedAudioMove result;
    const QFileInfo from(source);
    if (!from.isDir())
        co_return result;
    if (QDir::cleanPath(from.absoluteFilePath())
        == QDir::cleanPath(QFileInfo(target).absoluteFilePath()))
        co_return result;
    if (!QDir().mkpath(target)) {
        logError(cachedFilesTag, QStringLiteral("创建缓存目录失败: ") + target);
        co_return result;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDir::Unsorted);
    bool copyMode = false;
    for (const QFileInfo &entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || !isCachedAudioFileName(entry.fileName()))
            continue;
        const QString path = entry.absoluteFilePath();
        const QString to = QDir(target).filePath(entry.fileName());
        bool done = false;
        if (QFileInfo::exists(to)) {
            // Never overwritten: the file stays in the old folder.
        } else if (!copyMode && QFile(path).rename(to)) {
            done = true;
        } else {
            // QFile::rename copies across file systems itself; it is not trusted with the delete
            // after a copy that failed part-way, so the copy is done here.
            copyMode = true;
            if (!QFileInfo::exists(to) && copyWhole(path, to)) {
                QFile::remove(path);
                done = true;
            }
        }
        if (done)
            ++result.moved;
        else
            ++result.left;
        // The list was read before the loop, so files that appear in the source during these
        // pauses are not moved.
        co_await nextTurn();
    }
    if (result.left > 0)
        logWarning(cachedFilesTag, QStringLiteral("缓存文件未能移动: ") + QString::number(result.left));
    co_return result;
}
