#include "shell/list_end_tips_notifier.h"

#include "core/settings/settings_groups.h"
#include "service/custom/custom_music_service.h"
#include "service/settings/app_settings.h"

ListEndTipsNotifier::ListEndTipsNotifier(QuoteSource source, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    if (!m_source)
        m_source = [](QStringList types) { return OfficialWebsiteServiceImpl().fetchQuote(types); };
}

QCoro::Task<void> ListEndTipsNotifier::refresh()
{
    const std::optional<QStringList> types = AppSettings::instance().customContent.hitokotoForList;
    if (types)
        m_quote = co_await m_source(*types);
    else
        m_quote.reset();
    Q_EMIT changed();
}
