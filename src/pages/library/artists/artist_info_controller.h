#pragma once

#include "store/tables/artist_table.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

// An artist's page: completes the artist from the store and the server when it opens (counts,
// biography, metadata agents, the unorganized-song flag) and carries out its rating, favourite
// and metadata-match requests. A refused request keeps the values the artist had before.
class ArtistInfoController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The artist's route object (item id, name, server...).
    Q_PROPERTY(QVariant artist READ artistValue WRITE setArtistValue NOTIFY artistChanged)
    Q_PROPERTY(QString name READ name NOTIFY artistChanged)
    Q_PROPERTY(QString itemId READ itemId NOTIFY artistChanged)
    // The biography as plain text, "" without one.
    Q_PROPERTY(QString biography READ biography NOTIFY artistChanged)
    Q_PROPERTY(int albumCount READ albumCount NOTIFY artistChanged)
    Q_PROPERTY(int songCount READ songCount NOTIFY artistChanged)
    Q_PROPERTY(double ratingStars READ ratingStars NOTIFY artistChanged)
    Q_PROPERTY(bool starred READ starred NOTIFY artistChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY artistChanged)
    Q_PROPERTY(bool hasUnorganized READ hasUnorganized NOTIFY artistChanged)
    Q_PROPERTY(bool hasDuplicates READ hasDuplicates NOTIFY artistChanged)
    // {identifier, name} per metadata agent of the server; empty until loaded.
    Q_PROPERTY(QVariantList metadataAgents READ metadataAgents NOTIFY artistChanged)
    Q_PROPERTY(bool showRating READ showRating NOTIFY artistChanged)
    Q_PROPERTY(bool halfStars READ halfStars NOTIFY artistChanged)
    Q_PROPERTY(bool showFavourite READ showFavourite NOTIFY artistChanged)
    Q_PROPERTY(bool showSimilar READ showSimilar NOTIFY artistChanged)
    Q_PROPERTY(bool showMatch READ showMatch NOTIFY artistChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY artistChanged)

public:
    explicit ArtistInfoController(QObject *parent = nullptr);
    ~ArtistInfoController() override;

    QVariant artistValue() const { return m_artistValue; }
    void setArtistValue(const QVariant &artist);
    // Takes the artist and, unless told not to, starts completing it.
    void setArtist(const ArtistRecord &artist, bool startLoading = true);
    const std::optional<ArtistRecord> &artist() const { return m_artist; }

    QString name() const { return m_artist ? m_artist->artist.name : QString(); }
    QString itemId() const { return m_artist ? m_artist->artist.itemId : QString(); }
    QString biography() const;
    int albumCount() const;
    int songCount() const;
    double ratingStars() const;
    bool starred() const { return m_artist && m_artist->artist.starred.has_value(); }
    bool busy() const { return m_busy; }
    bool hasUnorganized() const { return m_hasUnorganized; }
    bool hasDuplicates() const { return m_hasDuplicates; }
    QVariantList metadataAgents() const { return m_agents; }
    bool showRating() const;
    bool halfStars() const;
    bool showFavourite() const;
    bool showSimilar() const;
    bool showMatch() const;
    bool loaded() const { return m_loaded; }

    // A biography as plain text: the closing link element of a biography goes with its text,
    // every other tag goes and leaves its text.
    static QString plainBiography(const QString &biography);

    // Completes the counts, the biography, the agents and the unorganized-song flag.
    QCoro::Task<void> load();
    // Sets the rating in stars (the server's scale × its divisor).
    Q_INVOKABLE void rate(double stars);
    // Adds the artist to the favourites, or removes it when it is one.
    Q_INVOKABLE void toggleFavourite();
    QCoro::Task<void> rateOrStar(std::optional<double> stars, std::optional<bool> favourite,
        std::optional<QString> successText, std::optional<QString> failureText);
    // Matches the artist with the best candidate of the agent; answers whether the server took
    // it and produced a biography within three tries.
    QCoro::Task<bool> autoMatch(QString agent);
    // The same for the page: "Match Success" or "Match Failed", then `matchFinished`.
    Q_INVOKABLE void startAutoMatch(const QString &agent);
    // Opens the list of the artist's unorganized songs.
    Q_INVOKABLE void openUnorganized() const;
    // Opens the duplicate-song tool for the artist.
    Q_INVOKABLE void openDuplicates() const;

    // The pause between the tries that read the matched artist back.
    void setMatchRetryDelayMs(int ms) { m_matchRetryDelayMs = ms; }

Q_SIGNALS:
    void artistChanged();
    void matchFinished(bool matched);
    void loadFinished();

private:
    void openWithArtistQuery(const QString &path) const;
    void notifyArtist();

    QVariant m_artistValue;
    std::optional<ArtistRecord> m_artist;
    bool m_busy = false;
    bool m_hasUnorganized = false;
    bool m_hasDuplicates = false;
    bool m_loaded = false;
    QVariantList m_agents;
    int m_matchRetryDelayMs = 1000;
};
