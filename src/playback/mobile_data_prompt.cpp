/*
 * Asks whether a play request may stream over mobile data and turns the answer into yes or no.
 * ask() gets a pending result from the presenter, waits for it and passes it to apply(), which
 * compares it with the names from nameOf(); a dialog must therefore close with exactly those
 * names.
 */
#include "playback/mobile_data_prompt.h"

#include "core/log/app_logger.h"
#include "core/net/network_type.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>

MobileDataPrompt::MobileDataPrompt(Presenter presenter, QObject *parent)
    : QObject(parent)
    , m_presenter(std::move(presenter))
{
}

MobileDataPrompt::~MobileDataPrompt() = default;

bool MobileDataPrompt::isNeeded()
{
    return !AppSettings::instance().transform.allowMobileStream
        && currentNetworkType() == NetworkType::mobile;
}

QCoro::Task<bool> MobileDataPrompt::ask()
{
    // An unset presenter and one that returns null are treated alike: the request is refused
    // instead of waiting for ever.
    const std::shared_ptr<AsyncCompletion<QVariant>> shown = m_presenter ? m_presenter() : nullptr;
    if (!shown) {
        logWarning(QStringLiteral("MobileDataPrompt"), QStringLiteral("无法显示移动网络提示"));
        co_return false;
    }
    Q_EMIT requested();
    const QVariant result = co_await wait(shown);
    co_return apply(result);
}

QString MobileDataPrompt::nameOf(Choice choice)
{
    switch (choice) {
    case Choice::lift:
        return QStringLiteral("lift");
    case Choice::liftThisTimeOnly:
        return QStringLiteral("liftThisTimeOnly");
    case Choice::cancel:
        break;
    }
    return QStringLiteral("cancel");
}

bool MobileDataPrompt::apply(const QVariant &result)
{
    // Only a real string counts. A dismissed dialog's empty variant, or a number, becomes an empty
    // name that matches no choice and so means no.
    const QString name = result.typeId() == QMetaType::QString ? result.toString() : QString();
    if (name == nameOf(Choice::lift)) {
        AppSettings &settings = AppSettings::instance();
        // Set before saving, since the save takes no arguments and works from the settings object.
        settings.transform.allowMobileStream = true;
        settings.saveTransformSettings();
        return true;
    }
    // No setting changes here, so isNeeded() holds again for the next request on a mobile network.
    return name == nameOf(Choice::liftThisTimeOnly);
}

QString MobileDataPrompt::title()
{
    // The context and the English text together are the key for the translation; changing either
    // one loses it.
    return QCoreApplication::translate("MobileDataPromptDialog", "Tips");
}

QString MobileDataPrompt::message()
{
    return QCoreApplication::translate("MobileDataPromptDialog",
        "The current setting prohibits the transfer of songs under mobile networks. Do you want to "
        "lift the restriction and continue playing?");
}

QString MobileDataPrompt::liftText()
{
    return QCoreApplication::translate("MobileDataPromptDialog", "Lift");
}

QString MobileDataPrompt::liftThisTimeOnlyText()
{
    return QCoreApplication::translate("MobileDataPromptDialog", "Lift this time only");
}

QString MobileDataPrompt::cancelText()
{
    return QCoreApplication::translate("MobileDataPromptDialog", "Cancel");
}

MobileDataPrompt *&MobileDataPrompt::currentSlot()
{
    static MobileDataPrompt *slot = nullptr;
    return slot;
}
