#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppSettings;

// The lyric style page: empty lines, colour, size and alignment of the lyric text, each stored
// at once; the preview shows sample lyrics in the chosen style.
class LyricStyleController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ignoreEmptyLine READ ignoreEmptyLine NOTIFY changed)
    // The stored colour when it is one of the menu's, else -1 ("Follow Theme").
    Q_PROPERTY(double lyricColor READ lyricColor NOTIFY changed)
    // The colour the preview draws: the stored one (any), else white.
    Q_PROPERTY(QColor previewColor READ previewColor NOTIFY changed)
    Q_PROPERTY(QVariantList lyricColors READ lyricColors CONSTANT)
    Q_PROPERTY(double textSize READ textSize NOTIFY changed)
    Q_PROPERTY(QVariantList textSizes READ textSizes CONSTANT)
    Q_PROPERTY(bool centered READ centered NOTIFY changed)
    Q_PROPERTY(QVariantList alignments READ alignments CONSTANT)
    // {mainText, extText, current}: the sample lines at 3 seconds.
    Q_PROPERTY(QVariantList sampleLines READ sampleLines CONSTANT)

public:
    static const QList<quint32> &colours();

    explicit LyricStyleController(QObject *parent = nullptr);

    bool ignoreEmptyLine() const;
    double lyricColor() const;
    QColor previewColor() const;
    static QVariantList lyricColors();
    double textSize() const;
    static QVariantList textSizes();
    bool centered() const;
    static QVariantList alignments();
    QVariantList sampleLines() const { return m_sample; }

    Q_INVOKABLE void setIgnoreEmptyLine(bool on);
    // Choices of the menus; an invalid value (the pop-up closed without a pick) changes nothing.
    Q_INVOKABLE void chooseColor(const QVariant &colour);
    Q_INVOKABLE void chooseTextSize(const QVariant &size);
    Q_INVOKABLE void chooseAlignment(const QVariant &centered);

Q_SIGNALS:
    void changed();

private:
    AppSettings &m_settings;
    QVariantList m_sample;
};
