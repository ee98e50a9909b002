#include "playback/mobile_data_prompt.h"

#include "core/net/network_type.h"
#include "service/settings/app_settings.h"

#include <QCoreApplication>

MobileDataPrompt::MobileDataPrompt(QObject *parent)
    : QObject(parent)
{
}

MobileDataPrompt::~MobileDataPrompt()
{
    // A request still waiting goes on as a refusal rather than waiting for ever.
    if (m_answer)
        m_answer->complete(false);
}

bool MobileDataPrompt::isNeeded()
{
    return !AppSettings::instance().transform.allowMobileStream
        && currentNetworkType() == NetworkType::mobile;
}

QCoro::Task<bool> MobileDataPrompt::ask()
{
    if (m_answer)
        finish(false);
    auto answer = AsyncCompletion<bool>::create();
    m_answer = answer;
    Q_EMIT openChanged();
    Q_EMIT requested();
    co_return co_await wait(answer);
}

void MobileDataPrompt::answer(MobileDataPrompt::Choice choice)
{
    if (!m_answer)
        return;
    switch (choice) {
    case Choice::lift: {
        AppSettings &settings = AppSettings::instance();
        settings.transform.allowMobileStream = true;
        settings.saveTransformSettings();
        finish(true);
        break;
    }
    case Choice::liftThisTimeOnly:
        finish(true);
        break;
    case Choice::cancel:
        finish(false);
        break;
    }
}

void MobileDataPrompt::close()
{
    if (m_answer)
        finish(false);
}

void MobileDataPrompt::finish(bool yes)
{
    const auto answer = std::exchange(m_answer, nullptr);
    answer->complete(yes);
    Q_EMIT openChanged();
}

QString MobileDataPrompt::title()
{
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
