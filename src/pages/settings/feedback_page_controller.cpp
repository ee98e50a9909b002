/*
 * Keeps the chosen kind of feedback, turns it into a mailto link and hands that link to the
 * desktop. selectType stores the kind that sendByEmail needs; a send without one shows a notice
 * and raises the counter behind showLatestLog. The address is copied from the build's links at
 * construction, while the issue tracker is looked up on each call. Labels are translated on every
 * read, so the changed signal is enough to renew them after a language switch.
 */
#include "pages/settings/feedback_page_controller.h"

#include "core/event_bus/app_event_bus.h"
#include "core/i18n/app_locale.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "shell/product_links.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QVariantMap>

FeedbackPageController::FeedbackPageController(QObject *parent)
    : QObject(parent)
    , m_email(ProductLinks::fromBuild().feedbackEmail)
{
    // The type labels are read again in the new language.
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_languageChanged = bus->on<LanguageChangedEvent>(
            this, [this](const LanguageChangedEvent &) { Q_EMIT changed(); });
}

QString FeedbackPageController::typeLabel(FeedbackType type)
{
    // There is no default branch: "other", and a number cast from outside the enum, end at the
    // last return.
    switch (type) {
    case FeedbackType::problem:
        return QCoreApplication::translate("FeedbackPage", "Problem Feedback");
    case FeedbackType::suggestion:
        return QCoreApplication::translate("FeedbackPage", "Feature Request");
    case FeedbackType::other:
        break;
    }
    return QCoreApplication::translate("FeedbackPage", "Other");
}

QVariantList FeedbackPageController::types() const
{
    QVariantList rows;
    // m_type is empty until a choice is made, and an empty optional equals no kind, so at first no
    // row is selected.
    for (FeedbackType type : {FeedbackType::problem, FeedbackType::suggestion, FeedbackType::other})
        rows << QVariantMap{{QStringLiteral("value"), int(type)},
            {QStringLiteral("label"), typeLabel(type)},
            {QStringLiteral("selected"), m_type == type}};
    return rows;
}

bool FeedbackPageController::hasIssueTracker() const
{
    return !ProductLinks::fromBuild().issueTracker.isEmpty();
}

QUrl FeedbackPageController::mailUri(
    const QString &address, const QString &version, const QString &build, FeedbackType type)
{
    QUrl uri;
    uri.setScheme(QStringLiteral("mailto"));
    uri.setPath(address);
    // Version 1.2.0, build 34 and the kind "other" give 【Tonvalev1.2.0+34】【Other】 in English; the
    // label follows the current language.
    const QString subject = QStringLiteral("【Tonvalev") + version + QLatin1Char('+') + build
        + QStringLiteral("】【") + typeLabel(type) + QStringLiteral("】");
    // Encoded whole: the "+" must not read as a blank, nor a label's "&" as a separator.
    uri.setQuery(QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject))
            + QStringLiteral("&body="),
        QUrl::StrictMode);
    return uri;
}

void FeedbackPageController::selectType(int type)
{
    // Relies on problem being the first enumerator and other the last, so 0 to 2 pass; a kind
    // added after other would be refused here.
    if (type < int(FeedbackType::problem) || type > int(FeedbackType::other))
        return;
    m_type = FeedbackType(type);
    Q_EMIT changed();
}

void FeedbackPageController::sendByEmail()
{
    if (!m_type) {
        showNotice(QCoreApplication::translate("FeedbackPage", "Please select feedback type"));
        // Nothing sets the count back, so from the third such send on showLatestLog stays true,
        // even once a kind is chosen.
        ++m_sendsWithoutType;
        Q_EMIT changed();
        return;
    }
    const QUrl uri = mailUri(
        m_email, QStringLiteral(TONVALE_VERSION), QStringLiteral(TONVALE_BUILD_NUMBER), *m_type);
    // The empty address is tested first, so no mail window without a recipient is asked for.
    if (m_email.isEmpty() || !QDesktopServices::openUrl(uri)) {
        logError(QStringLiteral("FeedbackPage"), QStringLiteral("cannot open ") + uri.scheme());
        showErrorToast(QCoreApplication::translate("FeedbackPage", "Cannot open email app"));
    }
}

void FeedbackPageController::openIssueTracker() const
{
    const QString issues = ProductLinks::fromBuild().issueTracker;
    if (!issues.isEmpty())
        CommonUtil::openLink(issues);
}
