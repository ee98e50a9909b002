#include "store/cache/cover_cache_key.h"

#include <QStringList>
#include <QUrl>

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
            if (!isCredentialKey(name))
                kept.append(part);
        }
    }
    QString key = path + u'?' + kept.join(u'&');
    if (!key.startsWith(u'/'))
        key.prepend(u'/');
    return key;
}
