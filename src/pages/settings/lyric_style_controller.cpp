/*
 * Offers the style options for lyric text and keeps the picks in the theme settings of the shared
 * AppSettings instance. Static lists supply the menus with value/label rows; the choose methods
 * take a picked value back as a QVariant, check it, store it, save the theme group and emit
 * changed so that bound properties are read again. One colour table serves the menu, the getter
 * and the check of a pick, so those three agree on what counts as a menu colour. The preview lines
 * are parsed once at construction and do not depend on the settings.
 */
#include "pages/settings/lyric_style_controller.h"

#include "lyrics/lyric_reader_model.h"
#include "service/settings/app_settings.h"
#include "views/toast_host.h"

#include <QColor>
#include <QCoreApplication>
#include <QVariantMap>

namespace {
// The context is fixed here, so each literal passed in has to be marked with QT_TRANSLATE_NOOP
// under the same "LyricStylePage" context; lupdate cannot collect a text that reaches translate()
// through a variable.
QString lyricStyleText(const char *text)
{
    return QCoreApplication::translate("LyricStylePage", text);
}

QVariantMap lyricStyleOption(const QVariant &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

const char kSampleMain[] = "[00:00.000]The morning light falls on the river\n"
                           "[00:01.000]A quiet road runs to the sea\n"
                           "[00:02.000]The wind keeps every word we gave it\n"
                           "[00:03.000]And sings them back to you and me\n"
                           "[00:04.000]The evening comes with all its colours\n"
                           "[00:05.000]And still the song goes on\n";
// Carries the same six time stamps as the main sample, so a line added or moved in one text needs
// the same change in the other.
const char kSampleTranslation[] = "[00:00.000]晨光洒落在河面上\n"
                                  "[00:01.000]一条静静的路通向大海\n"
                                  "[00:02.000]风留住了我们说过的每句话\n"
                                  "[00:03.000]又把它们唱给你我听\n"
                                  "[00:04.000]黄昏带着它所有的颜色到来\n"
                                  "[00:05.000]而歌声仍在继续\n";
} // namespace

// Opaque colours as 0xAARRGGBB. The position matters: lyricColors() takes the label of entry i
// from its own names array, so a colour added here needs a name at the same index, or that loop
// reads past the end of the names.
const QList<quint32> &LyricStyleController::colours()
{
    static const QList<quint32> list{0xFFF44336, 0xFFE91E63, 0xFF9C27B0, 0xFF3F51B5, 0xFF2196F3,
        0xFF4CAF50, 0xFFCDDC39, 0xFFFFEB3B, 0xFFFF9800};
    return list;
}

LyricStyleController::LyricStyleController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
    const LyricReaderModel model(
        QString::fromUtf8(kSampleMain), QString::fromUtf8(kSampleTranslation));
    // The position is in milliseconds: 3000 is the stamp of the fourth sample line, so the preview
    // has lines both before and after the current one.
    const qsizetype current = model.lineAt(3000);
    for (qsizetype i = 0; i < model.lines().size(); ++i)
        m_sample << QVariantMap{{QStringLiteral("mainText"), model.lines()[i].mainText},
            {QStringLiteral("extText"), model.lines()[i].extText},
            {QStringLiteral("current"), i == current}};
}

bool LyricStyleController::ignoreEmptyLine() const
{
    return m_settings.theme.ignoreEmptyLine;
}

// The value travels as a double because it holds every 32-bit colour exactly and stays positive;
// as a signed int, 0xFFF44336 would be negative and mix with the -1 that means no menu colour.
double LyricStyleController::lyricColor() const
{
    const std::optional<qint64> stored = m_settings.theme.playingLyricColor.value();
    // The setting is 64 bits wide and the cast keeps the low 32, so a colour stored in signed form
    // matches too: -769226 is read as 0xFFF44336, the first entry.
    if (stored && colours().contains(quint32(*stored)))
        return double(quint32(*stored));
    return -1;
}

QColor LyricStyleController::previewColor() const
{
    const std::optional<qint64> stored = m_settings.theme.playingLyricColor.value();
    // fromRgba keeps the stored alpha, which the plain QColor(QRgb) constructor would drop.
    return QColor::fromRgba(stored ? quint32(*stored) : 0xFFFFFFFF);
}

QVariantList LyricStyleController::lyricColors()
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("LyricStylePage", "Red"),
        QT_TRANSLATE_NOOP("LyricStylePage", "Pink"), QT_TRANSLATE_NOOP("LyricStylePage", "Purple"),
        QT_TRANSLATE_NOOP("LyricStylePage", "Indigo"), QT_TRANSLATE_NOOP("LyricStylePage", "Blue"),
        QT_TRANSLATE_NOOP("LyricStylePage", "Green"), QT_TRANSLATE_NOOP("LyricStylePage", "Lime"),
        QT_TRANSLATE_NOOP("LyricStylePage", "Yellow"),
        QT_TRANSLATE_NOOP("LyricStylePage", "Orange")};
    // The -1 row equals what lyricColor() returns without a menu colour, so the page can mark it
    // as the current one; chooseColor() turns it back into an empty setting.
    QVariantList options{lyricStyleOption(
        -1.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Follow Theme")))};
    for (qsizetype i = 0; i < colours().size(); ++i) {
        QVariantMap option = lyricStyleOption(double(colours()[i]), lyricStyleText(names[i]));
        option.insert(QStringLiteral("color"), QColor::fromRgba(colours()[i]));
        options << option;
    }
    return options;
}

double LyricStyleController::textSize() const
{
    return m_settings.theme.playingLyricTextSize.value();
}

// The default of 16 comes first, so the rows are not sorted by size. A stored size between them,
// such as 18, matches no row although chooseTextSize() accepts it.
QVariantList LyricStyleController::textSizes()
{
    return {lyricStyleOption(16.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Default"))),
        lyricStyleOption(12.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Small"))),
        lyricStyleOption(20.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Medium"))),
        lyricStyleOption(24.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Large"))),
        lyricStyleOption(
            32.0, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Extremely Large")))};
}

bool LyricStyleController::centered() const
{
    return m_settings.theme.playingLyricCenter.value();
}

QVariantList LyricStyleController::alignments()
{
    return {lyricStyleOption(true, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Center"))),
        lyricStyleOption(false, lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Left")))};
}

void LyricStyleController::setIgnoreEmptyLine(bool on)
{
    m_settings.theme.ignoreEmptyLine = on;
    m_settings.saveThemeSettings();
    Q_EMIT changed();
    showSuccessToast(lyricStyleText(QT_TRANSLATE_NOOP("LyricStylePage", "Operation successful")));
}

void LyricStyleController::chooseColor(const QVariant &colour)
{
    bool ok = false;
    const double value = colour.toDouble(&ok);
    // A failed conversion also yields 0, so ok has to be tested before the number is used.
    if (!colour.isValid() || colour.isNull() || !ok)
        return;
    ThemeSettings &theme = m_settings.theme;
    // Any negative number clears the stored colour. Otherwise the pick must be in the table:
    // 4294198070.0 becomes 0xFFF44336, is found and is stored as that positive 64-bit number.
    if (value < 0)
        theme.playingLyricColor.setValue(std::nullopt);
    else if (colours().contains(quint32(value)))
        theme.playingLyricColor.setValue(qint64(quint32(value)));
    else
        return;
    m_settings.saveThemeSettings();
    Q_EMIT changed();
}

void LyricStyleController::chooseTextSize(const QVariant &size)
{
    bool ok = false;
    const double value = size.toDouble(&ok);
    // Both bounds are included: 6 and 96 are stored, 5.5 is dropped. The range is wider than the
    // menu, so sizes without a row pass as well.
    if (!size.isValid() || size.isNull() || !ok || value < 6 || value > 96)
        return;
    m_settings.theme.playingLyricTextSize.setValue(value);
    m_settings.saveThemeSettings();
    Q_EMIT changed();
}

void LyricStyleController::chooseAlignment(const QVariant &centered)
{
    // Only a missing value is turned away; false is a real pick here and means left alignment.
    if (!centered.isValid() || centered.isNull())
        return;
    m_settings.theme.playingLyricCenter.setValue(centered.toBool());
    m_settings.saveThemeSettings();
    Q_EMIT changed();
}
