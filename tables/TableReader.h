#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "html/HtmlDocument.h"
#include "base/Result.h"
#include "tables/TableReaderHost.h"

namespace korvelin {

class GuardedProcedure;
class TableWalk;

// The "Next >" action of the source-files page, without any window: checks
// the two paths, loads both HTML files, replaces the row store, walks every
// table of file #1 into side 1 and of file #2 into side 2, fills and selects
// the two table lists, and switches to the join-options page.
//
// Each statement is a numbered step; a failing step goes to the host's error
// report and the run goes on with the next one. A file that cannot be read or
// parsed gives its side no tables, and the report says why. While file #1 is
// loaded and walked, file #2 is already being parsed, and then walked, on
// another thread.
class TableReader {
public:
    static constexpr const char* kLocationTag = "in Tessaline11/7/2013.Form1.chkNext_Click ";

    explicit TableReader(TableReaderHost& host, HtmlLimits limits = {});
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // One press of "Next >" with the texts of the two path boxes, taken as
    // they stand. A call made while a run is under way (from the message loop
    // inside one of its waits) does nothing.
    void run(const std::string& text1, const std::string& text2);

    // Lets file #2's parse, which runs beside file #1's, hold at most
    // `share` times the memory of file #1's tree until that tree is walked
    // and dropped (see TreePacer); 0, the default, lets it run freely. The
    // command-line tool trades a little time for a third less peak memory;
    // the wizard, where a person waits, does not.
    void setParsePacing(double share) { pacing_ = share; }

    bool running() const { return running_; }
    TableLoadProgress progress() const { return progress_; }

private:
    void wait(GuardedProcedure& guard, HtmlDocument* document, int file, const std::string& path,
              int testStep);
    // Walks a document into a side; `walk` keeps the result for a second side
    // that names the same file. `afterWalk` runs once the document has been
    // walked and before the cells are stored; it may drop the document.
    // `ahead`, when it holds one, is the walk already under way.
    void walkSide(GuardedProcedure& guard, HtmlDocument* document, int side,
                  std::unique_ptr<TableWalk>& walk, std::future<Result<TableWalk>>* ahead,
                  const std::function<void()>& afterWalk);
    // Walks `document` on a thread of its own once it is parsed; nothing for
    // no document.
    static std::future<Result<TableWalk>> walkAhead(const HtmlDocument* document);
    void setProgress(bool loading, int file, const std::string& path);

    TableReaderHost& host_;
    HtmlLimits limits_;
    double pacing_ = 0.0;
    bool running_ = false;
    TableLoadProgress progress_;
};

}  // namespace korvelin
