#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <utility>

class AppSettings;

// The custom API settings: switches and choices are stored the moment they change, a text
// field when it is submitted or on "Save". The authentication text and the translation key go
// to the keychain, never into the preferences.
class CustomApiController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool preferServerApi READ preferServerApi WRITE setPreferServerApi NOTIFY changed)
    Q_PROPERTY(
        bool requestAlbumCover READ requestAlbumCover WRITE setRequestAlbumCover NOTIFY changed)
    Q_PROPERTY(
        bool requestArtistImage READ requestArtistImage WRITE setRequestArtistImage NOTIFY changed)
    Q_PROPERTY(int targetLanguage READ targetLanguage NOTIFY changed)
    Q_PROPERTY(QVariantList targetLanguages READ targetLanguages CONSTANT)
    Q_PROPERTY(int translationType READ translationType NOTIFY changed)
    Q_PROPERTY(QVariantList translationTypes READ translationTypes CONSTANT)
    Q_PROPERTY(bool hasLatestRequest READ hasLatestRequest NOTIFY changed)
    Q_PROPERTY(QString documentationLink READ documentationLink CONSTANT)
    Q_PROPERTY(QString baiduPlatformLink READ baiduPlatformLink CONSTANT)

public:
    // The text fields by their keys, in page order.
    static const QStringList &textKeys();

    explicit CustomApiController(QObject *parent = nullptr);

    bool preferServerApi() const;
    void setPreferServerApi(bool on);
    bool requestAlbumCover() const;
    void setRequestAlbumCover(bool on);
    bool requestArtistImage() const;
    void setRequestArtistImage(bool on);
    int targetLanguage() const;
    static QVariantList targetLanguages();
    int translationType() const;
    static QVariantList translationTypes();
    bool hasLatestRequest() const;
    static QString documentationLink();
    static QString baiduPlatformLink();

    // The stored text of one field ("" for none).
    Q_INVOKABLE QString text(const QString &key) const;
    // Enter in a field: the key takes the text and the group is saved.
    Q_INVOKABLE void submit(const QString &key, const QString &text);
    // "Save": every field's text (by key) into the group, saved, and a toast.
    Q_INVOKABLE void save(const QVariantMap &texts);
    // Choices; no choice (the pop-up closed) changes nothing.
    Q_INVOKABLE void chooseTargetLanguage(const QVariant &value);
    Q_INVOKABLE void chooseTranslationType(const QVariant &value);
    // The description of the path replacement row for this text.
    Q_INVOKABLE QString pathReplacementText(const QString &text) const;
    Q_INVOKABLE void openLink(const QString &link);

    // The pattern is the text before the first comma without a backslash before it, the
    // replacement all after it; "\," in either part becomes ",".
    static std::pair<QString, QString> splitPathReplacement(const QString &text);

Q_SIGNALS:
    void changed();

private:
    void setText(const QString &key, const QString &text);
    void store();

private:
    AppSettings &m_settings;
};
