#pragma once

#include "playback/page_info.h"
#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "service/model/song_record.h"
#include "store/tables/folder_table.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class MusicService;

// Turns a list's page information into the store and server queries of its pages. The list
// model asks it for page after page; the songs page sets its keyword, its filter and, before it
// acts on the whole list, a page size of 0.
class SongPageSource
{
public:
    explicit SongPageSource(PageInfo pageInfo);

    // The page size a list kind starts with: 1000 for folders, 200 for genres, else 100.
    static qint64 defaultPageSize(const QString &type);

    PageInfo &pageInfo() { return m_pageInfo; }
    const PageInfo &pageInfo() const { return m_pageInfo; }
    qint64 pageSize = 100;
    QString keyword;
    std::optional<ListFilter> filter;
    // The next song query asks the server even outside direct mode; every query clears it.
    bool forceRemote = false;

    // The sub-folders of the folder the last page 1 of a folder list showed (they come before
    // its songs); empty for other kinds.
    const QList<Folder> &folders() const { return m_folders; }

    // One page of the list; none for a kind that has no query of its own (search, radio...).
    // Without a current music service it fails before anything is asked.
    static QCoro::Task<std::optional<PagedResult<SongRecord>>> query(
        std::shared_ptr<SongPageSource> self, qint64 page, qint64 size, bool random = false);

    // "Total space occupied: " and the songs' local sizes (the subtitle of the local list).
    static QString spaceText(const QList<SongRecord> &songs);

private:
    static QCoro::Task<PagedResult<SongRecord>> folderQuery(std::shared_ptr<SongPageSource> self,
        std::shared_ptr<MusicService> service, QList<ListFilter> filters, qint64 page, qint64 size);

    PageInfo m_pageInfo;
    QList<Folder> m_folders;
};
