/*
 * Turns calls arriving on the status-bar channel into changes of a control view and the strip
 * window that shows it. The view can exist without a strip: it holds the buttons and the lyric
 * line, and it stays when the strip is hidden. Changes are announced through itemChanged. In the
 * other direction, a click in the view goes through the callbacks set in makeView, either to the
 * app as a channel call or to the host's window toggle. setUpChannel must run before either
 * direction works over the channel.
 */
#include "status_bar_lyrics_controller.h"

#include "core/async/detached.h"
#include "lyric_strip_window.h"
#include "shell/mac_status_bar_channels.h"
#include "status_bar_control_view.h"

#include <QMetaType>

namespace {

MethodChannel &channel()
{
    return MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName));
}

// A list of texts only: a list holding anything else counts as absent.
std::optional<QStringList> textList(const QVariant &value)
{
    // A list may arrive as a ready string list or as a list of variants; both forms are accepted.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const QVariant &entry : value.toList()) {
        if (entry.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(entry.toString());
    }
    return list;
}

// A number only: a text that reads as one still counts as absent.
std::optional<double> number(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

} // namespace

StatusBarLyricsController::StatusBarLyricsController(QObject *parent)
    : QObject(parent)
{
}

StatusBarLyricsController::~StatusBarLyricsController()
{
    // The handler captures this object, so it is taken off the channel before the object goes. The
    // registry is looked up first because it may already be gone at shutdown.
    if (m_channelOpen && CurrentInstance<MethodChannelRegistry>::find())
        channel().setHandler(MethodChannel::Side::host, {});
}

void StatusBarLyricsController::setUpChannel()
{
    channel().setHandler(MethodChannel::Side::host, [this](QString method, QVariantMap arguments) {
        return handleMethodCall(std::move(method), std::move(arguments));
    });
    m_channelOpen = true;
}

QCoro::Task<QVariant> StatusBarLyricsController::handleMethodCall(
    QString method, QVariantMap arguments)
{
    if (method == QLatin1String("showStatusItems")) {
        showStatusItems(textList(arguments.value(QStringLiteral("buttons"))),
            number(arguments.value(QStringLiteral("width"))));
    } else if (method == QLatin1String("hideStatusItems")) {
        hideStatusItems();
    } else if (method == QLatin1String("updateLyrics")) {
        updateLyrics(arguments);
    } else if (method == QLatin1String("updateStatusButtons")) {
        // Without a usable list the current buttons stay, and the call still succeeds.
        if (const std::optional<QStringList> buttons
            = textList(arguments.value(QStringLiteral("buttons"))))
            updateStatusButtons(*buttons);
    } else {
        // Thrown inside a coroutine, this is kept in the task and reaches whoever awaits it.
        throw MethodChannelError(
            QStringLiteral("notImplemented"), QStringLiteral("Not implemented: ") + method);
    }
    co_return QVariant();
}

void StatusBarLyricsController::sendPlayControl(const QString &type)
{
    if (!m_channelOpen)
        return;
    // Nobody waits for the answer; a failure to deliver is not observed.
    runDetached(nullptr, [](QString type) -> QCoro::Task<void> {
        // The type comes in as a parameter, not a capture: the lambda is a temporary that can be
        // gone while the coroutine is suspended, whereas parameters live in the coroutine's own
        // frame.
        QVariantMap arguments;
        arguments.insert(QStringLiteral("type"), type);
        try {
            co_await channel().invoke(
                MethodChannel::Side::host, QStringLiteral("playControl"), arguments);
        } catch (...) {
        }
    }(type));
}

void StatusBarLyricsController::showStatusItems(
    std::optional<QStringList> buttons, std::optional<double> width)
{
    // A new width resizes the strip in place: a slider drag sends one per step.
    if (width)
        m_statusItemWidth = *width;
    // Both branches read m_statusItemWidth, so the new width has to be stored before this point.
    if (!m_statusBarView)
        makeView();
    else
        m_statusBarView->setFrameWidth(m_statusItemWidth);
    // A call without buttons keeps the earlier list.
    if (buttons)
        m_statusBarView->setDisplayedButtons(*buttons);
    // Resizes a strip that already exists; a new one gets the stored width when it is made below.
    if (m_statusItem && width)
        m_statusItem->setStripWidth(m_statusItemWidth);
    if (!m_statusItem) {
        m_statusItem = std::make_unique<LyricStripWindow>(*m_statusBarView, m_statusItemWidth);
        m_statusItem->show();
    }
    Q_EMIT itemChanged();
}

void StatusBarLyricsController::makeView()
{
    m_statusBarView = std::make_unique<StatusBarControlView>(m_statusItemWidth);
    m_statusBarView->onControled = [this](const QString &type) { sendPlayControl(type); };
    // The host's callback is looked up at each click, so it may be set or replaced after the view
    // is made.
    m_statusBarView->toggleAppWindow = [this] {
        if (toggleAppWindow)
            toggleAppWindow();
    };
}

void StatusBarLyricsController::updateStatusButtons(const QStringList &buttons)
{
    // Buttons may arrive before any strip; the view made here is the one a later showStatusItems
    // uses.
    if (!m_statusBarView)
        makeView();
    m_statusBarView->setDisplayedButtons(buttons);
    Q_EMIT itemChanged();
}

void StatusBarLyricsController::hideStatusItems()
{
    if (!m_statusItem)
        return;
    // Drops just the window. The view keeps its buttons and line, so the next showStatusItems
    // brings them back.
    m_statusItem.reset();
    Q_EMIT itemChanged();
}

void StatusBarLyricsController::updateLyrics(const QVariantMap &arguments)
{
    // With no view yet there is nowhere to keep the line, so it is dropped.
    if (!m_statusBarView)
        return;
    const auto lyric = arguments.constFind(QStringLiteral("lyric"));
    if (lyric == arguments.constEnd())
        m_statusBarView->lyricView()->setText(QStringLiteral("Tonvale"));
    else if (lyric->typeId() == QMetaType::QString)
        m_statusBarView->lyricView()->setText(lyric->toString());
    else
        return;
    // Sent even when the text is the same as before, so listeners must cope with repeats.
    Q_EMIT itemChanged();
}
