#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The lyric settings: the lyric notification and its offset, the rule that hides short
// lyrics, and the status-bar lyric strip with its width. Each change is stored at once; the
// strip switch and the width slider drive the host's strip through the status-bar channel.
class LyricSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool lyricsNotify READ lyricsNotify WRITE setLyricsNotify NOTIFY changed)
    Q_PROPERTY(
        bool ignoreShortLyrics READ ignoreShortLyrics WRITE setIgnoreShortLyrics NOTIFY changed)
    Q_PROPERTY(double notificationOffset READ notificationOffset NOTIFY changed)
    // {value, label}: 0.0 s to 2.0 s by halves.
    Q_PROPERTY(QVariantList offsetOptions READ offsetOptions CONSTANT)
    Q_PROPERTY(bool statusBarLyric READ statusBarLyric WRITE setStatusBarLyric NOTIFY changed)
    Q_PROPERTY(int statusBarWidth READ statusBarWidth NOTIFY changed)

public:
    static constexpr int minimumWidth = 150;
    static constexpr int maximumWidth = 300;

    explicit LyricSettingsController(QObject *parent = nullptr);

    bool lyricsNotify() const;
    void setLyricsNotify(bool on);
    bool ignoreShortLyrics() const;
    void setIgnoreShortLyrics(bool on);
    double notificationOffset() const;
    static QVariantList offsetOptions();
    bool statusBarLyric() const;
    // Stores the switch; off removes the strip, on shows it with the play buttons of now and
    // the stored width.
    void setStatusBarLyric(bool on);
    int statusBarWidth() const;

    // A choice of the offset menu; no choice (the pop-up closed) changes nothing.
    Q_INVOKABLE void chooseNotificationOffset(const QVariant &seconds);
    // One step of the width slider: the strip takes the width at once; stored at the end.
    Q_INVOKABLE void moveStatusBarWidth(double width);
    Q_INVOKABLE void finishStatusBarWidth();

    // The buttons the strip gets when it is switched on.
    static QStringList currentButtons();

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
};
