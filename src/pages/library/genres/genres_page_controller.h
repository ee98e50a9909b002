#pragma once

#include "service/model/entities.h"
#include "service/model/enums.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class MusicService;
class QRandomGenerator;

// The genres page: the current server's genres as coloured tiles, in the server's order, each
// with a gradient drawn anew at every load. A tile opens the albums of the genre on Jellyfin
// and Plex servers and the genre's own page on the others. A failed load ends the busy state
// and shows the footer's error.
class GenresPageController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY statusChanged)
    // A PagedListStatus value, for the footer.
    Q_PROPERTY(int status READ statusValue NOTIFY statusChanged)
    // The theme the next gradients are drawn for.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1, // "Unknown Genre" for an empty title
        ItemIdRole,
        FirstColorRole,
        SecondColorRole,
    };
    Q_ENUM(Role)
    using GenreLoader = std::function<QCoro::Task<QList<Genre>>(std::shared_ptr<MusicService>)>;

    struct Gradient
    {
        QColor first;
        QColor second;
    };

    explicit GenresPageController(QObject *parent = nullptr);
    ~GenresPageController() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_genres.size()); }
    const QList<Genre> &genres() const { return m_genres; }
    const QList<Gradient> &gradients() const { return m_gradients; }
    bool loading() const { return m_loading; }
    int statusValue() const { return m_status; }
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // Tests: another genre reader.
    void setGenreLoader(GenreLoader loader) { m_loader = std::move(loader); }

    // Tiles of 160 in a row of that width (none below 160).
    Q_INVOKABLE static int columnsFor(qreal width);
    // Three random channels 0-99 (raised by 120 for the light theme) and the same colour 0.2
    // lighter or darker in HSL lightness.
    static Gradient genreGradient(bool dark, QRandomGenerator &random);
    // The route a genre opens on a server kind: "albums" or "genresDetail".
    static QString routeNameFor(std::optional<MusicServerType> server);
    // The genre as a route's extra object ({itemId, title}).
    static QVariantMap genreExtra(const Genre &genre);

    // The page's start: the genre tip is asked for and the genres load.
    Q_INVOKABLE void open();
    Q_INVOKABLE void load();
    QCoro::Task<void> loadNow();
    Q_INVOKABLE void openGenre(int row) const;

Q_SIGNALS:
    void rowsChanged();
    void statusChanged();
    void darkChanged();

private:
    static QCoro::Task<void> loadGenres(QPointer<GenresPageController> self, int generation);
    void setStatus(int status);

    GenreLoader m_loader;
    QList<Genre> m_genres;
    QList<Gradient> m_gradients;
    bool m_loading = false;
    bool m_dark = true;
    int m_status = 0;
    int m_generation = 0;
};
