#include "shell/list_end_tips_notifier.h"

#include "core/settings/settings_groups.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ListEndTipsNotifier, QuoteOnlyWhenSentenceTypesAreChosen)
{
    SettingsParts parts;
    QStringList asked;
    ListEndTipsNotifier notifier([&](QStringList types) -> QCoro::Task<std::optional<QString>> {
        asked = types;
        co_return QStringLiteral("一言");
    });
    QSignalSpy changed(&notifier, &ListEndTipsNotifier::changed);
    AppSettings::instance().customContent.hitokotoForList = QStringList{"a", "k"};
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), "一言");
    EXPECT_EQ(asked, QStringList({"a", "k"}));

    AppSettings::instance().customContent.hitokotoForList.reset();
    wait(notifier.refresh());
    EXPECT_EQ(notifier.quote(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}
