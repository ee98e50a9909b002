/*
 * Finds the newest daily log in a folder and shows its last lines as one text. load passes the
 * folder to newestLogFile, the path to lastLines and joins the result. The folder comes from the
 * logger at construction; without a logger it stays empty, which load reports like a folder
 * without logs.
 */
#include "pages/settings/log_viewer_controller.h"

#include "core/log/app_logger.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

LogViewerController::LogViewerController(QObject *parent)
    : QObject(parent)
{
    if (AppLogger *logger = AppLogger::find())
        m_directory = logger->logDirectory();
}

std::optional<QString> LogViewerController::newestLogFile(const QString &directory)
{
    if (directory.isEmpty())
        return std::nullopt;
    // Narrows the wildcard below: "tonvale-old.log" passes that one but is no daily log, and would
    // sort after every date.
    static const QRegularExpression daily(QStringLiteral("^tonvale-\\d{4}-\\d{2}-\\d{2}\\.log$"));
    QDir dir(directory);
    QStringList names;
    for (const QString &name : dir.entryList({QStringLiteral("tonvale-*.log")}, QDir::Files))
        if (daily.match(name).hasMatch())
            names << name;
    if (names.isEmpty())
        return std::nullopt;
    // Zero-padded year, month and day sort as text in date order: 2024-09-30 comes before
    // 2024-10-01.
    std::sort(names.begin(), names.end());
    return dir.filePath(names.last());
}

QStringList LogViewerController::lastLines(const QString &path, int count)
{
    QFile file(path);
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    // Backwards in blocks until the block holds one line break more than lines wanted (the
    // break before the first of them), or the start of the file.
    constexpr qint64 block = 64 * 1024;
    const qint64 size = file.size();
    qint64 start = size;
    QByteArray tail;
    while (start > 0) {
        const qint64 from = std::max<qint64>(0, start - block);
        file.seek(from);
        tail.prepend(file.read(start - from));
        start = from;
        // A break at the very end closes the last line and does not count. For 2 lines, the tail
        // "b\nc\nd\n" has 3 - 1 = 2 breaks: enough, as "b" may be a cut line and is dropped later,
        // leaving "c" and "d".
        const qsizetype breaks = tail.count('\n') - (tail.endsWith('\n') ? 1 : 0);
        if (breaks >= count)
            break;
    }
    // Otherwise the split would yield an empty last line that takes the place of a real one.
    if (tail.endsWith('\n'))
        tail.chop(1);
    if (tail.isEmpty())
        return {};
    // Decoded once the whole tail is together, so a character split between two blocks is whole
    // again.
    QStringList lines = QString::fromUtf8(tail).split(QLatin1Char('\n'));
    // The first piece is part of an earlier line when the read stopped inside the file.
    if (start > 0 && !lines.isEmpty())
        lines.removeFirst();
    // A block can hold far more lines than wanted; the surplus at the front goes.
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

void LogViewerController::load()
{
    const std::optional<QString> newest = newestLogFile(m_directory);
    if (!newest) {
        showNotice(QCoreApplication::translate("LogViewerPage", "No log file"));
        return;
    }
    m_text = lastLines(*newest, kMaxLines).join(QLatin1Char('\n'));
    Q_EMIT textChanged();
}
