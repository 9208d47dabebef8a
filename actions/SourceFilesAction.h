#pragma once
#include <string>

#include "html/HtmlDocument.h"
#include "tables/RowStore.h"
#include "tables/TableReader.h"

namespace korvelin {

class GuardedProcedure;

// Which file "Next >" is loading, for a busy pointer and, on long loads, a
// progress dialog that names the file.
struct TableLoadProgress {
    bool loading = false;
    int file = 0;                // 1 or 2: the file loading, or the one that last finished
    std::string path;            // that file's path (a web address without its password)
    std::uint64_t received = 0;  // bytes of a web page received so far
};

// The "Next >" action of the source-files page, without any window: checks
// the two paths, loads both HTML files, replaces the row store, walks every
// table of file #1 into side 1 and of file #2 into side 2, fills and selects
// the two table lists, and switches to the join-options page.
//
// Each statement is a numbered step; a failing step goes to the host's error
// report and the run goes on with the next one. A file that cannot be read or
// parsed gives its side no tables, and the report says why.
class SourceFilesAction {
public:
    // What the action needs of the windows around it: the join-options
    // page's two table lists and row store, the switch from the source-files
    // page to the join-options page, the message loop and the error report.
    // Side 1 is HTML File #1, side 2 HTML File #2.
    class Host {
    public:
        virtual ~Host() = default;

        virtual void clearTableList(int side) = 0;
        // `table` is the table's number N (its name is "Table N"), `entry`
        // what the list shows of it, with its caption and size.
        virtual void addTableListEntry(int side, int table, const std::string& entry) = 0;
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

    explicit SourceFilesAction(Host& host, HtmlLimits limits = {});
    SourceFilesAction(const SourceFilesAction&) = delete;
    SourceFilesAction& operator=(const SourceFilesAction&) = delete;

    // One press of "Next >" with the texts of the two path boxes, taken as
    // they stand. A call made while a run is under way (from the message loop
    // inside one of its waits) does nothing.
    void run(const std::string& text1, const std::string& text2);

    bool running() const { return running_; }
    // Asks a run under way to stop at its next wait for a file: the loads
    // stop, what was read is dropped, and the source-files page stays.
    void cancel() { cancelRequested_ = running_; }
    // Whether the last run ended by a cancel.
    bool cancelled() const { return cancelled_; }
    TableLoadProgress progress() const { return progress_; }

private:
    void wait(GuardedProcedure& guard, int file, const std::string& path, int testStep);
    // Walks a side and stores its tables, one numbered step per statement.
    void walkSide(GuardedProcedure& guard, int side);
    void setProgress(bool loading, int file, const std::string& path);
    bool abandonIfCancelled();

    Host& host_;
    TableReader reader_;
    bool running_ = false;
    bool cancelRequested_ = false;
    bool cancelled_ = false;
    TableLoadProgress progress_;
};

}  // namespace korvelin
