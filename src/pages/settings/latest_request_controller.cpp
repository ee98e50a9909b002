/*
 * Shows a snapshot of the latest recorded request, which stays unchanged until refresh takes a new
 * one. Every part may be missing, and the getters turn that into empty text or 0.
 */
#include "pages/settings/latest_request_controller.h"

#include <QStringList>

LatestRequestController::LatestRequestController(QObject *parent)
    : QObject(parent)
    , m_record(latestRequestRecord())
{
}

QString LatestRequestController::headersText(const QMap<QString, QString> &headers)
{
    // QMap iterates by key, so B=2 and A=1 become "A: 1", then "B: 2", with no line break at the
    // end.
    QStringList lines;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        lines << it.key() + QStringLiteral(": ") + it.value();
    return lines.join(QLatin1Char('\n'));
}

QString LatestRequestController::requestHeaders() const
{
    return m_record ? headersText(m_record->requestHeaders) : QString();
}

QString LatestRequestController::responseHeaders() const
{
    return m_record && m_record->responseHeaders ? headersText(*m_record->responseHeaders)
                                                 : QString();
}

void LatestRequestController::refresh()
{
    m_record = latestRequestRecord();
    Q_EMIT changed();
}
