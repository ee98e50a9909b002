/*
 * Presents the suggestion state as row lists for the view and turns a click on a row back into a
 * song to play or queue. Nothing is cached: each read goes to the current bloc state and play
 * queue, and a change in either one emits changed() so that the view reads again. The lists and
 * the click handlers share shown(), so an index means the same row in both. The bloc and the
 * player may be null, which gives empty lists and clicks without effect.
 */
#include "views/now_playing/suggestion_list.h"

#include "core/async/detached.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "playback/suggestion_bloc.h"
#include "service/server_capabilities.h"

#include <QVariantMap>

SuggestionListController::SuggestionListController(QObject *parent)
    : SuggestionListController(
        suggestionBloc(), playerManager(),
        [] { return currentServerType() == MusicServerType::audioStation; }, parent)
{
}

SuggestionListController::SuggestionListController(SuggestionBloc *bloc, PlayerManager *player,
    std::function<bool()> isAudioStation, QObject *parent)
    : QObject(parent)
    , m_bloc(bloc)
    , m_player(player)
    , m_isAudioStation(std::move(isAudioStation))
{
    if (bloc)
        connect(bloc, &BlocBase::stateChanged, this, &SuggestionListController::changed);
    // The rows carry a "queued" flag, so they go stale when the queue changes even if the
    // suggestions do not.
    if (player)
        connect(player->queueManager(), &AudioQueueManager::queueChanged, this,
            &SuggestionListController::changed);
}

SuggestionListController::~SuggestionListController() = default;

bool SuggestionListController::showSimilar() const
{
    // The server type is asked for on each call, so a switch of server counts at the next read; an
    // empty function counts as not being an Audio Station.
    return !(m_isAudioStation && m_isAudioStation());
}

bool SuggestionListController::loading() const
{
    return m_bloc && suggestionFields(m_bloc->state()).loading;
}

QList<SongRecord> SuggestionListController::shown(const QString &section) const
{
    // The QPointer turns null when the bloc is destroyed, so this also covers a bloc that died
    // before this controller.
    if (!m_bloc)
        return {};
    const SuggestionFields &fields = suggestionFields(m_bloc->state());
    // mid() accepts a list shorter than the limit: two similar songs give two rows.
    if (section == u"similar")
        return showSimilar() ? fields.similarSongs.mid(0, kSimilarShown) : QList<SongRecord>();
    if (section == u"similarAll")
        return showSimilar() ? fields.similarSongs : QList<SongRecord>();
    if (section == u"hot")
        return fields.hotSongs.mid(0, kHotShown);
    return {};
}

QVariantList SuggestionListController::similarSongs() const
{
    return rows(shown(QStringLiteral("similar")));
}

QVariantList SuggestionListController::allSimilarSongs() const
{
    return rows(shown(QStringLiteral("similarAll")));
}

QVariantList SuggestionListController::hotSongs() const
{
    return rows(shown(QStringLiteral("hot")));
}

bool SuggestionListController::isQueued(const QString &rowKey) const
{
    if (!m_player)
        return false;
    const std::optional<PlayQueue> &queue = m_player->queueManager()->queue();
    if (!queue)
        return false;
    // Row keys are compared, not server ids: rows() passes the song's _id, which is matched with
    // the id of the queue entry. The scan runs once for each row built.
    for (const AudioInfo &item : queue->items)
        if (item.id == rowKey)
            return true;
    return false;
}

QVariantList SuggestionListController::rows(const QList<SongRecord> &songs) const
{
    QVariantList list;
    for (const SongRecord &song : songs) {
        // Artists A and B with album C give "A/B - C"; without an album the text is "A/B".
        QString subtitle = song.artists.join(u'/');
        if (!song.album.isEmpty())
            subtitle += QStringLiteral(" - ") + song.album;
        // "key" and "storeId" both hold _id, while "itemId" and "id" both hold the server's id, so
        // the list rows and the song cards can each read their own names. A missing year becomes
        // 0, which SongCardActions::albumLocation words as "Unknown".
        list << QVariantMap{{QStringLiteral("key"), song._id}, {QStringLiteral("itemId"), song.id},
            {QStringLiteral("serverId"), song.serverId},
            {QStringLiteral("coverArtId"), song.coverArtId.value_or(QString())},
            {QStringLiteral("title"), song.title}, {QStringLiteral("subtitle"), subtitle},
            {QStringLiteral("queued"), isQueued(song._id)}, {QStringLiteral("storeId"), song._id},
            {QStringLiteral("id"), song.id}, {QStringLiteral("artists"), song.artists.join(u'/')},
            {QStringLiteral("album"), song.album}, {QStringLiteral("albumId"), song.albumId},
            {QStringLiteral("year"), song.year.value_or(0)}};
    }
    return list;
}

std::optional<SongRecord> SuggestionListController::songAt(const QString &section, int index) const
{
    const QList<SongRecord> songs = shown(section);
    // The state may have changed since the view drew the row, so the index is checked against the
    // list as it is now. An unknown section gives an empty list and ends here too.
    if (index < 0 || index >= songs.size())
        return std::nullopt;
    return songs.at(index);
}

void SuggestionListController::play(const QString &section, int index)
{
    if (const std::optional<SongRecord> song = songAt(section, index); song && m_player)
        runDetached(this, m_player->playInQueue(*song));
}

void SuggestionListController::add(const QString &section, int index)
{
    if (const std::optional<SongRecord> song = songAt(section, index); song && m_player)
        runDetached(this, m_player->queueManager()->addSongToQueue(*song));
}
