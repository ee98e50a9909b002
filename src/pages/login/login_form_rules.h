#pragma once

#include "service/model/enums.h"

#include <QString>

#include <optional>

// The login form's four texts as typed.
struct LoginFormTexts
{
    QString host;
    QString qcId;
    QString username;
    QString password;
};

// The rule texts of the fields that refuse their text; none where a field passes or is not
// shown for the kind.
struct LoginFormErrors
{
    std::optional<QString> host;
    std::optional<QString> qcId;
    std::optional<QString> username;
    std::optional<QString> password;
    bool ok() const { return !host && !qcId && !username && !password; }
    bool operator==(const LoginFormErrors &) const = default;
};

// Which fields the form shows for a kind (none chosen: only the user name and the password).
bool showsHostField(std::optional<MusicServerType> api);
bool showsQcIdField(std::optional<MusicServerType> api);

LoginFormErrors validateLoginForm(std::optional<MusicServerType> api, const LoginFormTexts &texts);
