/*
 * Exercises a Database whose calls return tasks awaited through the event loop, and the
 * DatabaseConnection beneath it, whose calls finish at once. The fixture opens a new file with one
 * empty table t for each test, so counts start at zero. Its tests cover value types, the order of
 * statements, closing and destroying, rollback, and an event loop that keeps turning. The last
 * test drives connections directly and follows which kept counts survive a write.
 */
#include "store/database.h"

#include "support/coro.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Database::OpenOptions options;
        options.version = 1;
        options.onCreate = [](Batch &batch, int, int) {
            batch.execute(
                QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v INTEGER NOT NULL)"));
        };
        db = wait(Database::open(dir.filePath(QStringLiteral("t.db")), options));
    }

    int count()
    {
        return wait(db->query(QStringLiteral("SELECT count(*) FROM t"))).first().value(0).toInt();
    }

    // Declared before db so that the folder outlives the open database file.
    TempDir dir;
    std::shared_ptr<Database> db;
};

TEST_F(DatabaseTest, ValuesRoundTripWithTheirTypes)
{
    // Columns without a declared type do not convert text or numbers in SQLite, so each value is
    // stored with the type it was bound with.
    wait(db->execute(QStringLiteral("CREATE TABLE v (a, b, c, d, e, f, g)")));
    // An empty text stays a text; a long one (past the reused encoding buffer) comes back whole.
    const QString longText = QString(30000, QChar(0x5468)) + QStringLiteral("end");
    // 1 << 40 needs more than 32 bits, and the blob's length of 2 is given because its first byte
    // is zero and would end a C string.
    const QVariantList values{QStringLiteral("it's \"quoted\" 周"), qlonglong(1) << 40, 0.5,
        QVariant(), QByteArray("\0x", 2), QString(), longText};
    wait(db->execute(QStringLiteral("INSERT INTO v VALUES (?, ?, ?, ?, ?, ?, ?)"), values));
    const SqlRow row = wait(db->query(QStringLiteral("SELECT * FROM v"))).first();
    EXPECT_FALSE(row.value(QStringLiteral("f")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("f")).toString(), QString());
    EXPECT_EQ(row.value(QStringLiteral("g")).toString(), longText);
    // typeof asks SQLite itself, so it tells an empty text from NULL regardless of how rows are
    // converted.
    EXPECT_EQ(wait(db->query(QStringLiteral("SELECT typeof(f), length(g) FROM v")))
                  .first()
                  .value(0)
                  .toString(),
        QStringLiteral("text"));
    EXPECT_EQ(row.value(QStringLiteral("a")).toString(), values[0].toString());
    EXPECT_EQ(row.value(QStringLiteral("b")).toLongLong(), qlonglong(1) << 40);
    EXPECT_EQ(row.value(QStringLiteral("c")).typeId(), QMetaType::Double);
    EXPECT_TRUE(row.value(QStringLiteral("d")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("e")).toByteArray(), QByteArray("\0x", 2));
    // value gives a null both for a missing column and for a stored NULL such as d; contains tells
    // them apart.
    EXPECT_FALSE(row.contains(QStringLiteral("missing")));
    EXPECT_TRUE(row.value(QStringLiteral("missing")).isNull());
    // A name given twice (a join's a._id and b._id) reads the first; names of one length are
    // told apart by their letters.
    const SqlRow joined
        = wait(db->query(QStringLiteral("SELECT 1 AS id, 2 AS ix, 3 AS id"))).first();
    EXPECT_EQ(joined.value(QStringLiteral("id")).toInt(), 1);
    EXPECT_EQ(joined.value(QStringLiteral("ix")).toInt(), 2);
    EXPECT_TRUE(joined.contains(QStringLiteral("ix")));
    EXPECT_FALSE(joined.contains(QStringLiteral("iy")));
}

TEST_F(DatabaseTest, StatementsRunInTheOrderIssued)
{
    // Issued without awaiting in between: each task starts at once and queues its statement.
    std::vector<QCoro::Task<ExecResult>> pending;
    for (int i = 0; i < 50; ++i)
        pending.push_back(
            db->execute(QStringLiteral("INSERT OR REPLACE INTO t VALUES ('k', ?)"), {i}));
    // Queued after 50 writes to the same key, values 0 to 49. Reading 49 shows that it ran after
    // them and that the last one issued was the last to write.
    auto last = db->query(QStringLiteral("SELECT v FROM t WHERE k = 'k'"));
    EXPECT_EQ(wait(std::move(last)).first().value(0).toInt(), 49);
    for (auto &task : pending)
        wait(std::move(task));
}

TEST_F(DatabaseTest, AnAwaiterOfADatabaseDestroyedMeanwhileStillResumes)
{
    auto pending = db->query(QStringLiteral("SELECT 7"));
    const std::weak_ptr<Database> watched = db;
    db.reset(); // the owner lets go while the statement is on its way
    // An expired pointer shows that the pending task holds no share of the database, so it really
    // is gone before the result is collected.
    ASSERT_TRUE(watched.expired());
    QElapsedTimer clock;
    clock.start();
    // Turns the loop by hand with a 5 s bound, so that a lost resumption fails the test instead of
    // hanging in wait.
    while (!pending.isReady() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(pending.isReady()) << "the awaiter was never resumed";
    EXPECT_EQ(wait(std::move(pending)).first().value(0).toInt(), 7);
}

TEST_F(DatabaseTest, CallsOnAClosedDatabaseFail)
{
    wait(db->execute(QStringLiteral("INSERT INTO t VALUES ('a', 1)")));
    db->close(); // the owner's moment: the thread is joined here
    EXPECT_TRUE(db->isClosed());
    EXPECT_THROW(wait(db->query(QStringLiteral("SELECT * FROM t"))), DatabaseError);
    db->close(); // a second close is nothing
}

TEST_F(DatabaseTest, FailingBatchLeavesNothingBehind)
{
    Batch batch;
    batch.execute(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
    batch.execute(QStringLiteral("INSERT INTO t VALUES ('b', NULL)")); // NOT NULL
    // The first insert is valid by itself; a count of zero shows it was undone along with the
    // failing one.
    EXPECT_THROW(wait(db->commit(batch)), DatabaseError);
    EXPECT_EQ(count(), 0);

    Batch good;
    good.insert(QStringLiteral("t"), {{"k", "a"}, {"v", 1}});
    // Without replace the second row with key a would break the primary key. With it there are two
    // results but one row.
    good.insert(QStringLiteral("t"), {{"k", "a"}, {"v", 2}}, ConflictResolution::replace);
    const QList<ExecResult> results = wait(db->commit(good));
    EXPECT_EQ(results.size(), 2);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(wait(db->commit(Batch())).size(), 0);
}

TEST_F(DatabaseTest, TransactionJobRollsBackWhenItThrows)
{
    // The insert comes before the throw, so the later count of zero shows the rollback. The
    // exception also reaches the caller through wait.
    auto job = [](DatabaseConnection &c) {
        c.execute(QStringLiteral("INSERT INTO t VALUES ('a', 1)"));
        throw DatabaseError(QStringLiteral("stop"));
    };
    EXPECT_THROW(wait(db->transaction(job)), DatabaseError);
    EXPECT_EQ(count(), 0);
    const int changed = wait(db->transaction([](DatabaseConnection &c) {
        return int(c.execute(QStringLiteral("INSERT INTO t VALUES ('a', 1)")).changes);
    }));
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(count(), 1);
}

TEST_F(DatabaseTest, SqlErrorCarriesTheEngineText)
{
    try {
        wait(db->execute(QStringLiteral("INSERT INTO nowhere VALUES (1)")));
        FAIL() << "no error";
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table")));
    }
    // The connection stays usable after an error.
    EXPECT_EQ(count(), 0);
}

TEST_F(DatabaseTest, PreparedStatementsAreReused)
{
    for (int i = 0; i < 20; ++i)
        wait(db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {QString::number(i), i}));
    // The 20 inserts share one SQL text and differ just in bound values, so one cached statement
    // serves them; the bound of 3 leaves room for others used since opening.
    const int cached = wait(db->run([](DatabaseConnection &c) { return c.cachedStatements(); }));
    EXPECT_LE(cached, 3);
    EXPECT_EQ(count(), 20);
}

TEST_F(DatabaseTest, EventLoopTurnsDuringALongBatch)
{
    Batch batch;
    for (int i = 0; i < 50000; ++i)
        batch.execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {QString::number(i), i});
    int ticks = 0;
    // Ticks come in while wait turns the loop, so a commit that blocked this thread would leave
    // them at zero.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(1);
    wait(db->commit(batch));
    // Stopped before count(), which also turns the loop and could add ticks of its own.
    timer.stop();
    EXPECT_EQ(count(), 50000);
    EXPECT_GT(ticks, 0);
}

TEST_F(DatabaseTest, JournalIsWriteAhead)
{
    const QString mode
        = wait(db->query(QStringLiteral("PRAGMA journal_mode"))).first().value(0).toString();
    EXPECT_EQ(mode, QStringLiteral("wal"));
}

// A kept count stays through writes that change nothing it reads, and goes with every write
// that may: a row inserted or deleted (by the statement or by a trigger of another table's
// write), an update of a column it reads, a schema change, another connection's commit.
TEST(KeptCounts, FollowWhatTheCountReads)
{
    TempDir dir;
    const QString file = dir.filePath(QStringLiteral("kept.db"));
    DatabaseConnection c;
    c.open(file);
    c.executeScript(QStringLiteral(
        "CREATE TABLE song (id INTEGER PRIMARY KEY, starred TEXT, plays INTEGER, title TEXT);"
        "CREATE TABLE local (id INTEGER PRIMARY KEY, path TEXT);"
        "CREATE TABLE log (id INTEGER);"
        "CREATE TABLE source (id INTEGER);"
        "CREATE TRIGGER source_log AFTER INSERT ON source BEGIN INSERT INTO log VALUES (new.id); "
        "END;"
        "INSERT INTO song VALUES (1, 'x', 0, 'a'), (2, NULL, 0, 'b');"
        "INSERT INTO local VALUES (1, NULL);"
        "INSERT INTO log VALUES (1)"));
    const QString all = QStringLiteral("SELECT count(*) FROM song");
    const QString liked = QStringLiteral("SELECT count(*) FROM song WHERE starred IS NOT NULL");
    const QString logged = QStringLiteral("SELECT count(*) FROM log");
    struct Case
    {
        const char *write;
        bool allKept;
        bool likedKept;
        bool loggedKept;
    };
    // The cases share one connection and build on each other: song 3 is inserted and then deleted.
    // count(*) over all songs reads no column, so unstarring a song drops the liked count but not
    // that one. Inserting an unstarred song drops the liked count though its value stays the same,
    // and the index drops all three: a count is given up when it may have changed, not when it
    // has.
    const Case cases[] = {
        {"UPDATE song SET plays = plays + 1 WHERE id = 1", true, true, true},
        {"UPDATE local SET path = '/cache/1.mp3' WHERE id = 1", true, true, true},
        {"INSERT OR REPLACE INTO local VALUES (2, '/cache/2.mp3')", true, true, true},
        {"UPDATE song SET starred = NULL WHERE id = 1", true, false, true},
        {"UPDATE song SET title = 'c' WHERE id = 9", true, true, true},
        {"INSERT INTO song VALUES (3, NULL, 0, 'c')", false, false, true},
        {"DELETE FROM song WHERE id = 3", false, false, true},
        {"INSERT INTO source VALUES (5)", true, true, false},
        {"CREATE INDEX song_starred ON song (starred)", false, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.write);
        // cachedCount counts and keeps again what the case before dropped, so each write starts
        // with all three known.
        for (const QString &sql : {all, liked, logged})
            c.cachedCount(sql, {});
        c.execute(QString::fromUtf8(k.write));
        // knownCount does not count by itself; it is empty when the count was dropped.
        EXPECT_EQ(c.knownCount(all, {}).has_value(), k.allKept);
        EXPECT_EQ(c.knownCount(liked, {}).has_value(), k.likedKept);
        EXPECT_EQ(c.knownCount(logged, {}).has_value(), k.loggedKept);
        // A kept count is the count itself.
        for (const QString &sql : {all, liked, logged}) {
            if (const std::optional<qint64> kept = c.knownCount(sql, {})) {
                EXPECT_EQ(*kept, c.query(sql).first().value(0).toLongLong()) << sql.toStdString();
            }
        }
    }
    // A script's writes count too, as do the rows of a prepared bulk statement.
    c.cachedCount(all, {});
    c.executeScript(QStringLiteral("BEGIN; UPDATE song SET plays = 3; COMMIT"));
    EXPECT_TRUE(c.knownCount(all, {}));
    c.executeScript(QStringLiteral("DELETE FROM song WHERE id = 2"));
    EXPECT_FALSE(c.knownCount(all, {}));
    c.cachedCount(all, {});
    DatabaseConnection::Statement insert
        = c.prepareStatement(QStringLiteral("INSERT INTO song (id) VALUES (?)"));
    c.execute(insert, {{QStringLiteral("id"), 8}});
    EXPECT_FALSE(c.knownCount(all, {}));
    // Another connection's commit may have changed anything.
    EXPECT_EQ(c.cachedCount(all, {}), 2);
    DatabaseConnection other;
    other.open(file);
    // The write goes to local, which the count does not read. The count is dropped all the same,
    // unlike after such a write through c itself.
    other.execute(QStringLiteral("UPDATE local SET path = NULL"));
    EXPECT_FALSE(c.knownCount(all, {}));
    // Kept values of a caller follow the statement they depend on.
    c.keepValues(QStringLiteral("boundary"), {7}, liked);
    // The liked statement reads starred but not plays, so the first update keeps the values and
    // the second drops them.
    c.execute(QStringLiteral("UPDATE song SET plays = 9"));
    EXPECT_EQ(c.keptValues(QStringLiteral("boundary")), QVariantList{7});
    c.execute(QStringLiteral("UPDATE song SET starred = 'y'"));
    EXPECT_FALSE(c.keptValues(QStringLiteral("boundary")));
}

} // namespace
