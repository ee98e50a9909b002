/*
 * Carries status bar traffic both ways over one named method channel. Outgoing calls pack their
 * arguments in a map and pass through send, which settles how failures are treated. Incoming calls
 * arrive once registerStatusBarHandler has been called, and are turned into calls on the
 * StatusBarControls given to the constructor; without controls, known buttons are accepted and
 * ignored.
 */
#include "shell/mac_status_bar_channels.h"

#include "core/log/app_logger.h"
#include "core/util/current_instance.h"

namespace {
const QString tag = QStringLiteral("MacStatusBarChannels");

MethodChannel &channel()
{
    return MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName));
}
} // namespace

MacStatusBarChannels *&MacStatusBarChannels::currentSlot()
{
    static MacStatusBarChannels *current = nullptr;
    return current;
}

MacStatusBarChannels *macStatusBarChannels()
{
    return CurrentInstance<MacStatusBarChannels>::find();
}

MacStatusBarChannels::MacStatusBarChannels(StatusBarControls *controls)
    : m_controls(controls)
{
}

MacStatusBarChannels::~MacStatusBarChannels()
{
    // Clears the slot only if it still points here, so destroying an older instance does not
    // unregister a newer one.
    if (currentSlot() == this)
        currentSlot() = nullptr;
}

// The parameters are taken by value because the coroutine may be suspended at the call while the
// caller's own strings and map go away.
QCoro::Task<void> MacStatusBarChannels::send(
    QString method, QVariantMap arguments, QString failureText)
{
    try {
        co_await channel().invoke(MethodChannel::Side::app, method, arguments);
    } catch (const MethodChannelError &e) {
        // A missing host side is passed on to the caller; other channel errors are logged and end
        // here, so the caller sees a normal finish.
        if (e.code() == QLatin1String("missingPlugin"))
            throw;
        logError(tag, failureText + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> MacStatusBarChannels::showStatusItems(
    std::optional<QStringList> buttons, std::optional<double> width)
{
    QVariantMap args;
    // An absent value is still sent, as a key with a null value: no buttons and a width of 20 give
    // buttons = null and width = 20.
    args.insert(QStringLiteral("buttons"), buttons ? QVariant(*buttons) : QVariant());
    args.insert(QStringLiteral("width"), width ? QVariant(*width) : QVariant());
    co_await send(
        QStringLiteral("showStatusItems"), args, QStringLiteral("Failed to show status items: "));
}

QCoro::Task<void> MacStatusBarChannels::hideStatusItems()
{
    co_await send(
        QStringLiteral("hideStatusItems"), {}, QStringLiteral("Failed to hide status items: "));
}

QCoro::Task<void> MacStatusBarChannels::updateStatusButtons(QStringList buttons)
{
    QVariantMap args;
    args.insert(QStringLiteral("buttons"), buttons);
    co_await send(QStringLiteral("updateStatusButtons"), args,
        QStringLiteral("Failed to update status buttons: "));
}

QCoro::Task<void> MacStatusBarChannels::updateLyrics(std::optional<QString> lyric)
{
    QVariantMap args;
    // A missing lyric goes out as null, which stays distinct from an empty text.
    args.insert(QStringLiteral("lyric"), lyric ? QVariant(*lyric) : QVariant());
    co_await send(
        QStringLiteral("updateLyrics"), args, QStringLiteral("Failed to update lyrics: "));
}

void MacStatusBarChannels::registerStatusBarHandler()
{
    channel().setHandler(MethodChannel::Side::app, [this](QString method, QVariantMap arguments) {
        return onStatusBarPlayControl(method, arguments);
    });
}

QCoro::Task<QVariant> MacStatusBarChannels::onStatusBarPlayControl(
    QString method, QVariantMap arguments)
{
    // Other methods get a null answer without an error or a log entry.
    if (method != QLatin1String("playControl"))
        co_return QVariant();
    try {
        const QString type = arguments.value(QStringLiteral("type")).toString();
        // Both names lead to the same toggle, so the present playback state decides what happens:
        // "pause" sent while paused is handled just like "play".
        if (type == QLatin1String("play") || type == QLatin1String("pause")) {
            if (m_controls)
                m_controls->playOrPause();
        } else if (type == QLatin1String("next")) {
            if (m_controls)
                m_controls->next();
        } else if (type == QLatin1String("previous")) {
            if (m_controls)
                m_controls->previous();
        } else if (type == QLatin1String("love") || type == QLatin1String("unlove")) {
            // The stored flag decides the direction, not the name the host sent.
            if (m_controls)
                m_controls->toggleFavourite();
        } else {
            logWarning(tag, QStringLiteral("Unknown status bar button type: ") + type);
        }
    } catch (const std::exception &e) {
        // An exception from the controls is logged and goes no further, so the host still gets its
        // null answer.
        logError(tag,
            QStringLiteral("Error Occurred: ") + QString::fromUtf8(e.what())
                + QStringLiteral("\nStackTrace: "));
    }
    co_return QVariant();
}
