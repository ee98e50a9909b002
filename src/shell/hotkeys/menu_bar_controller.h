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
    // The addresses behind the help items: settings of the build (TONVALE_FAQ_URL,
    // TONVALE_WEBSITE_URL, TONVALE_FEEDBACK_URL, src/shell/CMakeLists.txt). No address exists
    // yet, so they are empty by default and their items stay in the menu, disabled.
    struct HelpAddresses
    {
        QUrl faq;
        QUrl website;
        QUrl feedback;
        static HelpAddresses fromBuild();
    };
    struct Environment
    {
        std::function<PlayMode()> playMode;
        std::function<void(PlayMode)> switchPlayMode;
        std::function<void(const QUrl &)> openUrl;
        // The app's way out: the exit sequence.
        std::function<void()> quit;
        HelpAddresses help = HelpAddresses::fromBuild();
    };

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
    // "faq", "website" or "feedback"; a page without an address opens nothing.
    Q_INVOKABLE void openHelp(const QString &page);
    Q_INVOKABLE bool hasHelp(const QString &page) const;
    Q_INVOKABLE void quit();

    static QString playModeDisplayName(PlayMode mode);

Q_SIGNALS:
    void playModeChanged();

private:
    QUrl helpAddress(const QString &page) const;

    Environment m_env;
    QPointer<HotkeyBloc> m_hotkeys;
    PlayMode m_shownMode = PlayMode::all;
};
