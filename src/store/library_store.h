#pragma once

// The reads and writes of every table of the library store (one file per table under
// store/tables, the download queue's in store/download), for code that uses several. Every
// value is a bound parameter; the operations run on `libraryDatabase()` and build their
// records on its thread.
#include "store/download/download_task_dao.h"
#include "store/library_schema.h"
#include "store/store_records.h"
#include "store/tables/server_data.h"
#include "store/tables/table_statements.h"
