/*
 * Gives each test its own library database, opened in a temporary folder and filled with five
 * songs, together with the settings objects.
 */
#pragma once

#include "playback_fixtures.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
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
        // saveSongRecords takes no database argument, so the library parts must be in place before
        // it is called.
        library.emplace(db);
        wait(saveSongRecords(songRecords(5)));
    }
    void TearDown() override { library.reset(); }

    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
};
