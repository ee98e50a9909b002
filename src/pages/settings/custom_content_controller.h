#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppSettings;

// The custom content page's working copies: the lyric and list ending tips and the quote
// types. Nothing is stored until `save`; leaving the page drops the copies.
class CustomContentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lyricTip READ lyricTip WRITE setLyricTip NOTIFY changed)
    Q_PROPERTY(QString listTip READ listTip WRITE setListTip NOTIFY changed)
    // On while a working list of quote types exists (it may be empty).
    Q_PROPERTY(bool quoteOn READ quoteOn WRITE setQuoteOn NOTIFY changed)
    // {code, label, on}: the twelve quote types in selector order.
    Q_PROPERTY(QVariantList quoteTypes READ quoteTypes NOTIFY changed)
    Q_PROPERTY(QString quoteWebsite READ quoteWebsite CONSTANT)

public:
    explicit CustomContentController(QObject *parent = nullptr);

    QString lyricTip() const { return m_lyricTip; }
    void setLyricTip(const QString &text);
    QString listTip() const { return m_listTip; }
    void setListTip(const QString &text);
    bool quoteOn() const { return m_types.has_value(); }
    void setQuoteOn(bool on);
    QVariantList quoteTypes() const;
    static QString quoteWebsite();
    std::optional<QStringList> workingTypes() const { return m_types; }

    Q_INVOKABLE void openQuoteWebsite();
    // Appends "{nTitle}", "{nArtist}" or "{nAlbum}" to the lyric tip.
    Q_INVOKABLE void appendVariable(const QString &variable);
    // Adds the type's code to the working list or takes it out.
    Q_INVOKABLE void setQuoteType(const QString &code, bool on);
    // Stores the copies (blank tips and an empty type list as none), refreshes the list-end
    // quote without waiting, and says so.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    QString m_lyricTip;
    QString m_listTip;
    std::optional<QStringList> m_types;
};
