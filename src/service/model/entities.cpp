/*
 * Derives the sort keys and index letters of the entity records and implements their equality and
 * text forms. All keys pass through short pinyin and a case change, lower for sorting and upper
 * for the index letter. Songs and albums get their keys from a separate call once their fields are
 * filled, while a genre gets its key in its constructor. The keys are snapshots: changing a title
 * or artist list afterwards leaves them stale until they are computed again.
 */
#include "service/model/entities.h"

#include "core/util/pinyin.h"
#include "service/model/text_form.h"

#include <nlohmann/json.hpp>

using TextForm::joined;
using TextForm::of;

void LibraryItem::setOrigin(MusicServerType type, const QString &server, const QString &section)
{
    serverType = enumName(type);
    serverId = server;
    sectionId = section;
}

namespace {

// Pads every run of ASCII digits shorter than ten on the left with "0".
QString padDigitRuns(const QString &text)
{
    QString out;
    // The extra room is only a first estimate: one run gains at most nine zeros, and a title with
    // several short runs may make the string grow.
    out.reserve(text.size() + 16);
    qsizetype i = 0;
    while (i < text.size()) {
        // isDigit also accepts digits of other scripts, so the ASCII test sends those down the
        // copying path. It also guarantees that the scan below takes at least one character,
        // without which the loop would never advance.
        if (!text[i].isDigit() || text[i].unicode() > 0x7f) {
            out += text[i++];
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].unicode() >= '0' && text[end].unicode() <= '9')
            ++end;
        const qsizetype length = end - i;
        // A run of one digit gains nine zeros, so "7" becomes "0000000007" and "10" becomes
        // "0000000010", and comparing text then agrees with comparing numbers. Runs of ten or more
        // digits pass unchanged, so beyond that length the order is that of plain text.
        if (length < 10)
            out += QString(10 - length, QLatin1Char('0'));
        out += QStringView(text).mid(i, length);
        i = end;
    }
    return out;
}

} // namespace

QString songTitleSortKey(const QString &title)
{
    return shortPinyin(padDigitRuns(title)).toLower();
}

QString nameSortKey(const QString &name)
{
    return shortPinyin(name).toLower();
}

QString artistsSortKey(const QStringList &artists)
{
    // Without a separator the list's boundaries vanish: "Ab", "c" and "A", "bc" share one key. The
    // key is fit for ordering, not for telling lists apart.
    return shortPinyin(artists.join(QString()), PinyinStyle::name).toLower();
}

QString artistIndexLetter(const std::optional<QString> &name)
{
    const QString hash = QStringLiteral("#");
    // Returning here for an empty name also keeps at(0) below within range.
    if (!name || name->isEmpty())
        return hash;
    // The first character, a whole surrogate pair where there is one.
    const qsizetype length = name->at(0).isHighSurrogate() && name->size() > 1 ? 2 : 1;
    const QString letter = shortPinyin(name->left(length), PinyinStyle::name).toUpper();
    // One character from A to Z is enough to accept the whole converted text, which is returned as
    // it stands; a conversion without any ends as "#".
    for (QChar c : letter) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            return letter;
    }
    return hash;
}

int compareGenreKeys(const Genre &a, const Genre &b)
{
    // Case can count here because the constructor has already lowered the key. A result of zero
    // does not mean equal genres, since equality goes by item id.
    return QString::compare(a.titleAlpha, b.titleAlpha, Qt::CaseSensitive);
}

Song &Song::computeSortKeys()
{
    // Title, artists and album must be set before this point. Returning the record itself lets a
    // reader finish with this call.
    titleAlpha = songTitleSortKey(title);
    artistAlpha = artistsSortKey(artists);
    albumAlpha = nameSortKey(album);
    return *this;
}

QString Song::toString() const
{
    // The text leaves out the origin fields, subtitle, index, playback position and the two flags,
    // so songs that differ only there print alike.
    return u"Song{id: " % id % u", title: " % title % u", album: " % album % u", artists: "
        % joined(artists) % u", albumArtists: " % joined(albumArtists) % u", discNumber: "
        % of(discNumber) % u", discSubtitle: " % of(discSubtitle) % u", track: " % of(track)
        % u", year: " % of(year) % u", coverArtId: " % of(coverArtId) % u", size: " % of(size)
        % u", contentType: " % of(contentType) % u", suffix: " % of(suffix) % u", starred: "
        % of(starred) % u", duration: " % of(duration) % u", bitRate: " % of(bitRate) % u", path: "
        % of(path) % u", playCount: " % of(playCount) % u", createTime: " % of(createTime)
        % u", albumId: " % albumId % u", artistIds: " % joined(artistIds) % u", albumArtistIds: "
        % joined(albumArtistIds) % u", type: " % type % u", lastPlayTime: " % of(lastPlayTime)
        % u", lyric: " % of(lyric) % u", rating: " % of(rating) % u", titleAlpha: " % of(titleAlpha)
        % u", artistAlpha: " % of(artistAlpha) % u", albumAlpha: " % of(albumAlpha)
        % u", removeId: " % of(removeId) % u", albumPeak: " % of(albumPeak) % u", trackPeak: "
        % of(trackPeak) % u", albumGain: " % of(albumGain) % u", trackGain: " % of(trackGain)
        % u", mediaSourceId: " % of(mediaSourceId) % u"}";
}

Album &Album::computeSortKeys()
{
    titleAlpha = nameSortKey(title);
    artistAlpha = artistsSortKey(artists);
    return *this;
}

QString Album::toString() const
{
    return u"Album{id: " % id % u", title: " % title % u", artists: " % joined(artists)
        % u", year: " % of(year) % u", coverArtId: " % of(coverArtId) % u", duration: "
        % of(duration) % u", createdTime: " % of(createdTime) % u", artistIds: " % joined(artistIds)
        % u", songCount: " % of(songCount) % u"}";
}

bool Artist::operator==(const Artist &other) const
{
    // Origin takes part, so the same item id on two servers means two artists. Similar artists are
    // compared through this same operator, level by level. The fields are listed by hand, so a new
    // one has to be added here to count.
    return sameClass(other) && originFields() == other.originFields() && itemId == other.itemId
        && name == other.name && biography == other.biography && albumCount == other.albumCount
        && songCount == other.songCount && playCount == other.playCount && rating == other.rating
        && size == other.size && artistImageUrl == other.artistImageUrl
        && indexLetter == other.indexLetter && playDate == other.playDate
        && starred == other.starred && similarArtists == other.similarArtists;
}

QString Artist::toString() const
{
    return u"Artist{type: " % serverType % u", serverId: " % serverId % u", itemId: " % itemId
        % u", name: " % name % u"}";
}

QString Playlist::toString() const
{
    return u"Playlist(type: " % serverType % u", serverId: " % serverId % u", itemId: " % itemId
        % u", name: " % name % u")";
}

Genre::Genre(MusicServerType type, const QString &serverId_, const QString &itemId_,
    const QString &title_, qint64 songCount_, qint64 albumCount_, const QString &sectionId_)
    : itemId(itemId_)
    , title(title_)
    , titleAlpha(nameSortKey(title_))
    , songCount(songCount_)
    , albumCount(albumCount_)
{
    // The origin fields belong to the base class and cannot appear in this constructor's
    // initializer list, so they are set in the body.
    setOrigin(type, serverId_, sectionId_);
}

nlohmann::ordered_json Genre::toJson() const
{
    // An ordered object keeps its keys as inserted, so the sequence of these assignments is the
    // output order; the plain json type would sort them by name.
    nlohmann::ordered_json json;
    json["serverType"] = serverType.toStdString();
    json["serverId"] = serverId.toStdString();
    json["sectionId"] = sectionId.toStdString();
    json["itemId"] = itemId.toStdString();
    json["title"] = title.toStdString();
    json["songCount"] = songCount;
    json["albumCount"] = albumCount;
    return json;
}

QString Genre::toString() const
{
    return QStringLiteral("Genre");
}

QString RadioStation::toString() const
{
    return QStringLiteral("RadioStation");
}

QString MediaFolder::toString() const
{
    return QStringLiteral("MediaFolder");
}

bool Album::operator==(const Album &other) const
{
    // The compared fields include the sort keys, so an album whose keys are not yet computed
    // differs from the same album with them.
    return sameClass(other) && fields() == other.fields();
}

bool Playlist::operator==(const Playlist &other) const
{
    return sameClass(other) && fields() == other.fields();
}
