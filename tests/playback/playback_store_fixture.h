#pragma once

#include "playback_fixtures.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/support/wait.h"
#include "support/temp_dir.h"

#include <QTest>

#include <gtest/gtest.h>

// A real library file holding the songs s0..s4.
class PlaybackStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        setLibraryDatabase(db);
        wait(saveSongRecords(songRecords(5)));
    }
    void TearDown() override { setLibraryDatabase(nullptr); }

    // Turns the event loop until `done` holds (the store answers on its own thread).
    template <typename F> static bool settle(F done) { return QTest::qWaitFor(done, 5000); }

    TempDir dir;
    std::shared_ptr<Database> db;
};
