#pragma once

#include "core/event_bus/app_event_bus.h"

#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The feedback page: the kind of feedback, the e-mail with a prepared subject, the issue
// tracker, and the way to the newest log after three sends without a kind.
class FeedbackPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {value, label, selected}, in the order problem, suggestion, other.
    Q_PROPERTY(QVariantList types READ types NOTIFY changed)
    Q_PROPERTY(bool showLatestLog READ showLatestLog NOTIFY changed)
    Q_PROPERTY(bool hasIssueTracker READ hasIssueTracker CONSTANT)

public:
    enum class FeedbackType { problem, suggestion, other };

    explicit FeedbackPageController(QObject *parent = nullptr);

    QVariantList types() const;
    bool showLatestLog() const { return m_sendsWithoutType >= 3; }
    bool hasIssueTracker() const;
    // Tests: another address than the build's.
    void setFeedbackEmail(const QString &address) { m_email = address; }

    static QString typeLabel(FeedbackType type);
    // mailto:<address>?subject=【Tonvalev<version>+<build>】【<type label>】&body=
    static QUrl mailUri(
        const QString &address, const QString &version, const QString &build, FeedbackType type);

    Q_INVOKABLE void selectType(int type);
    Q_INVOKABLE void sendByEmail();
    Q_INVOKABLE void openIssueTracker() const;

Q_SIGNALS:
    void changed();

private:
    std::optional<FeedbackType> m_type;
    int m_sendsWithoutType = 0;
    QString m_email;
    EventSubscription m_languageChanged;
};
