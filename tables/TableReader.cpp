#include "tables/TableReader.h"

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>

#include "platform/Files.h"
#include "base/GuardedProcedure.h"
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
    return !Files::exists(path);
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

TableReader::TableReader(TableReaderHost& host, HtmlLimits limits) : host_(host), limits_(limits) {}

TableReader::~TableReader() = default;

void TableReader::setProgress(bool loading, int file, const std::string& path) {
    progress_ = TableLoadProgress{loading, file, path};
    host_.loadingChanged(progress_);
}

void TableReader::run(const std::string& text1, const std::string& text2) {
    if (running_) return;
    const RunFlag flag(running_);
    GuardedProcedure guard(
        kLocationTag, [this](const std::string& description, const std::string& tag, int step) {
            host_.reportFailure(description, tag, step);
        });

    if (guard.jumpIf(100, [&] { return text1.empty(); })) return;
    if (guard.jumpIf(102, [&] { return text2.empty(); })) return;
    // A test that fails is reported, and the run ends as for a missing file.
    if (guard.when(104, [&] { return fileMissing(text1); })) return;
    if (guard.when(106, [&] { return fileMissing(text2); })) return;

    const bool samePath = text1 == text2;
    std::unique_ptr<HtmlDocument> factory;
    std::unique_ptr<HtmlDocument> document1;
    std::unique_ptr<HtmlDocument> document2;
    guard.step(108, [&] {
        factory = std::make_unique<HtmlDocument>(limits_);
        if (pacing_ > 0 && !samePath) factory->paceDocuments(pacing_);
        document1 = factory->createDocumentFromUrl(text1, "");
        // File #2 parses on its own thread while file #1 is waited for and
        // walked; to the steps below it looks as if it were created at 162.
        if (!samePath) document2 = factory->createDocumentFromUrl(text2, "");
    });
    // File #2 is also walked ahead, on a thread of its own, as soon as it is
    // parsed: the walk of side 2 then finds it done instead of starting only
    // after side 1 is walked and listed. Declared after the documents, so
    // that it is waited for before they go.
    std::future<Result<TableWalk>> walk2Ahead = walkAhead(document2.get());
    wait(guard, document1.get(), 1, text1, 110);

    guard.step(114, [&] { host_.clearTableList(1); });
    guard.step(116, [&] { host_.clearTableList(2); });

    RowStore& store = host_.rowStore();
    guard.step(118, [&] { store.mColRows1 = {}; });
    guard.step(120, [&] { store.mColRows2 = {}; });
    guard.step(122, [&] { store.mColColumnsCount1 = {}; });
    guard.step(124, [&] { store.mColColumnsCount2 = {}; });
    guard.step(126, [&] { store.mDicColumns1 = CellMap(); });
    guard.step(128, [&] { store.mDicColumns2 = CellMap(); });

    std::unique_ptr<TableWalk> walk;
    walkSide(guard, document1.get(), 1, walk, nullptr, [&] {
        // The parse tree is not needed once walked: the walk holds every text.
        // Dropping it before the cells are stored lowers the peak, and lets a
        // paced file #2 go on sooner. The same file on side 2 takes the walk
        // instead (or, if that failed, the document, to fail alike).
        if (!samePath || walk) document1.reset();
    });
    if (!samePath) walk.reset();

    if (guard.when(158, [&] { return host_.tableListCount(1) >= 1; })) {
        guard.step(160, [&] { host_.selectTableListEntry(1, 0); });
    }

    guard.step(162, [&] {
        if (!factory) throw std::runtime_error("Object variable not set");
        if (!samePath && !document2) document2 = factory->createDocumentFromUrl(text2, "");
    });
    if (samePath) {
        // The same file again: its walk is at hand, so nothing is parsed twice.
        setProgress(false, 2, text2);
    } else {
        wait(guard, document2.get(), 2, text2, 164);
    }
    walkSide(guard, samePath ? document1.get() : document2.get(), 2, walk, &walk2Ahead, [&] {
        document1.reset();
        document2.reset();
    });
    document1.reset();
    document2.reset();
    walk.reset();

    if (guard.when(196, [&] { return host_.tableListCount(2) >= 1; })) {
        guard.step(198, [&] { host_.selectTableListEntry(2, 0); });
    }
    guard.step(200, [&] { host_.showJoinOptionsPage(); });
    guard.step(202, [&] { host_.hideSourceFilesPage(); });
}

void TableReader::wait(GuardedProcedure& guard, HtmlDocument* document, int file,
                       const std::string& path, int testStep) {
    setProgress(true, file, path);
    while (guard.loopTest(testStep, [&] {
        if (document == nullptr) throw std::runtime_error("Object variable not set");
        return document->readyState() != "complete";
    })) {
        guard.step(testStep + 2, [&] {
            host_.processPendingEvents();
            // A short block instead of a busy loop; the messages still get a
            // turn many times a second.
            if (document != nullptr) document->waitUntilComplete(std::chrono::milliseconds(15));
        });
    }
    setProgress(false, file, path);
}

std::future<Result<TableWalk>> TableReader::walkAhead(const HtmlDocument* document) {
    if (document == nullptr) return {};
    try {
        return std::async(std::launch::async, [document] {
            while (!document->waitUntilComplete(std::chrono::hours(1))) {
            }
            return TableWalk::collect(*document);
        });
    } catch (const std::exception&) {
        return {};  // no thread to spare: side 2 is walked in its turn
    }
}

void TableReader::walkSide(GuardedProcedure& guard, HtmlDocument* document, int side,
                           std::unique_ptr<TableWalk>& walk, std::future<Result<TableWalk>>* ahead,
                           const std::function<void()>& afterWalk) {
    const int offset = side == 1 ? 0 : kSide2Offset;
    guard.step(kWalkTables + offset, [&]() -> Status {
        if (walk) return {};  // the same file as side 1
        if (document == nullptr) throw std::runtime_error("Object variable not set");
        auto collected =
            ahead != nullptr && ahead->valid() ? ahead->get() : TableWalk::collect(*document);
        if (!collected) return Error{collected.error()};
        walk = std::make_unique<TableWalk>(std::move(collected).value());
        return {};
    });
    document = nullptr;
    afterWalk();
    if (!walk) return;
    RowStore::Side target = host_.rowStore().side(side);
    for (const TableWalk::StoredTable& table : walk->tables()) {
        guard.step(kAddCells + offset, [&] { walk->addCells(table, target.cells); });
        guard.step(kAddListEntry + offset,
                   [&] { host_.addTableListEntry(side, RowStore::tableName(table.number)); });
        guard.step(kAddRowList + offset,
                   [&] { target.rows.add(RowStore::rowListText(table.rows)); });
        guard.step(kAddColumnCount + offset, [&] { target.columnCounts.add(table.columns); });
    }
}

}  // namespace korvelin
