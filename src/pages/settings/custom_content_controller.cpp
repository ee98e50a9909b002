/*
 * Fills its working copies from the settings once, in the constructor; edits change the copies and
 * emit changed() so that the page reads them again. The quote types are an optional list with
 * three states: none means off, an empty list means on with nothing picked, and a filled one holds
 * the picked codes. save() turns blank values into none, saves the group and only then starts the
 * refresh of the list-end quote.
 */
#include "pages/settings/custom_content_controller.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/settings/app_settings.h"
#include "shell/list_end_tips_notifier.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <algorithm>

namespace {
// The code is what the settings store; the label is the untranslated source text, looked up when
// the rows are built.
struct QuoteType
{
    const char *code;
    const char *label;
};

// The array order is the order of the rows. Stored lists refer to these codes, so a changed code
// would no longer match an earlier pick.
const QuoteType kQuoteTypes[] = {
    {"a", QT_TRANSLATE_NOOP("CustomContentPage", "Animation")},
    {"b", QT_TRANSLATE_NOOP("CustomContentPage", "Comic")},
    {"c", QT_TRANSLATE_NOOP("CustomContentPage", "Game")},
    {"d", QT_TRANSLATE_NOOP("CustomContentPage", "Literature")},
    {"e", QT_TRANSLATE_NOOP("CustomContentPage", "Original")},
    {"f", QT_TRANSLATE_NOOP("CustomContentPage", "From Internet")},
    {"g", QT_TRANSLATE_NOOP("CustomContentPage", "Other")},
    {"h", QT_TRANSLATE_NOOP("CustomContentPage", "Film and Television")},
    {"i", QT_TRANSLATE_NOOP("CustomContentPage", "Poetry")},
    {"j", QT_TRANSLATE_NOOP("CustomContentPage", "Netease Cloud")},
    {"k", QT_TRANSLATE_NOOP("CustomContentPage", "Philosophy")},
    {"l", QT_TRANSLATE_NOOP("CustomContentPage", "Joke")},
};

// Text that is not blank is kept as typed, with its outer spaces.
std::optional<QString> unlessBlank(const QString &text)
{
    return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
}
} // namespace

CustomContentController::CustomContentController(QObject *parent)
    : QObject(parent)
    , m_settings(AppSettings::instance())
{
    const CustomContentSettings &stored = m_settings.customContent;
    m_lyricTip = stored.lyricEndingTips.value_or(QString());
    m_listTip = stored.listEndingTips.value_or(QString());
    m_types = stored.hitokotoForList;
}

void CustomContentController::setLyricTip(const QString &text)
{
    if (text == m_lyricTip)
        return;
    m_lyricTip = text;
    Q_EMIT changed();
}

void CustomContentController::setListTip(const QString &text)
{
    if (text == m_listTip)
        return;
    m_listTip = text;
    Q_EMIT changed();
}

void CustomContentController::setQuoteOn(bool on)
{
    // Without this check, turning on what is already on would replace the picked types with an
    // empty list.
    if (on == quoteOn())
        return;
    // Turning off drops the picks, so turning on again starts with none.
    if (on)
        m_types = QStringList();
    else
        m_types.reset();
    Q_EMIT changed();
}

QVariantList CustomContentController::quoteTypes() const
{
    QVariantList rows;
    for (const QuoteType &type : kQuoteTypes) {
        const QString code = QString::fromLatin1(type.code);
        // While quotes are off there is no list, and each row reports "on" as false.
        rows << QVariantMap{{QStringLiteral("code"), code},
            {QStringLiteral("label"), QCoreApplication::translate("CustomContentPage", type.label)},
            {QStringLiteral("on"), m_types && m_types->contains(code)}};
    }
    return rows;
}

QString CustomContentController::quoteWebsite()
{
    return QStringLiteral("https://hitokoto.cn/");
}

void CustomContentController::openQuoteWebsite()
{
    CommonUtil::openLink(quoteWebsite());
}

void CustomContentController::appendVariable(const QString &variable)
{
    // Any text other than the three placeholders is ignored. The placeholder goes to the very end
    // of the tip, with no space added.
    if (variable != u"{nTitle}" && variable != u"{nArtist}" && variable != u"{nAlbum}")
        return;
    m_lyricTip += variable;
    Q_EMIT changed();
}

void CustomContentController::setQuoteType(const QString &code, bool on)
{
    // Picking a type does not turn quotes on; setQuoteOn must have made the list first.
    if (!m_types)
        return;
    const bool known = std::any_of(std::begin(kQuoteTypes), std::end(kQuoteTypes),
        [&code](const QuoteType &type) { return code == QLatin1String(type.code); });
    if (!known)
        return;
    // The contains check keeps a code from being listed twice. New codes go to the end, so the
    // list is in picking order, not in the order of the rows.
    if (on && !m_types->contains(code))
        m_types->append(code);
    else if (!on)
        m_types->removeAll(code);
    Q_EMIT changed();
}

void CustomContentController::save()
{
    CustomContentSettings &stored = m_settings.customContent;
    stored.lyricEndingTips = unlessBlank(m_lyricTip);
    stored.listEndingTips = unlessBlank(m_listTip);
    // An empty list is stored as none, so quotes switched on without a type are off when the page
    // is next opened, though the working copy here stays on.
    stored.hitokotoForList
        = m_types && !m_types->isEmpty() ? m_types : std::optional<QStringList>();
    m_settings.saveCustomContentSettings();
    // The refresh runs after the new values are in the settings. It gets an empty owner instead of
    // this controller, and the error handler captures nothing, so neither refers to the page. A
    // failure is only logged, and the toast below does not wait for it.
    if (ListEndTipsNotifier *tips = ListEndTipsNotifier::currentSlot())
        runDetached(std::shared_ptr<void>(), tips->refresh(),
            [](const QString &error) { logWarning(QStringLiteral("CustomContentPage"), error); });
    showSuccessToast(QCoreApplication::translate("CustomContentPage", "Save Success"));
}
