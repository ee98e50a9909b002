#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The personalization page: the home page's suggestion kind, the control bar's title and the
// play switches. Each change stores the whole group at once.
class PersonalizationController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int homeSuggestionType READ homeSuggestionType NOTIFY changed)
    Q_PROPERTY(QVariantList homeSuggestionTypes READ homeSuggestionTypes CONSTANT)
    // Off for a Subsonic or Emby server in direct mode (the login chose the kind there).
    Q_PROPERTY(bool homeSuggestionEnabled READ homeSuggestionEnabled NOTIFY changed)
    Q_PROPERTY(bool showTitleInControlBar READ showTitleInControlBar WRITE setShowTitleInControlBar
            NOTIFY changed)
    Q_PROPERTY(bool autoOpenPlayingPage READ autoOpenPlayingPage WRITE setAutoOpenPlayingPage NOTIFY
            changed)
    Q_PROPERTY(bool musicRoamingMode READ musicRoamingMode WRITE setMusicRoamingMode NOTIFY changed)
    Q_PROPERTY(bool autoKeepScreenOn READ autoKeepScreenOn WRITE setAutoKeepScreenOn NOTIFY changed)
    Q_PROPERTY(
        bool doubleClickToPlay READ doubleClickToPlay WRITE setDoubleClickToPlay NOTIFY changed)
    Q_PROPERTY(bool tvMode READ tvMode CONSTANT)

public:
    explicit PersonalizationController(QObject *parent = nullptr);

    int homeSuggestionType() const;
    static QVariantList homeSuggestionTypes();
    bool homeSuggestionEnabled() const;
    bool showTitleInControlBar() const;
    void setShowTitleInControlBar(bool on);
    bool autoOpenPlayingPage() const;
    void setAutoOpenPlayingPage(bool on);
    bool musicRoamingMode() const;
    void setMusicRoamingMode(bool on);
    bool autoKeepScreenOn() const;
    void setAutoKeepScreenOn(bool on);
    bool doubleClickToPlay() const;
    void setDoubleClickToPlay(bool on);
    bool tvMode() const;

    // A choice of the menu; no choice (the pop-up closed) changes nothing.
    Q_INVOKABLE void chooseHomeSuggestionType(const QVariant &value);

Q_SIGNALS:
    void changed();

private:
    void store();

private:
    AppSettings &m_settings;
};
