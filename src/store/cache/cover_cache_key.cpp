#include "store/cache/cover_cache_key.h"

#include <QStringList>
#include <QUrl>

#include <optional>

namespace {

bool isCredentialKey(QStringView name)
{
    static const QStringList exact{u"u"_qs, u"p"_qs, u"t"_qs, u"s"_qs, u"v"_qs, u"c"_qs, u"f"_qs};
    if (exact.contains(name))
        return true;
    static const QStringList anyCase{u"_sid"_qs, u"api_key"_qs, u"apikey"_qs, u"token"_qs};
    for (const QString &key : anyCase)
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return name.startsWith(u"X-Plex-", Qt::CaseInsensitive);
}

// A value that is an address of its own (the source of Plex's photo transcoder) with its
// credential values taken out; none when it has none. Such a value carries the token too.
std::optional<QString> withoutNestedCredentials(const QString &rawValue)
{
    const QString value = QUrl::fromPercentEncoding(rawValue.toUtf8());
    const qsizetype mark = value.indexOf(u'?');
    if (mark < 0)
        return std::nullopt;
    QStringList kept;
    bool dropped = false;
    for (const QString &part : value.mid(mark + 1).split(u'&')) {
        const QString name = QUrl::fromPercentEncoding(part.section(u'=', 0, 0).toUtf8());
        if (isCredentialKey(name))
            dropped = true;
        else if (!part.isEmpty())
            kept.append(part);
    }
    if (!dropped)
        return std::nullopt;
    QString clean = value.left(mark);
    if (!kept.isEmpty())
        clean += u'?' + kept.join(u'&');
    return QString::fromLatin1(QUrl::toPercentEncoding(clean));
}

} // namespace

QString coverCacheKey(const QString &url)
{
    const QUrl parsed(url);
    const QString path = parsed.path(QUrl::FullyEncoded);
    const QString query = parsed.query(QUrl::FullyEncoded);

    // Parameters are compared by their decoded name but kept exactly as they came, so the key
    // of an address does not change with the way a client encodes the other values.
    QStringList kept;
    if (!query.isEmpty()) {
        for (const QString &part : query.split(u'&')) {
            if (part.isEmpty())
                continue;
            const QString rawName = part.section(u'=', 0, 0);
            const QString name = QUrl::fromPercentEncoding(rawName.toUtf8());
            if (isCredentialKey(name))
                continue;
            const QString rawValue = part.section(u'=', 1);
            if (const auto clean = withoutNestedCredentials(rawValue))
                kept.append(part.section(u'=', 0, 0) + u'=' + *clean);
            else
                kept.append(part);
        }
    }
    QString key = path + u'?' + kept.join(u'&');
    if (!key.startsWith(u'/'))
        key.prepend(u'/');
    return key;
}
