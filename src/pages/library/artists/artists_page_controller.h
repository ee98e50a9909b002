#pragma once

#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "core/util/qt_timer.h"
#include "pages/library/artists/artists_page_rules.h"
#include "service/model/list_filter.h"
#include "store/tables/artist_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MusicService;

// The artists page (or the album-artists page): every artist of the current library in the
// order the artist query answers, with the search text and the one filter. Rows on screen get
// their song count and duplicate mark 500 ms after they were first shown: outside direct mode
// from the stored songs in one pass for all of them, kept for the page until songs are
// deleted; in direct mode the count alone, from the server. A newer load's answer replaces an
// older one; an older answer arriving late is dropped.
class ArtistsPageController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool albumArtist READ albumArtist WRITE setAlbumArtist NOTIFY pageChanged)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged)
    Q_PROPERTY(bool searchAvailable READ searchAvailable NOTIFY pageChanged)
    // An ArtistsPageRules::FilterControl value: 0 none, 1 the filter menu, 2 the favourite toggle.
    Q_PROPERTY(int filterControl READ filterControlValue NOTIFY pageChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY pageChanged)
    // What the filter icon shows: "" none, "favorite", "rated" (1 to 5 stars), "unrated".
    Q_PROPERTY(QString filterKind READ filterKind NOTIFY pageChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY pageChanged)
    Q_PROPERTY(bool grid READ grid NOTIFY layoutChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QStringList letters READ letters NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // A PagedListStatus value, for the footer.
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PlaceholderRole,
        SubtitleRole, // the song count phrase
        ItemIdRole,
        ServerIdRole,
        ImageUrlRole,
        SongCountRole,
        HasDuplicatesRole,
        IndexLetterRole,
    };
    Q_ENUM(Role)
    static constexpr int detailDelayMs = 500;

    explicit ArtistsPageController(QObject *parent = nullptr);
    ~ArtistsPageController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool albumArtist() const { return m_albumArtist; }
    void setAlbumArtist(bool on);
    QString title() const;
    SongPageServer server() const;
    bool searchAvailable() const;
    int filterControlValue() const;
    bool hasFilter() const { return m_filter.has_value(); }
    const std::optional<ListFilter> &filter() const { return m_filter; }
    QString filterKind() const;
    QString searchText() const { return m_searchText; }
    bool grid() const;
    int count() const { return int(m_rows.size()); }
    QList<ArtistRecord> artists() const;
    // The duplicate mark of a row: none until its details are in.
    std::optional<bool> hasDuplicates(int row) const;
    QStringList letters() const { return m_letters; }
    bool loading() const { return m_loading; }
    int statusValue() const { return m_status; }

    // Tests: the timer of the details' delay.
    void setDetailTimer(std::unique_ptr<Timer> timer) { m_detailTimer = std::move(timer); }

    // Loads the list again; `reset` empties it first (not after songs were deleted).
    Q_INVOKABLE void reload() { runDetached(this, reloadNow(true)); }
    QCoro::Task<void> reloadNow(bool reset = true);
    // The (already debounced) text of the search field.
    Q_INVOKABLE void search(const QString &text);
    // The filter menu: {index, label, enabled, title}; choosing an entry by its index.
    Q_INVOKABLE QVariantList filterMenuItems() const;
    Q_INVOKABLE void chooseFilterItem(int index);
    Q_INVOKABLE void toggleFavourite();
    void setFilter(std::optional<ListFilter> filter);
    // Grid or list, for both pages and later runs.
    Q_INVOKABLE void toggleLayout();

    // The first row of an index letter (0 when none has it).
    Q_INVOKABLE int rowOfLetter(const QString &letter) const;
    Q_INVOKABLE double jumpOffset(
        int row, double rowHeight, double headerHeight, int columns) const;

    // The rows on screen of the list (not of the grid, whose tiles load no details): those not
    // yet loaded get their details after the delay, when they are still on screen then.
    Q_INVOKABLE void setDisplayedRows(int first, int last);
    // The rows last reported on screen, in ascending order.
    QList<int> displayedRows() const;
    QCoro::Task<void> loadDetailsNow();

    // A row's tap: the artist's page; its long press: the name to the clipboard.
    Q_INVOKABLE void openArtist(int row) const;
    Q_INVOKABLE void copyName(int row) const;

Q_SIGNALS:
    void pageChanged();
    void rowsChanged();
    void statusChanged();
    void layoutChanged();
    // The list's rows on screen should be reported again (after a load or a layout switch).
    void displayedRowsWanted();

private:
    struct Row
    {
        ArtistRecord record;
        std::optional<bool> hasDuplicates;
        bool loaded = false;
        bool loading = false;
    };
    struct Details
    {
        std::optional<qint64> songCount;
        std::optional<bool> hasDuplicates;
    };
    void setRows(QList<ArtistRecord> artists);
    void setStatus(int status);
    void applyDetails(const QString &itemId, const Details &details);
    int rowOfItem(const QString &itemId) const;
    void scheduleDetails();

    QList<Row> m_rows;
    QStringList m_letters;
    bool m_albumArtist = false;
    std::optional<ListFilter> m_filter;
    QString m_searchText;
    bool m_loading = false;
    int m_status = 0;
    int m_generation = 0;
    QSet<int> m_displayed;
    // What was learnt about an artist (by item id) while the page is open.
    QHash<QString, Details> m_details;
    std::unique_ptr<Timer> m_detailTimer;
    EventSubscription m_changed;
    EventSubscription m_deleted;
};
