#pragma once

#include "playback/audio_info.h"
#include "playback/page_info.h"
#include "service/model/enums.h"

#include <QList>
#include <QString>

#include <optional>

struct SavedPlayQueue;

// The songs playback walks through: the items in list order, the play order (item indices,
// a permutation of 0..n-1), the current position in that order, the position saved with the
// queue and the list it came from.
struct PlayQueue
{
    QString id;
    QList<AudioInfo> items;
    QList<qsizetype> order;
    std::optional<qsizetype> currentIndex; // position in `order`, not an item index
    qint64 position = 0; // milliseconds
    PlayMode playMode = PlayMode::all;
    std::optional<PageInfo> pageInfo;

    // An empty `order` gives the identity order.
    static PlayQueue create(QList<AudioInfo> items, std::optional<qsizetype> currentIndex,
        const QString &id, PlayMode playMode, QList<qsizetype> order = {},
        std::optional<PageInfo> pageInfo = std::nullopt, qint64 position = 0);

    // The item index at the current position; none without one, or when it is out of range.
    std::optional<qsizetype> currentItemIndex() const;
    std::optional<AudioInfo> currentItem() const;
    void replaceCurrentItem(const AudioInfo &item);
    // Entries outside the item list are skipped (and logged).
    QList<AudioInfo> orderedItems() const;

    // The position after the current one: the same one in mode one unless forced; at the end
    // 0 when the queue repeats or the call is forced, else none (the queue is finished).
    std::optional<qsizetype> nextIndex(bool forced = false) const;
    std::optional<AudioInfo> nextItem() const;
    // Ignores the mode and the repeat setting; wraps to the last position below 0.
    std::optional<qsizetype> previousIndex() const;

    // Position in play order of the item with store id `id`, none when it is not queued.
    std::optional<qsizetype> positionOf(const QString &id) const;

    SavedPlayQueue toSaved() const;

    bool operator==(const PlayQueue &) const = default;
};

QList<qsizetype> identityOrder(qsizetype count);
