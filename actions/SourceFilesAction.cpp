#include "actions/SourceFilesAction.h"

#include "actions/LocationTag.h"
#include "base/GuardedProcedure.h"
#include "platform/Files.h"
#include "platform/WebAddress.h"
#include "tables/TableWalk.h"

namespace korvelin {
namespace {

// Step numbers of a side's walk; side 2 repeats them 38 higher.
constexpr int kWalkTables = 130;
constexpr int kAddCells = 142;
constexpr int kAddListEntry = 150;
constexpr int kAddRowList = 152;
constexpr int kAddColumnCount = 154;
constexpr int kSide2Offset = 38;

// The existence test: only an ordinary file counts. A path the system cannot
// even take as a file name is a failure of the test itself.
Result<bool> fileMissing(const std::string& path) {
    if (path.find('\0') != std::string::npos) {
        return Error{"Bad file name: " + path.substr(0, path.find('\0'))};
    }
    // A web address is there until fetching it says otherwise.
    return !WebAddress::isWeb(path) && !Files::exists(path);
}

class RunFlag {
public:
    explicit RunFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunFlag() { flag_ = false; }
    RunFlag(const RunFlag&) = delete;
    RunFlag& operator=(const RunFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace

SourceFilesAction::SourceFilesAction(Host& host, HtmlLimits limits)
    : host_(host), reader_(limits) {}

void SourceFilesAction::setProgress(bool loading, int file, const std::string& path) {
    progress_ =
        TableLoadProgress{loading, file, WebAddress::isWeb(path) ? WebAddress::shown(path) : path};
    host_.loadingChanged(progress_);
}

void SourceFilesAction::run(const std::string& text1, const std::string& text2) {
    if (running_) return;
    const RunFlag flag(running_);
    cancelRequested_ = false;
    cancelled_ = false;
    GuardedProcedure guard(LocationTag::of("Form1", "chkNext_Click"),
                           [this](const std::string& description, const std::string& tag,
                                  int step) { host_.reportFailure(description, tag, step); });

    if (guard.jumpIf(100, [&] { return text1.empty(); })) return;
    if (guard.jumpIf(102, [&] { return text2.empty(); })) return;
    // A test that fails is reported, and the run ends as for a missing file.
    if (guard.when(104, [&] { return fileMissing(text1); })) return;
    if (guard.when(106, [&] { return fileMissing(text2); })) return;

    // File #2 parses on its own thread while file #1 is waited for and
    // walked; to the steps below it looks as if it were created at 162.
    guard.step(108, [&] { reader_.start(text1, text2); });
    wait(guard, 1, text1, 110);
    if (abandonIfCancelled()) return;

    guard.step(114, [&] { host_.clearTableList(1); });
    guard.step(116, [&] { host_.clearTableList(2); });

    RowStore& store = host_.rowStore();
    guard.step(118, [&] { store.mColRows1 = {}; });
    guard.step(120, [&] { store.mColRows2 = {}; });
    guard.step(122, [&] { store.mColColumnsCount1 = {}; });
    guard.step(124, [&] { store.mColColumnsCount2 = {}; });
    guard.step(126, [&] { store.mDicColumns1 = CellMap(); });
    guard.step(128, [&] { store.mDicColumns2 = CellMap(); });

    walkSide(guard, 1);
    reader_.doneWith(1);

    if (guard.when(158, [&] { return host_.tableListCount(1) >= 1; })) {
        guard.step(160, [&] { host_.selectTableListEntry(1, 0); });
    }

    guard.step(162, [&] { reader_.startSecond(); });
    if (reader_.samePath()) {
        // The same file again: its walk is at hand, so nothing is parsed twice.
        setProgress(false, 2, text2);
    } else {
        wait(guard, 2, text2, 164);
        if (abandonIfCancelled()) return;
    }
    walkSide(guard, 2);
    reader_.release();

    if (guard.when(196, [&] { return host_.tableListCount(2) >= 1; })) {
        guard.step(198, [&] { host_.selectTableListEntry(2, 0); });
    }
    guard.step(200, [&] { host_.showJoinOptionsPage(); });
    guard.step(202, [&] { host_.hideSourceFilesPage(); });
}

void SourceFilesAction::wait(GuardedProcedure& guard, int file, const std::string& path,
                             int testStep) {
    setProgress(true, file, path);
    while (guard.loopTest(testStep, [&] { return !cancelRequested_ && reader_.loading(file); })) {
        guard.step(testStep + 2, [&] {
            host_.processPendingEvents();
            reader_.pause(file);
        });
        if (const std::uint64_t received = reader_.bytesReceived(file);
            received != progress_.received) {
            progress_.received = received;
            host_.loadingChanged(progress_);
        }
    }
    setProgress(false, file, path);
}

bool SourceFilesAction::abandonIfCancelled() {
    if (!cancelRequested_) return false;
    reader_.cancel();
    // Nothing half-read stays behind: the join-options page gets its lists
    // anew from the next press of "Next >".
    host_.clearTableList(1);
    host_.clearTableList(2);
    host_.rowStore() = RowStore();
    cancelled_ = true;
    return true;
}

void SourceFilesAction::walkSide(GuardedProcedure& guard, int side) {
    const int offset = side == 1 ? 0 : kSide2Offset;
    guard.step(kWalkTables + offset, [&] { return reader_.walk(side); });
    const TableWalk* walk = reader_.walked();
    if (walk == nullptr) return;
    RowStore::Side target = host_.rowStore().side(side);
    for (const TableWalk::StoredTable& table : walk->tables()) {
        guard.step(kAddCells + offset, [&] { walk->addCells(table, target.cells); });
        guard.step(kAddListEntry + offset, [&] {
            host_.addTableListEntry(
                side, table.number,
                RowStore::tableListEntry(table.number, table.label, table.rows, table.columns));
        });
        guard.step(kAddRowList + offset, [&] { target.rows.add(RowList::ofRows(table.rows)); });
        guard.step(kAddColumnCount + offset, [&] { target.columnCounts.add(table.columns); });
    }
}

}  // namespace korvelin
