#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// The quote shown at the end of long lists, when the custom-content settings ask for one.
class ListEndTipsNotifier : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ListEndTips)
    QML_SINGLETON
    Q_PROPERTY(QString quote READ quoteText NOTIFY changed)
public:
    // Where the quote comes from (by default the sentence service at the endpoint of the
    // quote-service settings, read at each refresh).
    using QuoteSource = std::function<QCoro::Task<std::optional<QString>>(QStringList types)>;
    explicit ListEndTipsNotifier(QuoteSource source = {}, QObject *parent = nullptr);

    const std::optional<QString> &quote() const { return m_quote; }
    QString quoteText() const { return m_quote.value_or(QString()); }

    // A quote of the configured sentence types, or none when none are configured.
    QCoro::Task<void> refresh();

    // The endpoint the default source asks: the setting, else the public service.
    static QString endpoint();

    static ListEndTipsNotifier *create(QQmlEngine *engine, QJSEngine *);
    static ListEndTipsNotifier *&currentSlot();

Q_SIGNALS:
    void changed();

private:
    QuoteSource m_source;
    std::optional<QString> m_quote;
};
