#include "core/secrets/secret_store.h"

#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A keychain in memory that can be switched off, as a session without a Secret Service is.
class MemoryKeychain final : public Keychain
{
public:
    QCoro::Task<Answer> read(QString key) override
    {
        if (!available)
            co_return Answer{Status::unavailable, {}, QStringLiteral("no service")};
        if (!entries.contains(key))
            co_return Answer{Status::notFound, {}, {}};
        co_return Answer{Status::ok, entries.value(key), {}};
    }
    QCoro::Task<Answer> write(QString key, QString value) override
    {
        if (!available)
            co_return Answer{Status::unavailable, {}, QStringLiteral("no service")};
        entries.insert(key, value);
        co_return Answer{Status::ok, {}, {}};
    }
    QCoro::Task<Answer> remove(QString key) override
    {
        if (!available)
            co_return Answer{Status::unavailable, {}, QStringLiteral("no service")};
        co_return Answer{entries.remove(key) ? Status::ok : Status::notFound, {}, {}};
    }

    bool available = true;
    QHash<QString, QString> entries;
};

class SecretStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.write(QStringLiteral("secrets.json"),
            QJsonDocument(QJsonObject{{"srv/ann/password", "old"}, {"srv/ann/token", "tok"}})
                .toJson());
        SecretStore::instance().useKeychain(keychain, path);
    }

    static std::optional<QString> read(const QString &key)
    {
        return wait(SecretStore::instance().read(key));
    }

    Registered<SecretStore> store;
    TempDir dir;
    QString path;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
};

} // namespace

// The file a run without a keychain left moves into the keychain as soon as one answers.
TEST_F(SecretStoreTest, AFallbackFileMovesIntoTheKeychainThatAppears)
{
    EXPECT_EQ(read(QStringLiteral("srv/ann/token")), QStringLiteral("tok"));
    EXPECT_EQ(keychain->entries.value(QStringLiteral("srv/ann/password")), QStringLiteral("old"));
    EXPECT_EQ(keychain->entries.value(QStringLiteral("srv/ann/token")), QStringLiteral("tok"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(read(QStringLiteral("srv/ann/password")), QStringLiteral("old"));
}

TEST_F(SecretStoreTest, AWriteBeforeAnyReadKeepsTheNewValueAndMovesTheOthers)
{
    wait(SecretStore::instance().write(QStringLiteral("srv/ann/password"), "new"));
    EXPECT_EQ(keychain->entries.value(QStringLiteral("srv/ann/password")), QStringLiteral("new"));
    EXPECT_EQ(keychain->entries.value(QStringLiteral("srv/ann/token")), QStringLiteral("tok"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SecretStoreTest, WithoutAKeychainTheFileStaysTheStore)
{
    keychain->available = false;
    EXPECT_EQ(read(QStringLiteral("srv/ann/password")), QStringLiteral("old"));
    wait(SecretStore::instance().write(QStringLiteral("srv/ann/token"), "tok2"));
    EXPECT_TRUE(QFileInfo::exists(path));
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(keychain->entries.isEmpty());
}
