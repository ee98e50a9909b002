/*
 * Works out which song of a play queue is current, next or previous. The songs stay put in items;
 * order lists indexes into items in playing sequence, and currentIndex is a position in order. A
 * lookup therefore takes two steps, each with its own range check, so a bad index gives none.
 * nextIndex and previousIndex only compute positions and do not move the queue.
 */
#include "playback/play_queue.h"

#include "core/log/app_logger.h"
#include "service/settings/app_settings.h"
#include "service/settings/saved_play_queue.h"

QList<qsizetype> identityOrder(qsizetype count)
{
    QList<qsizetype> order;
    order.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        order << i;
    return order;
}

PlayQueue PlayQueue::create(QList<AudioInfo> items, std::optional<qsizetype> currentIndex,
    const QString &id, PlayMode playMode, QList<qsizetype> order, std::optional<PageInfo> pageInfo,
    qint64 position)
{
    PlayQueue q;
    q.id = id;
    // Done before items is moved from, because the default order needs its size. Three songs get
    // the order 0, 1, 2.
    q.order = order.isEmpty() ? identityOrder(items.size()) : std::move(order);
    q.items = std::move(items);
    q.currentIndex = currentIndex;
    q.playMode = playMode;
    q.pageInfo = std::move(pageInfo);
    q.position = position;
    return q;
}

std::optional<qsizetype> PlayQueue::currentItemIndex() const
{
    if (!currentIndex || *currentIndex < 0 || *currentIndex >= order.size())
        return std::nullopt;
    // With order {2, 0, 1} and currentIndex 0 the current song is items[2].
    const qsizetype k = order.at(*currentIndex);
    if (k < 0 || k >= items.size())
        return std::nullopt;
    return k;
}

std::optional<AudioInfo> PlayQueue::currentItem() const
{
    const auto k = currentItemIndex();
    if (!k)
        return std::nullopt;
    return items.at(*k);
}

void PlayQueue::replaceCurrentItem(const AudioInfo &item)
{
    if (const auto k = currentItemIndex())
        items[*k] = item;
}

QList<AudioInfo> PlayQueue::orderedItems() const
{
    QList<AudioInfo> result;
    result.reserve(order.size());
    for (const qsizetype k : order) {
        // A bad index is logged and left out, so the result can be shorter than order and its
        // positions may then differ.
        if (k < 0 || k >= items.size()) {
            logError(QStringLiteral("PlayingQueue"),
                QStringLiteral("索引 ") + QString::number(k) + QStringLiteral(" 超出范围 ")
                    + QString::number(items.size()));
            continue;
        }
        result << items.at(k);
    }
    return result;
}

// `forced` passes over single-song repeat and always wraps at the end. Unforced, position 2 of
// three songs gives 3, which becomes 0 with loop mode on and none with it off.
std::optional<qsizetype> PlayQueue::nextIndex(bool forced) const
{
    if (items.isEmpty())
        return std::nullopt;
    if (!currentIndex)
        return 0;
    if (playMode == PlayMode::one && !forced)
        return *currentIndex;
    const qsizetype next = *currentIndex + 1;
    if (next >= items.size()) {
        if (forced || AppSettings::instance().playMode.loopMode.value())
            return 0;
        return std::nullopt;
    }
    return next;
}

std::optional<AudioInfo> PlayQueue::nextItem() const
{
    // Unforced, so in PlayMode::one this is the current song again.
    const auto next = nextIndex();
    if (!next || *next >= order.size())
        return std::nullopt;
    const qsizetype k = order.at(*next);
    if (k < 0 || k >= items.size())
        return std::nullopt;
    return items.at(k);
}

std::optional<qsizetype> PlayQueue::previousIndex() const
{
    if (items.isEmpty())
        return std::nullopt;
    if (!currentIndex)
        return 0;
    // Wraps whatever the loop setting: from position 0 of three songs, -1 becomes 2.
    const qsizetype previous = *currentIndex - 1;
    return previous < 0 ? items.size() - 1 : previous;
}

// Returns a position in order, fit for currentIndex, not an index into items. With duplicates the
// first in playing sequence wins.
std::optional<qsizetype> PlayQueue::positionOf(const QString &itemId) const
{
    for (qsizetype p = 0; p < order.size(); ++p) {
        const qsizetype k = order.at(p);
        if (k >= 0 && k < items.size() && items.at(k).id == itemId)
            return p;
    }
    return std::nullopt;
}

SavedPlayQueue PlayQueue::toSaved() const
{
    std::vector<qint64> savedOrder(order.begin(), order.end());
    std::optional<Json> savedPage;
    if (pageInfo)
        savedPage = pageInfo->toJson();
    // Only the number of songs is passed on, not the songs themselves.
    return SavedPlayQueue::create(items.size(),
        currentIndex ? std::optional<qint64>(*currentIndex) : std::nullopt, id, playMode,
        std::move(savedOrder), std::move(savedPage), position);
}
