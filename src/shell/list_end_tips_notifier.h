#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// The quote shown at the end of long lists, when the custom-content settings ask for one.
class ListEndTipsNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString quote READ quoteText NOTIFY changed)
public:
    // Where the quote comes from (the sentence service by default).
    using QuoteSource = std::function<QCoro::Task<std::optional<QString>>(QStringList types)>;
    explicit ListEndTipsNotifier(QuoteSource source = {}, QObject *parent = nullptr);

    const std::optional<QString> &quote() const { return m_quote; }
    QString quoteText() const { return m_quote.value_or(QString()); }

    // A quote of the configured sentence types, or none when none are configured.
    QCoro::Task<void> refresh();

Q_SIGNALS:
    void changed();

private:
    QuoteSource m_source;
    std::optional<QString> m_quote;
};
