#pragma once
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "base/Result.h"
#include "html/HtmlDocument.h"
#include "tables/RowStore.h"
#include "tables/TableWalk.h"

namespace korvelin {

// What reading two source files gives: every stored table of each file in
// the row store, the numbers of those tables in order (their table list),
// and why a file gave no tables at all ("" when it was read).
struct SourceTables {
    RowStore store;
    std::vector<int> lists[2];
    std::string failures[2];
};

// Reads two HTML files for a join. While file #1 is loaded and walked, file
// #2 is already being parsed, and then walked, on another thread; the same
// file on both sides is parsed and walked once; each parse tree is dropped
// as soon as it is walked, since the walk holds every text.
//
// read() does it all at once. A caller that runs each part as a step of its
// own (and lets a message loop in while it waits) uses the stages instead,
// in this order: start(), loading()/pause() for file 1, walk(1), doneWith(1),
// startSecond(), loading()/pause() for file 2 unless samePath(), walk(2),
// release().
class TableReader {
public:
    explicit TableReader(HtmlLimits limits = {});
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // Lets file #2's parse, which runs beside file #1's, hold at most
    // `share` times the memory of file #1's tree until that tree is walked
    // and dropped (see TreePacer); 0, the default, lets it run freely. The
    // command-line tool trades a little time for a third less peak memory;
    // the wizard, where a person waits, does not.
    void setParsePacing(double share) { pacing_ = share; }

    // Both files into a fresh store, without any window.
    SourceTables read(const std::string& path1, const std::string& path2);

    // Starts loading both files; file #2 also starts in the background.
    void start(const std::string& path1, const std::string& path2);
    bool samePath() const { return samePath_; }
    // Whether file 1 or 2 is still loading; throws when it was never started.
    bool loading(int file) const;
    // Blocks briefly for that file's load: a short block instead of a busy
    // loop, so a message loop between two pauses still runs many times a
    // second.
    void pause(int file) const;
    // Bytes of a web page received so far for `file`; 0 for a file on disk.
    std::uint64_t bytesReceived(int file) const;
    // Walks a side's file, or takes side 1's walk when both name one file.
    // Fails as the load or the walk did; the side then has no walk. The
    // side's tree is dropped once walked.
    Status walk(int side);
    // The walk of the side walked last; null when it failed.
    const TableWalk* walked() const { return walk_.get(); }
    // Side 1 is stored: its walk goes unless side 2 will take it.
    void doneWith(int side);
    // File #2's document, should start() have failed to make it; throws
    // without the factory document.
    void startSecond();
    // Drops what is left of the documents and the walk.
    void release();
    // Stops the loads under way and drops everything, as release() does.
    void cancel();

private:
    HtmlDocument* document(int file) const;
    void readSide(SourceTables& tables, int side);

    HtmlLimits limits_;
    double pacing_ = 0.0;
    bool samePath_ = false;
    std::string path2_;
    std::unique_ptr<HtmlDocument> factory_;
    std::unique_ptr<HtmlDocument> document1_;
    std::unique_ptr<HtmlDocument> document2_;
    // Declared after the documents, so that it is waited for before they go.
    std::future<Result<TableWalk>> walk2Ahead_;
    std::unique_ptr<TableWalk> walk_;
};

}  // namespace korvelin
