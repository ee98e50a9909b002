#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// What the lyric text page shows of a song.
struct LyricTextChoices
{
    bool applyOffset = true;
    bool separateTranslation = false;
    bool showTranslation = false;
    QString translatedText;
};

// The song's lyric as the page shows and saves it: its saved lyric when its local row holds
// one (even the empty text), else its own lyric; the translation when it is shown and not
// empty; the offset baked into the time tags; the translation on lines of its own.
QString lyricTextForPage(const SongRecord &song, const LyricTextChoices &choices);

// The lyric text page of one song: the text with its choices, copying it and saving it as the
// song's lyric.
class LyricTextPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY songChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY songChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool applyOffset READ applyOffset NOTIFY textChanged)
    Q_PROPERTY(bool separateTranslation READ separateTranslation NOTIFY textChanged)
    Q_PROPERTY(bool showTranslation READ showTranslation NOTIFY textChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY songChanged)

public:
    explicit LyricTextPageController(QObject *parent = nullptr);
    ~LyricTextPageController() override;

    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);
    bool loaded() const { return m_song.has_value(); }
    QString text() const;
    bool applyOffset() const { return m_choices.applyOffset; }
    bool separateTranslation() const { return m_choices.separateTranslation; }
    bool showTranslation() const { return m_choices.showTranslation; }
    // The page's song is the playing one: the page shows it in sync.
    bool isPlaying() const;
    const std::optional<SongRecord> &song() const { return m_song; }
    // The song the page shows (what `load` finds).
    void setSong(std::optional<SongRecord> song);

    // Loads the song by its server id through the current service.
    Q_INVOKABLE void load();
    Q_INVOKABLE void toggleApplyOffset();
    Q_INVOKABLE void toggleSeparateTranslation();
    // "Translate Lyrics" (translates once per page) and "Cancel Translate Lyrics".
    Q_INVOKABLE void toggleTranslation();
    QCoro::Task<void> translateNow();
    Q_INVOKABLE void copy();
    // Stores the shown text as the song's lyric (and tells the custom lyric API).
    Q_INVOKABLE void save();

    QCoro::Task<void> loadNow();
    QCoro::Task<bool> saveNow();

Q_SIGNALS:
    void songChanged();
    void textChanged();

private:
    QString m_itemId;
    std::optional<SongRecord> m_song;
    LyricTextChoices m_choices;
    QHash<QString, QString> m_translationCache;
};
