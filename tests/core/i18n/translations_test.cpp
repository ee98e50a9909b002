// The translation files in the source tree (kept up to date by lupdate during the build) and the
// translations the app installs from its resources.
#include "core/i18n/app_locale.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

QList<Message> messagesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QString context;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            Message message{context, {}, {}, {}};
            while (xml.readNextStartElement()) {
                if (xml.name() == u"source") {
                    message.source = xml.readElementText();
                } else if (xml.name() == u"translation") {
                    message.type = xml.attributes().value(QStringLiteral("type")).toString();
                    message.translation = xml.readElementText();
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages << message;
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%L?\\d+"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

const char *const languages[] = {"zh", "zh_Hant", "es"};

QString tsPath(const char *language)
{
    return QStringLiteral(TONVALE_TEST_SOURCE_DIR "/../src/i18n/tonvale_") + language
        + QStringLiteral(".ts");
}

TEST(Translations, EveryMessageIsTranslatedInEveryLanguage)
{
    QStringList sourcesOfFirst;
    for (const char *language : languages) {
        SCOPED_TRACE(language);
        const QList<Message> messages = messagesOf(tsPath(language));
        ASSERT_FALSE(messages.isEmpty()) << tsPath(language).toStdString();
        QStringList missing;
        QStringList sources;
        for (const Message &m : messages) {
            sources << m.context + QLatin1Char('/') + m.source;
            if (!m.type.isEmpty() || m.translation.trimmed().isEmpty()
                || placeholders(m.translation) != placeholders(m.source))
                missing << m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
        }
        EXPECT_TRUE(missing.isEmpty()) << "without a finished translation:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
        // The three files list the same messages.
        if (sourcesOfFirst.isEmpty())
            sourcesOfFirst = sources;
        EXPECT_EQ(sources, sourcesOfFirst);
    }
}

TEST(Translations, EachLanguageIsInstalledFromTheResources)
{
    const struct
    {
        const char *setting;
        const char *variant;
        const char *connecting;
    } cases[] = {
        {"zhCn", "zh", "正在连接服务器"},
        {"zhHant", "zh_Hant", "正在連接伺服器"},
        {"es", "es", "Conectando al servidor"},
        {"en", "en", "Connecting to the server"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(installAppTranslation(QString::fromLatin1(c.setting)), c.variant);
        EXPECT_EQ(QCoreApplication::translate("BackgroundTask", "Connecting to the server"),
            QString::fromUtf8(c.connecting));
    }
}

} // namespace
