#pragma once

#include "service/model/cover_art_ref.h"
#include "service/model/enums.h"
#include "service/model/list_filter.h"
#include "service/model/song_record.h"

#include <QCoroTask>
#include <QList>

// In-memory song filters, for lists that do not come from one store query (local music, the
// day's recommendations). `ratingScaleOf` is the server kind whose scale the ratings use.
// An absent or empty filter list keeps every song, in input order.
QList<SongRecord> applySongFilters(MusicServerType ratingScaleOf, const QList<ListFilter> &filters,
    const QList<SongRecord> &songs);
bool songPassesFilters(
    MusicServerType ratingScaleOf, const QList<ListFilter> &filters, const SongRecord &song);

// Songs whose titles agree once bracketed parts, white space and case are set aside.
struct SongNameGroup
{
    QString title; // the first song's title without its bracketed parts
    CoverArtRef cover; // the first song's cover
    QList<SongRecord> songs;
    bool operator==(const SongNameGroup &) const = default;
};
// The key a title is grouped by.
QString normalizedSongName(const QString &title);
// The groups of two or more songs, largest first (groups keep the order their key first
// appears in among equals; songs keep input order).
QCoro::Task<QList<SongNameGroup>> groupByNormalizedName(QList<SongRecord> songs);
