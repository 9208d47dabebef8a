#include "tables/TableReader.h"

#include <chrono>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/Numbers.h"
#include "platform/Files.h"
#include "tables/TableWalk.h"

namespace korvelin {
namespace {

[[noreturn]] void notSet() {
    throw std::runtime_error("Object variable not set");
}

// Walks `document` on a thread of its own once it is parsed; nothing for no
// document.
std::future<Result<TableWalk>> walkAhead(const HtmlDocument* document) {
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

}  // namespace

TableReader::TableReader(HtmlLimits limits) : limits_(std::move(limits)) {
    // Each file's tables are walked as they are read.
    TableWalk::streamTables(limits_);
}

TableReader::~TableReader() = default;

HtmlDocument* TableReader::document(int file) const {
    return file == 1 ? document1_.get() : document2_.get();
}

void TableReader::start(const std::string& path1, const std::string& path2) {
    release();
    samePath_ = path1 == path2;
    path2_ = path2;
    factory_ = std::make_unique<HtmlDocument>(limits_);
    if (pacing_ > 0 && !samePath_) factory_->paceDocuments(pacing_);
    document1_ = factory_->createDocumentFromUrl(path1, "");
    if (samePath_) return;
    document2_ = factory_->createDocumentFromUrl(path2, "");
    // Walked as soon as it is parsed: the walk of side 2 then finds it done
    // instead of starting only after side 1 is walked and stored.
    walk2Ahead_ = walkAhead(document2_.get());
}

bool TableReader::loading(int file) const {
    const HtmlDocument* doc = document(file);
    if (doc == nullptr) notSet();
    return doc->readyState() != "complete";
}

void TableReader::pause(int file) const {
    if (const HtmlDocument* doc = document(file))
        doc->waitUntilComplete(std::chrono::milliseconds(15));
}

std::uint64_t TableReader::bytesReceived(int file) const {
    const HtmlDocument* doc = document(file);
    return doc ? doc->bytesReceived() : 0;
}

Status TableReader::walk(int side) {
    // The same file on side 2 takes side 1's walk.
    if (side == 2 && samePath_ && walk_) return {};
    walk_.reset();
    const std::unique_ptr<HtmlDocument>& doc = side == 1 || samePath_ ? document1_ : document2_;
    if (!doc) notSet();
    // The parse tree is not needed once walked. Dropping it before the cells
    // are stored lowers the peak, and lets a paced file #2 go on sooner. A
    // failed walk of a file that side 2 names too keeps the document, for
    // side 2 to fail alike.
    auto dropWalked = [&] {
        if (side == 2 || !samePath_ || walk_) document1_.reset();
        if (side == 2) document2_.reset();
    };
    try {
        auto collected =
            side == 2 && walk2Ahead_.valid() ? walk2Ahead_.get() : TableWalk::collect(*doc);
        if (collected) walk_ = std::make_unique<TableWalk>(std::move(collected).value());
        dropWalked();
        if (!collected) return Error{collected.error()};
    } catch (...) {
        dropWalked();
        throw;
    }
    return {};
}

void TableReader::doneWith(int side) {
    if (side == 1 && !samePath_) walk_.reset();
}

void TableReader::startSecond() {
    if (!factory_) notSet();
    if (!samePath_ && !document2_) document2_ = factory_->createDocumentFromUrl(path2_, "");
}

void TableReader::release() {
    walk2Ahead_ = {};
    document1_.reset();
    document2_.reset();
    walk_.reset();
}

void TableReader::cancel() {
    // Both parses stop first, so that the walk waiting for file #2 ends soon.
    for (HtmlDocument* doc : {document1_.get(), document2_.get()}) {
        if (doc) doc->cancel();
    }
    release();
}

void TableReader::readSide(SourceTables& tables, int side) {
    try {
        if (side == 2) startSecond();
        if (side == 1 || !samePath_) {
            while (loading(side)) pause(side);
        }
        if (Status walked = walk(side); !walked) {
            // A failure always says something: "" means the side was read.
            tables.failures[side - 1] =
                walked.error().empty() ? "the file could not be read" : walked.error();
            return;
        }
        // The same file on side 2 takes side 1's walk again.
        if (side == 1 && samePath_) {
            walk_->storeInto(tables.store.side(side));
        } else {
            walk_->moveInto(tables.store.side(side));
        }
        for (const TableWalk::StoredTable& table : walk_->tables()) {
            tables.lists[side - 1].push_back(table.number);
        }
    } catch (const std::bad_alloc&) {
        const HtmlDocument* read = document(side);
        const std::string name = read ? read->name() : std::string();
        const std::uint64_t size =
            read && read->bytesReceived() ? read->bytesReceived() : Files::size(name);
        tables.failures[side - 1] =
            name.empty()
                ? "Not enough memory to read the tables of HTML File #" + std::to_string(side)
                : "Not enough memory to read the tables of " + name + " (" +
                      Numbers::megabytes(size) + ")";
    } catch (const std::exception& e) {
        tables.failures[side - 1] = e.what();
    }
    doneWith(side);
}

SourceTables TableReader::read(const std::string& path1, const std::string& path2) {
    SourceTables tables;
    try {
        start(path1, path2);
    } catch (const std::exception& e) {
        tables.failures[0] = e.what();
        tables.failures[1] = e.what();
        release();
        return tables;
    }
    readSide(tables, 1);
    readSide(tables, 2);
    release();
    return tables;
}

}  // namespace korvelin
