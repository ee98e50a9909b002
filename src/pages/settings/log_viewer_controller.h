#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The log viewer: the last lines of the newest daily log file. Only files named
// "tonvale-<date>.log" directly in the log folder count, and only the end of the newest is
// read, so a big log or a folder of other files costs nothing.
class LogViewerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    static constexpr int kMaxLines = 1000;

    explicit LogViewerController(QObject *parent = nullptr);

    QString text() const { return m_text; }
    // Tests: another folder than the logger's.
    void setDirectory(const QString &directory) { m_directory = directory; }

    // The newest log file of `directory` by name (the date sorts), or none.
    static std::optional<QString> newestLogFile(const QString &directory);
    // The last `count` lines of the file (a last line without its line break counts).
    static QStringList lastLines(const QString &path, int count);

    // Reads the log again; without a log file says "No log file" and shows nothing.
    Q_INVOKABLE void load();

Q_SIGNALS:
    void textChanged();

private:
    QString m_directory;
    QString m_text;
};
