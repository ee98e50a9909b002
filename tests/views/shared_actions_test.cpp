/*
 * Checks which addresses may leave the app, first through the bare test of the scheme and then
 * through the call that opens them.
 */
#include "views/actions/shared_actions.h"

#include <QUrl>

#include <gtest/gtest.h>

// Addresses from servers and song data open only as web or mail links.
TEST(SharedActions, OnlyWebAndMailAddressesOpenOutside)
{
    const std::pair<const char *, bool> cases[] = {
        {"https://navidrome.example.org/app", true},
        {"http://127.0.0.1:4533", true},
        {"mailto:someone@example.org", true},
        {"HTTPS://EXAMPLE.ORG", true},
        {"file:///etc/passwd", false},
        {"/home/user/Music", false},
        {"smb://nas/share", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    // The upper-case row passes because QUrl lower-cases the scheme; the bare path and the empty
    // text have no scheme.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SharedActions::isExternalUrl(QUrl(QString::fromUtf8(text))), expected) << text;
    EXPECT_FALSE(SharedActions::openExternalUrl(QStringLiteral("file:///etc/passwd")));
}
