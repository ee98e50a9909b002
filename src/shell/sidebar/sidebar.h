#pragma once

#include "core/event_bus/app_event_bus.h"
#include "shell/sidebar/sidebar_entries.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;
class Router;

// The rows of the sidebar as QML draws them: every entry, a parent of playlists as a header
// row without a position of its own.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sidebar")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        LabelRole,
        IconRole,
        PositionRole, // -1 for rows that cannot be chosen by position
        SectionHeaderRole, // grey label, no action
        PlaylistRole, // a playlist row: one line, 135 wide at most
        BadgeRole, // the download badge text, "" for none
        // A playlist row's cover: itemId, coverArtId, coverType, serverId; empty where the
        // kind gives playlists no cover (the row shows its placeholder)
        CoverRole,
    };
    using QAbstractListModel::QAbstractListModel;

    void reset(const QList<SidebarEntry> &entries, const QString &badge);
    void setBadge(const QString &badge);
    // The labels are read again (the language changed).
    void retranslate();
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Row
    {
        SidebarEntry entry;
        int position = -1;
    };
    QList<Row> m_rows;
    QString m_badge;
};

// The sidebar of the desktop shell: its entries for the current server kind, the highlight
// of the route on screen (its route tracker follows the route events of the router), and what
// a chosen row, the library "Settings" button, the playlists' add menu and the search bar do.
// Without a current music service those actions raise the connect page instead.
class Sidebar : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SidebarModel *model READ model CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool connectPageShown READ connectPageShown WRITE setConnectPageShown NOTIFY
            connectPageShownChanged)
    Q_PROPERTY(QStringList searchHistory READ searchHistory NOTIFY searchHistoryChanged)
    Q_PROPERTY(QVariantList addMenu READ addMenu NOTIFY inputsChanged)
    // The custom background behind the shell: only in the default theme type.
    Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY inputsChanged)

public:
    // How the sidebar reads the app; the app's defaults look up the hub, the settings and the
    // store.
    struct Environment
    {
        std::function<bool()> hasService;
        std::function<SidebarInputs()> readInputs;
        std::function<QCoro::Task<QList<Playlist>>()> loadPlaylists;
        std::function<QString()> currentServerId;
        std::function<QStringList()> searchHistory;
        std::function<void(const QString &)> addToSearchHistory;
        std::function<void(bool)> setShowAllSongList;
        std::function<void()> syncPlaylists;
        std::function<void()> importPlaylist;
        std::function<QString()> backgroundSource;
    };

    // No default constructor: Qt 6.4 would build its own singleton with it (see Theme).
    explicit Sidebar(QObject *parent);
    Sidebar(Environment env, QObject *parent = nullptr);
    ~Sidebar() override;

    // What the entry "Import Playlist" starts (the application installs it).
    void setImportPlaylist(std::function<void()> import)
    {
        m_env.importPlaylist = std::move(import);
    }

    SidebarModel *model() { return &m_model; }
    const QList<SidebarEntry> &entries() const { return m_entries; }
    const QList<SidebarEntry> &positions() const { return m_positions; }
    const SidebarInputs &inputs() const { return m_inputs; }
    int currentIndex() const { return m_currentIndex; }
    bool connectPageShown() const { return m_connectPageShown; }
    void setConnectPageShown(bool shown);
    QStringList searchHistory() const;
    QVariantList addMenu() const;
    QString backgroundSource() const;
    // True with a current music service; otherwise raises the connect page.
    Q_INVOKABLE bool requireService();

    // Reads the server and settings again; the playlists come from the store when asked or
    // when the server changed.
    Q_INVOKABLE void refresh(bool reloadPlaylists = false);
    void setDownloadCount(int count);
    // Tests: the playlists as the home data holds them.
    void setPlaylists(const QList<Playlist> &playlists);

    Q_INVOKABLE void select(int position);
    // The libraries tab of the TV layout: {kind, title} per entry, for the server in use.
    Q_INVOKABLE QVariantList tvLibraryEntries() const;
    void open(const SidebarEntry &entry);
    Q_INVOKABLE void openLibrarySettings();
    // Runs an entry of `addMenu` by its action name.
    Q_INVOKABLE void runAddMenu(const QString &action);
    // The search bar: a text ending with a line break searches for the rest (answered, so the
    // field can take it); a chosen suggestion searches at once.
    Q_INVOKABLE QString submitSearch(const QString &text);
    Q_INVOKABLE void chooseSuggestion(const QString &keyword);

    static Sidebar *create(QQmlEngine *engine, QJSEngine *);
    static Sidebar *&currentSlot();

Q_SIGNALS:
    void currentIndexChanged();
    void connectPageShownChanged();
    void searchHistoryChanged();
    void inputsChanged();

private:
    void rebuild();
    void updateIndex();
    QCoro::Task<void> loadPlaylists();
    void search(const QString &keyword);
    Router *router() const;

    Environment m_env;
    SidebarModel m_model;
    SidebarInputs m_inputs;
    QList<SidebarEntry> m_entries;
    QList<SidebarEntry> m_positions;
    int m_downloadCount = 0;
    int m_currentIndex = 0;
    bool m_connectPageShown = false;
    QString m_serverId;
    // The route tracker: the settings of the route on screen.
    std::optional<QString> m_routeName;
    QVariantMap m_routeArguments;
    EventSubscription m_routes;
};
