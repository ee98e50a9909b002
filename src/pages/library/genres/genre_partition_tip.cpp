/*
 * Turns a state of the tips bloc into one dialog and remembers the answer. The constructor
 * subscribes onState(), which drops states until due() agrees and the dialog host is free, then
 * starts showTip() and keeps its task in m_shown. m_showing spans the wait for the answer and
 * blocks a second dialog. The stored flag is what makes due() false on later visits.
 */
#include "pages/library/genres/genre_partition_tip.h"

#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "views/dialog_host.h"

#include <QCoreApplication>

GenrePartitionTip::GenrePartitionTip(UserTipsBloc &tips, QObject *parent)
    : QObject(parent)
{
    tips.listen(this, [this](const UserTipsBlocState &state) { onState(state); });
}

GenrePartitionTip::~GenrePartitionTip() = default;

// A missing service or missing settings counts as not due, so the tip waits for a later state
// instead of failing.
bool GenrePartitionTip::due()
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (!service || !settings)
        return false;
    const MusicServerType kind = service->serverType();
    if (kind != MusicServerType::jellyfin && kind != MusicServerType::emby)
        return false;
    return !settings->player.userTipsFlags.contains(QLatin1String(flag));
}

void GenrePartitionTip::onState(const UserTipsBlocState &state)
{
    // Only the state a genres page brings; a tip on screen is not shown twice.
    if (!std::holds_alternative<EnterGenreTipsState>(state) || m_showing || !due())
        return;
    // A dialog already on the host wins: the tip is skipped without storing the flag, so a later
    // visit can bring it.
    if (DialogHost *host = DialogHost::currentSlot(); !host || host->hasContent())
        return;
    m_shown.emplace(showTip());
}

QCoro::Task<void> GenrePartitionTip::showTip()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<GenrePartitionTip> self(this);
    DialogHost *host = DialogHost::currentSlot();
    if (!host)
        co_return;
    ConfirmDialog dialog;
    dialog.type = DialogType::info;
    dialog.title = QCoreApplication::translate("GenresPage", "Tips");
    dialog.message = QCoreApplication::translate("GenresPage",
        "Due to server-side restrictions, you must first select a partition to display the genre "
        "list.");
    dialog.confirmText = QCoreApplication::translate("GenresPage", "Go to Settings");
    dialog.cancelText = QCoreApplication::translate("GenresPage", "Got it");
    const DialogContent content = dialog.content();
    DialogHost::Result result = host->show(content, true, true);
    m_showing = true;
    const QVariant answer = co_await wait(result);
    if (!self)
        co_return;
    // Cleared before the dismissal check below; otherwise a dismissed tip would block onState()
    // for good.
    self->m_showing = false;
    // A dismissal is no answer: the tip comes again at the next visit.
    if (answer.typeId() != QMetaType::Bool && !answer.toMap().contains(QStringLiteral("confirmed")))
        co_return;
    const bool toSettings = confirmOutcome(answer).confirmed;
    AppSettings *settings = CurrentInstance<AppSettings>::find();
    if (!settings)
        co_return;
    // Looked up again because the flags may have changed during the wait; the list must not gain a
    // duplicate.
    if (!settings->player.userTipsFlags.contains(QLatin1String(flag)))
        settings->player.userTipsFlags << QString::fromLatin1(flag);
    settings->savePlayerSettings();
    // The dialog's buttons closed it with their answer.
    if (!toSettings)
        co_return;
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    const QString id = hub ? hub->currentServerId().value_or(QString()) : QString();
    if (Router *router = Router::currentSlot())
        router->pushNamed(QStringLiteral("librarySettings"), {{QStringLiteral("id"), id}});
}
