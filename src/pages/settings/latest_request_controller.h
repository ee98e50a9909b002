#pragma once

#include "core/http/request_record_interceptor.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The latest request page: its own copy of the last request to the custom lyric API, taken
// when the page opens and on each refresh.
class LatestRequestController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasRecord READ hasRecord NOTIFY changed)
    Q_PROPERTY(QString url READ url NOTIFY changed)
    Q_PROPERTY(QString method READ method NOTIFY changed)
    // "" when there are none.
    Q_PROPERTY(QString requestHeaders READ requestHeaders NOTIFY changed)
    Q_PROPERTY(bool hasStatusCode READ hasStatusCode NOTIFY changed)
    Q_PROPERTY(int statusCode READ statusCode NOTIFY changed)
    Q_PROPERTY(QString responseHeaders READ responseHeaders NOTIFY changed)
    Q_PROPERTY(bool hasBody READ hasBody NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)

public:
    explicit LatestRequestController(QObject *parent = nullptr);

    // One line per header in map order: name, ": ", value.
    static QString headersText(const QMap<QString, QString> &headers);

    bool hasRecord() const { return m_record.has_value(); }
    QString url() const { return m_record ? m_record->url : QString(); }
    QString method() const { return m_record ? m_record->method : QString(); }
    QString requestHeaders() const;
    bool hasStatusCode() const { return m_record && m_record->statusCode; }
    int statusCode() const { return hasStatusCode() ? *m_record->statusCode : 0; }
    QString responseHeaders() const;
    bool hasBody() const { return m_record && m_record->body; }
    QString body() const { return hasBody() ? *m_record->body : QString(); }

    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void changed();

private:
    std::optional<RequestRecord> m_record;
};
