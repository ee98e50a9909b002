#include "service/model/xml_element.h"

#include <QXmlStreamReader>

XmlElement::~XmlElement()
{
    // A list that another copy of the tree still holds only loses one reference here; taking
    // it apart would copy it first.
    if (children.isEmpty() || !children.isDetached())
        return;
    // Children are taken out before their element goes, so every destructor below sees no
    // grandchildren.
    QList<XmlElement> pending = std::move(children);
    while (!pending.isEmpty()) {
        XmlElement last = std::move(pending.last());
        pending.removeLast();
        if (!last.children.isDetached())
            continue; // held by another copy: it only loses a reference
        for (XmlElement &child : last.children)
            pending.append(std::move(child));
        last.children.clear();
    }
}

std::optional<QString> XmlElement::attribute(QStringView key) const
{
    for (const auto &[k, v] : attributes) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

const XmlElement *XmlElement::child(QStringView childName) const
{
    for (const XmlElement &c : children) {
        if (c.name == childName)
            return &c;
    }
    return nullptr;
}

QList<const XmlElement *> XmlElement::childrenNamed(QStringView childName) const
{
    QList<const XmlElement *> found;
    for (const XmlElement &c : children) {
        if (c.name == childName)
            found.append(&c);
    }
    return found;
}

namespace {

// The element and attribute names of a document: a page of a library repeats the same few
// dozen names on every element, so each distinct name is made once and shared. A document
// with more distinct names than the pool holds gets its further names made one by one.
class NamePool
{
public:
    QString name(QStringView text)
    {
        // The elements of a page name their attributes in the same order: the name after the
        // last one found is tried first.
        const qsizetype count = m_names.size();
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype at = (m_next + i) % count;
            const QString &known = m_names.at(at);
            if (known.size() == text.size() && known == text) {
                m_next = at + 1;
                return known;
            }
        }
        QString made = text.toString();
        if (m_names.size() < kLimit) {
            m_names.append(made);
            m_next = m_names.size();
        }
        return made;
    }

private:
    static constexpr qsizetype kLimit = 128;
    QList<QString> m_names;
    qsizetype m_next = 0;
};

} // namespace

std::optional<XmlElement> XmlElement::readElement(
    QXmlStreamReader &reader, qsizetype openAbove, QString *error)
{
    NamePool names;
    // Iterative build: a deeply nested hostile answer must not exhaust the stack.
    QList<XmlElement> stack;
    const auto start = [&] {
        if (openAbove + stack.size() >= maximumDepth) {
            if (error)
                *error
                    = QStringLiteral("The document nests deeper than %1 levels").arg(maximumDepth);
            return false;
        }
        XmlElement element;
        element.name = names.name(reader.name());
        const QXmlStreamAttributes attrs = reader.attributes();
        element.attributes.reserve(attrs.size());
        for (const QXmlStreamAttribute &a : attrs)
            element.attributes.append({names.name(a.name()), a.value().toString()});
        stack.append(std::move(element));
        return true;
    };
    if (!start())
        return std::nullopt;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!start())
                return std::nullopt;
        } else if (token == QXmlStreamReader::Characters) {
            stack.last().text += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            XmlElement done = stack.takeLast();
            if (stack.isEmpty())
                return done;
            stack.last().children.append(std::move(done));
        }
    }
    if (error)
        *error = reader.errorString();
    return std::nullopt;
}

std::optional<XmlElement> XmlElement::parse(const QByteArray &document, QString *error)
{
    QXmlStreamReader reader(document);
    std::optional<XmlElement> root;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The reader refuses a second document element itself.
        root = readElement(reader, 0, error);
        if (!root && !reader.hasError())
            return std::nullopt; // nested too deep
    }
    if (reader.hasError() || !root) {
        if (error)
            *error = reader.hasError() ? reader.errorString() : QStringLiteral("empty document");
        return std::nullopt;
    }
    return root;
}
