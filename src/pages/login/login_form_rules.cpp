/*
 * Holds the form's rules as free functions without state: which address field a kind needs, and
 * which texts are refused. The check relies on the two field rules, so a hidden field cannot block
 * the login.
 */
#include "pages/login/login_form_rules.h"

#include <QCoreApplication>

namespace {

// Callers wrap their literal in QT_TRANSLATE_NOOP, because the extraction tool cannot see a text
// passed as a variable.
QString text(const char *source)
{
    return QCoreApplication::translate("LoginForm", source);
}

} // namespace

bool showsHostField(std::optional<MusicServerType> api)
{
    return api
        && (*api == MusicServerType::subsonic || *api == MusicServerType::navidrome
            || *api == MusicServerType::jellyfin || *api == MusicServerType::emby);
}

bool showsQcIdField(std::optional<MusicServerType> api)
{
    // An absent kind compares unequal, so it gives false.
    return api == MusicServerType::audioStation;
}

// Checks every field instead of stopping at the first, so several messages can appear at once.
LoginFormErrors validateLoginForm(std::optional<MusicServerType> api, const LoginFormTexts &texts)
{
    LoginFormErrors errors;
    if (showsHostField(api) && texts.host.isEmpty())
        errors.host = text(QT_TRANSLATE_NOOP("LoginForm", "Host address cannot be empty"));
    if (showsQcIdField(api) && texts.qcId.trimmed().isEmpty())
        errors.qcId
            = text(QT_TRANSLATE_NOOP("LoginForm", "Address or QuickConnect ID cannot be empty"));
    if (texts.username.isEmpty())
        errors.username = text(QT_TRANSLATE_NOOP("LoginForm", "Username cannot be empty"));
    // These two kinds accept an empty password; with no kind chosen one is required.
    const bool passwordOptional = api == MusicServerType::jellyfin || api == MusicServerType::emby;
    if (!passwordOptional && texts.password.isEmpty())
        errors.password = text(QT_TRANSLATE_NOOP("LoginForm", "Password cannot be empty"));
    return errors;
}
