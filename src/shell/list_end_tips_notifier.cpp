/*
 * Fetches a sentence for the end of long lists and announces it to QML. refresh reads the settings
 * anew each time, so changed sentence types or a changed endpoint take effect at the next call
 * without rebuilding the notifier. The source can be replaced through the constructor; an empty
 * one selects the web service.
 */
#include "shell/list_end_tips_notifier.h"

#include "core/settings/settings_groups.h"
#include "service/custom/custom_music_service.h"
#include "service/settings/app_settings.h"

#include <QJSEngine>
#include <QQmlEngine>

ListEndTipsNotifier::ListEndTipsNotifier(QuoteSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    if (!m_source)
        m_source = [](QStringList types) {
            return OfficialWebsiteServiceImpl(endpoint()).fetchQuote(types);
        };
}

QString ListEndTipsNotifier::endpoint()
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const std::optional<QString> set = settings ? settings->quoteService.endpoint : std::nullopt;
    // A setting of nothing but spaces counts as unset.
    if (set && !set->trimmed().isEmpty())
        return set->trimmed();
    return OfficialWebsiteServiceImpl::defaultHitokotoEndpoint();
}

QCoro::Task<void> ListEndTipsNotifier::refresh()
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    // Only a missing list turns the quote off; an empty list is still passed to the source.
    const std::optional<QStringList> types
        = settings ? settings->customContent.hitokotoForList : std::nullopt;
    // Off unless sentence types are chosen: nothing is asked of the outside service then.
    if (types)
        m_quote = co_await m_source(*types);
    else
        m_quote.reset();
    // Sent even when the quote is the same. While the source is being awaited, readers still see
    // the previous quote.
    Q_EMIT changed();
}

ListEndTipsNotifier *ListEndTipsNotifier::create(QQmlEngine *engine, QJSEngine *)
{
    if (ListEndTipsNotifier *instance = currentSlot()) {
        // Keeps the QML engine from deleting an object that the app owns; the fallback below is
        // instead a child of the engine.
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }
    // Without the app's notifier (a test of a view): one without a quote, never asking.
    return new ListEndTipsNotifier(
        [](QStringList) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, engine);
}

ListEndTipsNotifier *&ListEndTipsNotifier::currentSlot()
{
    static ListEndTipsNotifier *slot = nullptr;
    return slot;
}
