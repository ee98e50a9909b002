#pragma once

#include "service/model/enums.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "shell/hotkeys/hotkey_bloc.h"

// What the window's menu bar reads and does: its play items send their hotkey action to the
// hotkey state machine, its play-mode items show and switch the queue's mode, its help items
// open the product's pages.
class MenuBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start-up")
    Q_PROPERTY(QString playMode READ playModeName NOTIFY playModeChanged)

public:
    struct Environment
    {
        std::function<PlayMode()> playMode;
        std::function<void(PlayMode)> switchPlayMode;
        std::function<void(const QUrl &)> openUrl;
        // The app's way out (saves the play queue first).
        std::function<void()> quit;
    };
    // The addresses behind the help items.
    static constexpr const char *faqUrl = "https://tonvale.app/docs/faq";
    static constexpr const char *websiteUrl = "https://tonvale.app";
    static constexpr const char *feedbackUrl = "https://tonvale.app/feedback";

    explicit MenuBarController(Environment env, QObject *parent = nullptr);

    void setHotkeyBloc(HotkeyBloc *bloc) { m_hotkeys = bloc; }
    PlayMode playMode() const;
    QString playModeName() const { return enumName(playMode()); }
    // The mode changed (the listener of the play state calls it).
    void refreshPlayMode();

    // Sends PressHotkeyEvent with the action of that name.
    Q_INVOKABLE void press(const QString &action, bool force = false);
    // "✓ " + the name for the current mode, "　 " + the name for the others.
    Q_INVOKABLE QString playModeTitle(const QString &mode) const;
    Q_INVOKABLE void switchPlayMode(const QString &mode);
    // "faq", "website" or "feedback".
    Q_INVOKABLE void openHelp(const QString &page);
    Q_INVOKABLE void quit();

    static QString playModeDisplayName(PlayMode mode);

Q_SIGNALS:
    void playModeChanged();

private:
    Environment m_env;
    QPointer<HotkeyBloc> m_hotkeys;
    PlayMode m_shownMode = PlayMode::all;
};
