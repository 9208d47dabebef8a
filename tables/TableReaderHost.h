#pragma once
#include <string>

#include "tables/RowStore.h"

namespace korvelin {

// Which file the reader is loading, for a busy pointer and, on long loads, a
// progress dialog that names the file.
struct TableLoadProgress {
    bool loading = false;
    int file = 0;      // 1 or 2: the file loading, or the one that last finished
    std::string path;  // that file's path
};

// What the table reader needs of the windows around it: the join-options
// page's two table lists and row store, the switch from the source-files page
// to the join-options page, the message loop and the error report. Side 1 is
// HTML File #1 (Combo1), side 2 HTML File #2 (Combo2).
class TableReaderHost {
public:
    virtual ~TableReaderHost() = default;

    virtual void clearTableList(int side) = 0;
    virtual void addTableListEntry(int side, const std::string& entry) = 0;
    virtual int tableListCount(int side) const = 0;
    // Selects the entry at `index` (from 0); the page then lists that table.
    virtual void selectTableListEntry(int side, int index) = 0;
    virtual RowStore& rowStore() = 0;

    virtual void showJoinOptionsPage() = 0;  // not modal
    virtual void hideSourceFilesPage() = 0;

    // Lets the message loop handle what is pending, once, and returns.
    virtual void processPendingEvents() = 0;
    // The error report for a failed step.
    virtual void reportFailure(const std::string& description, const std::string& locationTag,
                               int step) = 0;
    // Called when a file starts and stops loading.
    virtual void loadingChanged(const TableLoadProgress& progress) { (void)progress; }
};

}  // namespace korvelin
