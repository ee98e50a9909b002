#include "core/redact.h"

#include <gtest/gtest.h>

TEST(Redact, UrlsLoseCredentialValuesAndUserInfo)
{
    struct Case
    {
        const char *url;
        const char *expected;
    };
    const Case cases[] = {
        {"https://music.example/rest/ping.view?u=alice&t=abc123&s=salt&v=1.15.0&c=Tonvale",
            "https://music.example/rest/ping.view?u=***&t=***&s=***&v=1.15.0&c=Tonvale"},
        {"http://bob:secret@host:4533/api/song?_sid=XYZ&id=1",
            "http://host:4533/api/song?_sid=***&id=1"},
        {"http://h/p?X-Plex-Token=tok&api_key=k&ApiKey=k2&Token=T&apiKey=k3",
            "http://h/p?X-Plex-Token=***&api_key=***&ApiKey=***&Token=***&apiKey=***"},
        {"http://h/p?passwd=pw&otp_code=123456&appid=a&sign=s&key=k&sid=1&p=enc:6869",
            "http://h/p?passwd=***&otp_code=***&appid=***&sign=***&key=***&sid=***&p=***"},
        {"http://h/p?title=a%20b&id=%E4%B8%AD&user=u",
            "http://h/p?title=a%20b&id=%E4%B8%AD&user=u"},
        {"http://h/p?t", "http://h/p?t=***"},
        {"http://h/plain", "http://h/plain"},
        {"/relative?token=x&q=1", "/relative?token=***&q=1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(redactUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.expected)) << c.url;
}

TEST(Redact, CredentialHeadersAreMasked)
{
    struct Case
    {
        const char *name;
        bool masked;
    };
    const Case cases[] = {
        {"Authorization", true},
        {"authorization", true},
        {"X-Emby-Authorization", true},
        {"X-Emby-Token", true},
        {"X-MediaBrowser-Token", true},
        {"x-nd-authorization", true},
        {"X-ND-Authorization", true},
        {"X-Plex-Token", true},
        {"Cookie", true},
        {"set-cookie", true},
        {"User-Agent", false},
        {"Accept", false},
        {"X-Plex-Client-Identifier", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isCredentialHeader(c.name), c.masked) << c.name;
        EXPECT_EQ(redactHeaderValue(c.name, "value"), c.masked ? "***" : "value") << c.name;
    }
    EXPECT_EQ(redactHeaders({{"Authorization", "Bearer x"}, {"Accept", "*/*"}}),
        QStringList({"Authorization: ***", "Accept: */*"}));
}

TEST(Redact, LoginBodiesAreNotLogged)
{
    EXPECT_EQ(redactBody(R"({"username":"a","password":"b"})", true), "***");
    EXPECT_EQ(redactBody("plain", false), "plain");
}
