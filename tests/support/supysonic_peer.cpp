#include "support/supysonic_peer.h"

#include <QFile>
#include <QMap>

std::optional<SupysonicPeer> SupysonicPeer::running()
{
    QString path = qEnvironmentVariable("TONVALE_SUPYSONIC_ENV");
    if (path.isEmpty())
        path = QStringLiteral(TONVALE_SUPYSONIC_ENV);
    return fromEnvFile(path);
}

std::optional<SupysonicPeer> SupysonicPeer::fromEnvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    if (!values.contains(QStringLiteral("SUPY_PORT")))
        return std::nullopt;
    return SupysonicPeer{
        QStringLiteral("http://127.0.0.1:") + values.value(QStringLiteral("SUPY_PORT")),
        values.value(QStringLiteral("SUPY_USER")), values.value(QStringLiteral("SUPY_PASS")),
        values.value(QStringLiteral("SUPY_MUSIC"))};
}
