// The QR code of the URL viewer, read back by a real decoder (zbarimg).
#include "shell/qr/qr_code.h"
#include "shell/qr/qr_reader.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

QString decode(const QString &png)
{
    QProcess zbar;
    zbar.start(
        QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("<timeout>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

TEST(QrCode, TheCodeWithTheIconInItsCentreDecodesToItsText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    QTemporaryDir dir;
    const QString urls[] = {
        QStringLiteral("http://127.0.0.1:4533/share/abc?x=1"),
        QStringLiteral("https://music.example.org/rest/getCoverArt?id=al-42&size=300&c=Tonvale"),
        // Addresses travel percent-encoded (readers guess the character set of raw bytes).
        QString::fromLatin1(QUrl(QStringLiteral("http://192.168.1.20:8096/歌单/夜曲")).toEncoded()),
    };
    int i = 0;
    for (const QString &url : urls) {
        const QImage image = qrCodeImage(url, 360);
        ASSERT_FALSE(image.isNull());
        const QString path = dir.filePath(QStringLiteral("qr%1.png").arg(i++));
        ASSERT_TRUE(image.save(path));
        EXPECT_EQ(decode(path), url);
    }
    // Kept next to the test program for people to look at.
    qrCodeImage(urls[0], 360).save(QCoreApplication::applicationDirPath() + "/url_viewer_qr.png");
}

TEST(QrCode, TheReaderGetsTextAndLevelBackFromEitherLevelWithTheIcon)
{
    // A receiver's address (long enough for a code with an alignment pattern in its centre,
    // under the icon) and a short one.
    const QString texts[] = {
        QStringLiteral(
            "http://"
            "192.168.1.20:40123#k=3q2-7wAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA&s=abcdefghijklmnop"),
        QStringLiteral("http://10.0.0.2:80"),
    };
    for (const QString &text : texts) {
        for (const auto &[level, letter] :
            {std::pair{QrErrorCorrection::medium, "M"}, std::pair{QrErrorCorrection::high, "H"}}) {
            SCOPED_TRACE(text.toStdString() + " " + letter);
            const std::optional<QrReading> read = readQrCode(qrCodeImage(text, 300, level));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->text, text);
            EXPECT_EQ(read->errorCorrection, QString::fromLatin1(letter));
        }
    }
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_FALSE(readQrCode(blank));
    EXPECT_FALSE(readQrCode(QImage()));
    EXPECT_FALSE(readQrCode(qrCodeImage(texts[1], 300).scaled(10, 10)));
}

TEST(QrCode, TextTooLongForACodeGivesNone)
{
    const QrMatrix none = encodeQr(QString(8000, QLatin1Char('x')));
    EXPECT_EQ(none.size, 0);
    const QImage blank = qrCodeImage(QString(8000, QLatin1Char('x')), 100);
    EXPECT_FALSE(blank.isNull()) << "a white square, no crash";
    const QrMatrix some = encodeQr(QStringLiteral("hello"));
    EXPECT_EQ(some.size, 21);
    EXPECT_EQ(some.modules.size(), 21u * 21u);
}

} // namespace
