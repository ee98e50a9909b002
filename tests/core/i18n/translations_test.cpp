// The translation files in the source tree (kept up to date by lupdate during the build) and the
// translations the app installs from its resources.
#include "core/i18n/app_locale.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// One message element of a translation file. For a counted text, translation repeats the first
// entry of forms, so checks on translation work for both kinds.
struct Message
{
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
    bool numerus = false;
    QStringList forms; // of a counted text, one per plural rule
};

// Reads the file as a stream and returns its messages in file order. A file that cannot be opened
// gives an empty list without a failure, so callers check for emptiness themselves.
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
            // Kept across messages: the name comes before the messages of its context, so it
            // applies to each one until the next name.
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            Message message{context, {}, {}, {}};
            message.numerus = xml.attributes().value(QStringLiteral("numerus")) == u"yes";
            // Walks the direct children up to the message's end tag. Each child has to be consumed
            // whole, which is why unknown ones are skipped explicitly.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"source") {
                    message.source = xml.readElementText();
                } else if (xml.name() == u"translation") {
                    message.type = xml.attributes().value(QStringLiteral("type")).toString();
                    // A counted text has one form per plural rule: each must be there.
                    if (!message.numerus) {
                        message.translation = xml.readElementText();
                    } else {
                        while (xml.readNextStartElement())
                            message.forms << xml.readElementText();
                        // Yields an empty string when there are no forms, which the caller then
                        // counts as missing.
                        message.translation = message.forms.value(0);
                    }
                } else {
                    xml.skipCurrentElement();
                }
            }
            messages << message;
        }
    }
    // Malformed XML also ends the loop, so without this check a truncated file would look like a
    // shorter list of messages.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// Collects the numbered markers such as %1 or %L2, but not %n. Sorting lets a translation reorder
// them: "%2 / %1" and "%1 / %2" both give %1, %2. Repeats are kept, so using a marker twice where
// the source has it once is a mismatch.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("%L?\\d+"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    return found;
}

// English is left out because it is the source language; its file is checked separately in the
// counted-texts test.
const char *const languages[] = {"zh", "zh_Hant", "es"};

QString tsPath(const char *language)
{
    // The macro must expand to a string literal, because it is joined with the path at compile
    // time.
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
            // The context is part of the key, since the same source text can occur in several
            // contexts.
            sources << m.context + QLatin1Char('/') + m.source;
            bool formsFinished = true;
            // Each plural form must be non-empty, keep the source's markers and contain %n. For a
            // text that is not counted the list is empty and the flag stays true.
            for (const QString &form : m.forms)
                formsFinished = formsFinished && !form.trimmed().isEmpty()
                    && placeholders(form) == placeholders(m.source) && form.contains(u"%n");
            // Any type at all marks an entry as not current, so even a filled-in text counts as
            // missing while it is "unfinished".
            if (!m.type.isEmpty() || m.translation.trimmed().isEmpty() || !formsFinished
                || placeholders(m.translation) != placeholders(m.source))
                missing << m.context + QStringLiteral(": \"") + m.source + QLatin1Char('"');
        }
        EXPECT_TRUE(missing.isEmpty()) << "without a finished translation:\n"
                                       << missing.join(QLatin1Char('\n')).toStdString();
        // The three files list the same messages.
        if (sourcesOfFirst.isEmpty())
            sourcesOfFirst = sources;
        // The comparison includes the order. The first language is compared with itself; the other
        // two are measured against it.
        EXPECT_EQ(sources, sourcesOfFirst);
    }
}

TEST(Translations, CountedTextsTakeTheFormOfTheirNumber)
{
    const struct
    {
        const char *setting;
        const char *one;
        const char *two;
    } cases[] = {
        {"en", "Added 1 song to download queue", "Added 2 songs to download queue"},
        {"es", "1 canción añadida a descargas", "2 canciones añadidas a descargas"},
        {"zhCn", "共添加 1 首歌曲到下载队列", "共添加 2 首歌曲到下载队列"},
        {"zhHant", "共添加 1 首歌曲到下載隊列", "共添加 2 首歌曲到下載隊列"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        installAppTranslation(QString::fromLatin1(c.setting));
        // translate() picks the plural form for n and puts the number in place of %n. Spanish
        // needs two forms, while the Chinese texts differ only in the number.
        for (const auto &[n, text] : {std::pair{1, c.one}, std::pair{2, c.two}})
            EXPECT_EQ(QCoreApplication::translate(
                          "DownloadDialog", "Added %n songs to download queue", nullptr, n),
                QString::fromUtf8(text));
    }
    // The source language's file holds the plural forms of every counted text, finished.
    const QList<Message> english = messagesOf(tsPath("en"));
    EXPECT_FALSE(english.isEmpty());
    for (const Message &m : english)
        EXPECT_TRUE(m.type.isEmpty() && !m.translation.trimmed().isEmpty())
            << m.context.toStdString() << ": " << m.source.toStdString();
    installAppTranslation(QStringLiteral("en"));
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
        // The returned variant shows which language was chosen; the translated text below shows
        // that its messages are really in use.
        EXPECT_EQ(installAppTranslation(QString::fromLatin1(c.setting)), c.variant);
        EXPECT_EQ(QCoreApplication::translate("BackgroundTask", "Connecting to the server"),
            QString::fromUtf8(c.connecting));
    }
}

} // namespace
