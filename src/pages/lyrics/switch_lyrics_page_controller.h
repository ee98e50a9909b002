#pragma once

#include "lyrics/lyric_sources.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The lyric search page of a song: searches the server or the custom lyric API, previews each
// candidate in sync with the playback (fixed at 3 s when another song plays) and stores the
// chosen one as the song's lyric.
class SwitchLyricsPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap query READ queryMap WRITE setQueryMap NOTIFY queryChanged)
    Q_PROPERTY(QString queryTitle READ queryTitle NOTIFY queryChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY fieldsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY resultsChanged)
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedChanged)
    Q_PROPERTY(bool customSource READ customSource NOTIFY resultsChanged)
    Q_PROPERTY(bool canSwitchSource READ canSwitchSource NOTIFY resultsChanged)
    Q_PROPERTY(qint64 previewPosition READ previewPosition NOTIFY previewPositionChanged)

public:
    static constexpr qint64 kFixedPreviewMs = 3000;
    static constexpr int kResultCount = 10;

    explicit SwitchLyricsPageController(QObject *parent = nullptr);
    ~SwitchLyricsPageController() override;

    QVariantMap queryMap() const { return m_query.toMap(); }
    void setQueryMap(const QVariantMap &map);
    QString queryTitle() const { return m_query.title; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString artist() const { return m_artist; }
    void setArtist(const QString &artist);
    bool loading() const { return m_loading; }
    QVariantList results() const;
    const QList<LyricsInfo> &resultList() const { return m_results; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    bool customSource() const { return m_source == LyricSource::custom; }
    bool canSwitchSource() const;
    qint64 previewPosition() const { return m_previewPosition; }
    // The line of a candidate at the preview position (-1 without timed lines).
    Q_INVOKABLE int previewLine(int resultIndex) const;

    Q_INVOKABLE void search();
    Q_INVOKABLE void switchSource();
    // Stores the selected candidate; "No lyrics found" when there is none.
    Q_INVOKABLE void save();
    // Turns the song's lyrics off (stored as a flag) and closes the page.
    Q_INVOKABLE void disableLyrics();

    QCoro::Task<void> searchNow();
    // Stores `lyric` as the song's lyric and tells the confirm address; closes the page.
    QCoro::Task<void> storeNow(QString lyric, std::optional<QString> lyricId);
    QCoro::Task<void> disableNow();

Q_SIGNALS:
    void queryChanged();
    void fieldsChanged();
    void resultsChanged();
    void selectedChanged();
    void previewPositionChanged();

private:
    void updatePreviewPosition(std::optional<qint64> playbackMs = std::nullopt);

    LyricsSearchQuery m_query;
    QString m_title;
    QString m_artist;
    bool m_loading = false;
    std::optional<LyricSource> m_source;
    QList<LyricsInfo> m_results;
    QList<LyricReaderModel> m_models;
    int m_selected = 0;
    qint64 m_previewPosition = kFixedPreviewMs;
};
