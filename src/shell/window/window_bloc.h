#pragma once

#include "core/util/qt_timer.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;
struct WindowFrameSettings;

// What the window mode machine holds: the remembered normal size and whether the window is in
// its mini form. Two states are equal when their mini flags are: a size change alone is no new
// state (the size is still remembered).
struct WindowState
{
    double width = 1000;
    double height = 600;
    bool isMini = false;
    bool operator==(const WindowState &other) const { return isMini == other.isMini; }
};

// The two window modes of the main window: the normal window, resizable with its size
// remembered in "window_frame_settings", and the mini window (frameless, 300 × 50, always on
// top, fixed size). Closing the window hides it: the app keeps playing and the tray icon, a
// second launch or the media controls show it again (without a tray icon it quits instead). The
// host side (tray, menu bar) reaches the window through this object too.
//
// The window listener is an event filter on the window: its close requests are refused (the
// window hides), its size notices go through a zero-length debounce so a burst is saved once.
class WindowBloc : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isMini READ isMini NOTIFY stateChanged)
    Q_PROPERTY(double width READ width NOTIFY stateChanged)
    Q_PROPERTY(double height READ height NOTIFY stateChanged)

public:
    static constexpr QSize miniSize{300, 50};
    static constexpr QSize normalMinimumSize{1000, 600};

    struct Environment
    {
        // The stored frame, read at construction and written by each size save.
        WindowFrameSettings *frame = nullptr;
        std::function<void()> saveFrame;
        TimerFactory makeTimer;
    };

    // No default constructor: Qt 6.4 would build its own singleton with it (see Theme).
    explicit WindowBloc(QObject *parent);
    WindowBloc(Environment env, QObject *parent = nullptr);
    ~WindowBloc() override;

    // Takes the stored size again (the settings are read after the root view is made).
    void readStoredFrame();
    // Registers as the window's listener and sets its title; a null window detaches.
    void attach(QWindow *window);
    QWindow *window() const { return m_window; }

    const WindowState &state() const { return m_state; }
    bool isMini() const { return m_state.isMini; }
    double width() const { return m_state.width; }
    double height() const { return m_state.height; }

    // The four events.
    Q_INVOKABLE void enterMiniWindow();
    Q_INVOKABLE void restoreWindow();
    Q_INVOKABLE void closeWindow();
    void windowSizeChanged();
    // Shows the window again (a second launch, the media controls, the tray): un-minimised,
    // raised and asked for focus.
    Q_INVOKABLE void showAndRaise();
    // A hidden window comes back from the desktop's status area (the tray icon). Where the
    // desktop has none (`hasStatusArea` false, asked at each close), closing the window quits
    // through `quit` instead of hiding it: nothing could bring it back.
    void setQuitWithoutStatusArea(std::function<bool()> hasStatusArea, std::function<void()> quit);

    static WindowBloc *create(QQmlEngine *engine, QJSEngine *);
    static WindowBloc *&currentSlot();

Q_SIGNALS:
    void stateChanged();
    // The window was hidden by a close request or a close event.
    void hidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void emitState(const WindowState &state);
    void applyNormalForm();
    void saveSize();
    bool closingQuits() const;

    Environment m_env;
    WindowState m_state;
    QPointer<QWindow> m_window;
    std::unique_ptr<Timer> m_sizeDebounce;
    std::function<bool()> m_hasStatusArea;
    std::function<void()> m_quit;
};
