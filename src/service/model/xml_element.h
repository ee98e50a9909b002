#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

class QXmlStreamReader;

// A small tree of an XML answer (Subsonic, Plex, Audio Station): elements by local name, their
// attributes and their text. Readers walk children by name instead of driving a stream reader.
struct XmlElement
{
    QString name;
    QList<std::pair<QString, QString>> attributes;
    QString text; // the element's own character data, concatenated
    QList<XmlElement> children;

    XmlElement() = default;
    XmlElement(const XmlElement &) = default;
    XmlElement(XmlElement &&) noexcept = default;
    XmlElement &operator=(const XmlElement &) = default;
    XmlElement &operator=(XmlElement &&) noexcept = default;
    // Frees the descendants one level at a time: a deep tree never recurses.
    ~XmlElement();

    // The deepest nesting `parse` accepts; server answers use a handful of levels.
    static constexpr int maximumDepth = 256;

    std::optional<QString> attribute(QStringView key) const;
    // The first child with this local name, none when there is none.
    const XmlElement *child(QStringView childName) const;
    QList<const XmlElement *> childrenNamed(QStringView childName) const;

    bool operator==(const XmlElement &) const = default;

    // The document element of a whole document; none when the text is not well-formed XML or
    // nests deeper than `maximumDepth` (the message goes to `error` when given).
    static std::optional<XmlElement> parse(const QByteArray &document, QString *error = nullptr);
    // The element `reader` stands on (its start just read), read up to and with its end, for a
    // reader that builds the tree of some elements only. `openAbove` elements enclose it; none
    // when the text is not well-formed (the reader holds the error) or nests deeper than
    // `maximumDepth` (the message goes to `error` when given).
    static std::optional<XmlElement> readElement(
        QXmlStreamReader &reader, qsizetype openAbove, QString *error = nullptr);
};
