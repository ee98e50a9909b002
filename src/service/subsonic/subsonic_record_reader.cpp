#include "service/subsonic/subsonic_record_reader.h"

#include "service/model/xml_element.h"
#include "service/subsonic/subsonic_readers.h"
#include "service/subsonic/subsonic_song_attributes.h"

#include <QXmlStreamReader>

#include <exception>

namespace {

QString recordNestingError()
{
    return QStringLiteral("The document nests deeper than %1 levels").arg(XmlElement::maximumDepth);
}

// Values that repeat from one song to the next (the songs of an album come together): the last
// text of each such key is kept and shared instead of made again.
bool repeatsAcrossSongs(SubsonicSongAttributes::Key key)
{
    using K = SubsonicSongAttributes::Key;
    switch (key) {
    case K::album:
    case K::albumId:
    case K::parent:
    case K::artist:
    case K::artistId:
    case K::coverArt:
    case K::contentType:
    case K::suffix:
    case K::type:
        return true;
    default:
        return false;
    }
}

// One pass over an answer: the reader, the open elements and the texts kept between songs.
class RecordPass
{
public:
    explicit RecordPass(const QByteArray &body)
        : reader(body)
    {
    }

    QXmlStreamReader reader;
    qsizetype open = 0; // elements open, the one just started included
    QString error; // a nesting error (the reader's own errors stay in the reader)

    // Past a start element: counts it, false (with the error) when it nests too deep.
    bool enter()
    {
        if (open >= XmlElement::maximumDepth) {
            error = recordNestingError();
            return false;
        }
        ++open;
        return true;
    }

    // The song element the reader stands on, up to and with its end; false on a fault of the
    // text (in the reader or `error`).
    bool readSong(SubsonicSongAttributes &song)
    {
        song.clear();
        // A const copy: iterating the reader's list itself would detach it, copying every
        // attribute.
        const QXmlStreamAttributes attributes = reader.attributes();
        for (const QXmlStreamAttribute &a : attributes) {
            const auto key = SubsonicSongAttributes::keyOf(a.name());
            if (!key)
                continue;
            const QStringView value = a.value();
            if (!repeatsAcrossSongs(*key)) {
                song.set(*key, value.toString());
                continue;
            }
            QString &last = m_last[*key];
            if (last.isNull() || last != value)
                last = value.toString();
            song.set(*key, last);
        }
        const qsizetype songLevel = open;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (!enter())
                    return false;
                if (open == songLevel + 1 && reader.name() == u"artists") {
                    const QXmlStreamAttributes attributes = reader.attributes();
                    song.artistCredits.append(
                        {firstValue(attributes, u"name"), firstValue(attributes, u"id")});
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --open;
                if (open < songLevel)
                    return true;
            }
        }
        return false;
    }

private:
    // The first attribute of a local name, null when there is none (as XmlElement's text).
    static QString firstValue(const QXmlStreamAttributes &attributes, QStringView name)
    {
        for (const QXmlStreamAttribute &a : attributes) {
            if (a.name() == name)
                return a.value().toString();
        }
        return QString();
    }

    std::array<QString, SubsonicSongAttributes::keyCount> m_last;
};

} // namespace

SubsonicRecordReader::SubsonicRecordReader(
    QString serverId, QString songName, bool withAlbumsAndArtists)
    : m_serverId(std::move(serverId))
    , m_songName(std::move(songName))
    , m_withAlbumsAndArtists(withAlbumsAndArtists)
{
}

std::optional<SubsonicRecordReader::Records> SubsonicRecordReader::read(
    const QByteArray &body, QString *error) const
{
    RecordPass pass(body);
    QXmlStreamReader &reader = pass.reader;
    Records records;
    SubsonicSongAttributes song;
    // The first value a reader refused; thrown once the text is known to be well-formed, as the
    // tree readers only ever see a well-formed answer.
    std::exception_ptr refused;
    bool payloadSeen = false;
    bool inPayload = false;
    const auto fail = [&](const QString &message) -> std::optional<Records> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --pass.open;
            if (pass.open < 2)
                inPayload = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!pass.enter())
            return fail(pass.error);
        if (pass.open == 2 && !payloadSeen) {
            payloadSeen = true;
            inPayload = true;
            continue;
        }
        if (!inPayload || pass.open != 3)
            continue;
        const QStringView name = reader.name();
        if (name == m_songName) {
            if (!pass.readSong(song))
                break;
            if (refused)
                continue;
            try {
                records.songs.append(songFromSubsonic(song, m_serverId));
            } catch (...) {
                refused = std::current_exception();
            }
        } else if (m_withAlbumsAndArtists && (name == u"album" || name == u"artist")) {
            const bool album = name == u"album";
            QString treeError;
            const std::optional<XmlElement> element
                = XmlElement::readElement(reader, pass.open - 1, &treeError);
            if (!element) {
                if (!reader.hasError())
                    return fail(treeError);
                break;
            }
            --pass.open; // the element's end was read with it
            if (refused)
                continue;
            try {
                if (album)
                    records.albums.append(albumFromSubsonic(*element, m_serverId));
                else
                    records.artists.append(artistFromSubsonic(*element, m_serverId));
            } catch (...) {
                refused = std::current_exception();
            }
        }
    }
    if (!pass.error.isEmpty())
        return fail(pass.error);
    if (reader.hasError())
        return fail(reader.errorString());
    if (refused)
        std::rethrow_exception(refused);
    return records;
}
