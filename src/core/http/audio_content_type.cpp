/*
 * Judges a Content-Type by its media type alone, cut before any parameters, trimmed and
 * lower-cased. For example "Application/JSON; charset=utf-8" becomes "application/json" and gives
 * false.
 */
#include "core/http/audio_content_type.h"

#include <QString>

bool mayBeAudioContentType(QStringView contentType)
{
    const qsizetype semicolon = contentType.indexOf(QLatin1Char(';'));
    const QString type = (semicolon < 0 ? contentType : contentType.left(semicolon))
                             .trimmed()
                             .toString()
                             .toLower();
    if (type.isEmpty())
        return true;
    const qsizetype slash = type.indexOf(QLatin1Char('/'));
    const QStringView top = QStringView(type).left(slash < 0 ? type.size() : slash);
    const QStringView sub = slash < 0 ? QStringView() : QStringView(type).mid(slash + 1);
    if (top == u"text")
        return false;
    // "application/json", "application/problem+json", "application/xml", "image/svg+xml",
    // "application/xhtml+xml", "application/vnd.api+json" ...
    for (const char *name : {"json", "xml", "html", "xhtml"}) {
        const QLatin1StringView text(name);
        // The name must be the whole subtype or follow a '+': in "problem+json" the '+' is at
        // index 12 - 4 - 1 = 7, so it is refused, while "x-json" passes.
        if (sub == text
            || (sub.endsWith(text) && sub.size() > text.size()
                && sub.at(sub.size() - text.size() - 1) == u'+'))
            return false;
    }
    return true;
}
