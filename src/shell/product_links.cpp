/*
 * Fills the addresses from build-time string macros and joins fixed paths to two of them.
 */
#include "shell/product_links.h"

namespace {

QString under(QString base, const char *path)
{
    if (base.isEmpty())
        return {};
    // A base with or without its final slash gives the same result.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + QLatin1String(path);
}

} // namespace

ProductLinks ProductLinks::fromBuild()
{
    // Aggregate initialisation: the values must keep the order of the struct's fields.
    return {QStringLiteral(TONVALE_WEBSITE_URL), QStringLiteral(TONVALE_FAQ_URL),
        QStringLiteral(TONVALE_GUIDE_URL), QStringLiteral(TONVALE_FEEDBACK_EMAIL),
        QStringLiteral(TONVALE_ISSUES_URL), QStringLiteral(TONVALE_FILE_HOST)};
}

QString ProductLinks::versionNotes() const
{
    return under(website, "docs/versions/latest");
}

QString ProductLinks::versionFile() const
{
    return under(fileHost, "tonvale/latest_version.json");
}
