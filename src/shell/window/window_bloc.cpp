#include "shell/window/window_bloc.h"

#include "core/log/app_logger.h"
#include "core/settings/settings_groups.h"
#include "service/settings/app_settings.h"
#include "shell/qml_singleton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWindow>

namespace {

const QString kTag = QStringLiteral("WindowBloc");

// The window flags of the two forms: the mini window has no title bar buttons (no frame) and
// stays on top.
constexpr Qt::WindowFlags kMiniOnly = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// The largest window size Qt knows (its "no maximum").
constexpr int kNoMaximum = (1 << 24) - 1;

WindowBloc::Environment appEnvironment()
{
    WindowBloc::Environment env;
    if (AppSettings *settings = CurrentInstance<AppSettings>::find()) {
        env.frame = &settings->windowFrame;
        env.saveFrame = [settings] { settings->saveWindowFrameSettings(); };
    }
    return env;
}

// By the size asked for: the window system may report the new size only later.
void centreOnScreen(QWindow &window, QSize size)
{
    if (QScreen *screen = window.screen()) {
        const QRect area = screen->availableGeometry();
        window.setPosition(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

// The frame and stay-on-top hints of a shown window are only read by the window system when it
// is mapped: the window is mapped again with the new flags.
void setFlagsKeepingVisibility(QWindow &window, Qt::WindowFlags flags)
{
    if (window.flags() == flags)
        return;
    const bool visible = window.isVisible();
    if (visible)
        window.hide();
    window.setFlags(flags);
    if (visible)
        window.show();
}

} // namespace

WindowBloc::WindowBloc(QObject *parent)
    : WindowBloc(appEnvironment(), parent)
{
}

WindowBloc::WindowBloc(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    if (!m_env.makeTimer)
        m_env.makeTimer = QtTimer::factory();
    m_sizeDebounce = m_env.makeTimer();
    readStoredFrame();
}

void WindowBloc::readStoredFrame()
{
    if (!m_env.frame)
        return;
    WindowState next = m_state;
    next.width = m_env.frame->width.value_or(1000.0);
    next.height = m_env.frame->height.value_or(600.0);
    emitState(next);
}

WindowBloc::~WindowBloc()
{
    attach(nullptr);
}

WindowBloc *&WindowBloc::currentSlot()
{
    static WindowBloc *slot = nullptr;
    return slot;
}

WindowBloc *WindowBloc::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<WindowBloc>(engine);
}

void WindowBloc::attach(QWindow *window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!m_window)
        return;
    m_window->installEventFilter(this);
    m_window->setTitle(QStringLiteral("Tonvale"));
}

bool WindowBloc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // The close button ends the app only where nothing could show the window again.
        event->ignore();
        if (closingQuits()) {
            logInfo(kTag, QStringLiteral("no status area: closing the window quits"));
            m_quit();
            return true;
        }
        m_window->hide();
        Q_EMIT hidden();
        return true;
    case QEvent::Resize:
        windowSizeChanged();
        return false;
    default:
        return false;
    }
}

void WindowBloc::emitState(const WindowState &state)
{
    const bool changed = !(state == m_state);
    // The size is kept either way: the normal form comes back at the last measured size.
    m_state = state;
    if (changed)
        Q_EMIT stateChanged();
}

void WindowBloc::enterMiniWindow()
{
    WindowState next = m_state;
    next.isMini = true;
    emitState(next);
    if (m_window) {
        if (m_window->windowStates() & Qt::WindowFullScreen)
            m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
        setFlagsKeepingVisibility(*m_window, m_window->flags() | kMiniOnly);
        m_window->setMinimumSize(miniSize);
        m_window->resize(miniSize);
        m_window->setMaximumSize(miniSize); // not resizable
    }
    logInfo(kTag, QStringLiteral("切换到迷你窗口"));
}

void WindowBloc::applyNormalForm()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowFullScreen)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowFullScreen);
    setFlagsKeepingVisibility(*m_window, m_window->flags() & ~kMiniOnly);
    m_window->setMaximumSize(QSize(kNoMaximum, kNoMaximum));
    m_window->setMinimumSize(normalMinimumSize);
    const QSize size = QSizeF(m_state.width, m_state.height).toSize();
    m_window->resize(size);
    centreOnScreen(*m_window, size);
}

void WindowBloc::restoreWindow()
{
    applyNormalForm();
    if (m_window)
        m_window->requestActivate();
    WindowState next = m_state;
    next.isMini = false;
    emitState(next);
    logInfo(kTag, QStringLiteral("恢复窗口大小"));
}

void WindowBloc::closeWindow()
{
    if (closingQuits()) {
        logInfo(kTag, QStringLiteral("no status area: closing the window quits"));
        m_quit();
        return;
    }
    if (m_window)
        m_window->hide();
    applyNormalForm();
    WindowState next = m_state;
    next.isMini = false;
    emitState(next);
    Q_EMIT hidden();
    logInfo(kTag, QStringLiteral("关闭窗口"));
}

void WindowBloc::setQuitWithoutStatusArea(
    std::function<bool()> hasStatusArea, std::function<void()> quit)
{
    m_hasStatusArea = std::move(hasStatusArea);
    m_quit = std::move(quit);
}

bool WindowBloc::closingQuits() const
{
    return m_quit && m_hasStatusArea && !m_hasStatusArea();
}

void WindowBloc::showAndRaise()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowBloc::windowSizeChanged()
{
    m_sizeDebounce->startOnce(std::chrono::milliseconds(0), [this] { saveSize(); });
}

void WindowBloc::saveSize()
{
    if (m_state.isMini || !m_window)
        return;
    const QSize size = m_window->size();
    // A late notice of the mini form (the window system confirms sizes after the mode has
    // changed back) is no normal size: remembering it would bring the window back at 300 × 50.
    if (size.width() < normalMinimumSize.width() || size.height() < normalMinimumSize.height())
        return;
    WindowState next = m_state;
    next.width = size.width();
    next.height = size.height();
    emitState(next);
    if (m_env.frame) {
        m_env.frame->width = next.width;
        m_env.frame->height = next.height;
        if (m_env.saveFrame)
            m_env.saveFrame();
    }
    logDebug(kTag,
        QStringLiteral("保存窗口大小：Size(") + QString::number(next.width, 'f', 1)
            + QStringLiteral(", ") + QString::number(next.height, 'f', 1) + QLatin1Char(')'));
}
