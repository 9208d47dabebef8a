// Key join benchmark: two listed tables of 500k rows, file #2's keys in a
// shuffled order, matched by value into a result document (the target is
// under a second), then into CSV and, when asked, a workbook. The same match
// by two key columns, and with case folding, is timed beside the one-column
// match (the target for each is within 1.5 times its time).
//
//   key_join_bench [rows] [runs] [workbook-path]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/ListViewData.h"
#include "join/CsvWriter.h"
#include "join/KeyJoin.h"
#include "join/ResultDocument.h"
#include "join/XlsxWriter.h"

using namespace korvelin;

namespace {

double processorSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Wall and processor time of one stage: on a machine shared with other
// builds the wall time says more about them than about the join.
struct Time {
    double wall = 0;
    double cpu = 0;
};

Time seconds(const std::function<void()>& work) {
    const double cpu = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processorSeconds() - cpu};
}

struct Series {
    std::vector<double> wall, cpu;
    void add(Time t) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Keys as they come in exported tables: an id with a prefix, now and then
// padded with spaces or a non-breaking space, so some keys need folding.
std::string key(int n) {
    std::string id = "ID-" + std::to_string(100000 + n);
    if (n % 50 == 0) return "  " + id + " ";
    if (n % 70 == 0) return id + "\xC2\xA0";
    return id;
}

// A second key part, such as a branch code beside an order number: few
// distinct values, so it only matches together with the id.
std::string part(int n) {
    std::string code = "B";
    code += std::to_string(n % 97);
    return code;
}

// The key in `keyColumn`, its second part in `partColumn`, and text naming
// side, row and column in the others.
void fill(ListViewData& view, const std::vector<int>& ids, int columns, int keyColumn,
          int partColumn, const char* side) {
    view.beginUpdate();
    for (int c = 1; c <= columns; ++c) view.addColumnHeader("Column " + std::to_string(c));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto text = [&](int c) {
            if (c == keyColumn) return key(ids[i]);
            if (c == partColumn) return part(ids[i]);
            return std::string(side) + " " + std::to_string(i) + "." + std::to_string(c);
        };
        const int item = view.addItem(text(1));
        for (int c = 2; c <= columns; ++c) view.setSubItem(item, c - 1, text(c));
    }
    view.endUpdate();
}

// One way of matching.
struct Variant {
    const char* name;
    std::vector<int> keys1;
    std::vector<int> keys2;
    KeyFolding folding;
};

// A variant's times over the runs, and what it wrote.
struct Measured {
    Series prepare, sizing, document, total;
    KeyJoin::Size size;
    std::size_t documentBytes = 0;
};

// Prepares, sizes and writes the full match into a document once, adding
// the times to `v`; false when the join was refused.
bool runOnce(const Variant& variant, Measured& v, const ListViewData& view1,
             const ListViewData& view2) {
    Result<KeyJoin> join = Error{""};
    const Time prepared = seconds([&] {
        join = KeyJoin::prepare(view1, variant.keys1, view2, variant.keys2, variant.folding);
    });
    if (!join) {
        std::fprintf(stderr, "%s: %s\n", variant.name, join.error().c_str());
        return false;
    }
    const Time sized = seconds([&] { v.size = join.value().size(KeyJoinMode::Full); });
    const Time written = seconds([&] {
        ResultDocument out;
        out.reserve(v.size.documentBytes);
        out.begin();
        join.value().write(KeyJoinMode::Full, out);
        out.end();
        v.documentBytes = out.text().size();
    });
    v.prepare.add(prepared);
    v.sizing.add(sized);
    v.document.add(written);
    v.total.add(
        {prepared.wall + sized.wall + written.wall, prepared.cpu + sized.cpu + written.cpu});
    if (v.documentBytes != v.size.documentBytes)
        std::fprintf(stderr, "%s: document size %zu, predicted %llu\n", variant.name,
                     v.documentBytes, static_cast<unsigned long long>(v.size.documentBytes));
    return true;
}

void line(const char* what, const Series& series, std::size_t bytes) {
    std::printf("  %-38s wall %7.3f s  processor %7.3f s", what, median(series.wall),
                median(series.cpu));
    if (bytes) std::printf("  (%.1f MiB)", static_cast<double>(bytes) / (1 << 20));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 500000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const char* workbook = argc > 3 ? argv[3] : nullptr;

    // Every id once in each file; one in ten of file #2's is changed so that
    // some rows of each side go unmatched.
    std::vector<int> ids1(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) ids1[static_cast<std::size_t>(i)] = i;
    std::vector<int> ids2 = ids1;
    for (std::size_t i = 0; i < ids2.size(); i += 10) ids2[i] += rows;
    std::shuffle(ids2.begin(), ids2.end(), std::mt19937(42));

    ListViewData view1, view2;
    fill(view1, ids1, 4, 1, 3, "left");
    fill(view2, ids2, 3, 2, 3, "right");
    std::printf("tables: %d x 4 and %d x 3 cells, file #2 shuffled\n", rows, rows);

    // The same tables and the same pairs each time: a second key column (the
    // part, which agrees wherever the ids do), or every key case folded (the
    // ids' capitals make each key a copy).
    const Variant variants[] = {
        {"one key column", {1}, {2}, {}},
        {"two key columns", {1, 3}, {2, 3}, {}},
        {"one key column, case folded", {1}, {2}, {true, false}},
    };
    std::vector<Measured> measured(std::size(variants));
    Series csv;
    std::size_t csvBytes = 0;
    // The variants take turns within each run, each run starting with the
    // next one, so that neither a busy spell of the machine nor the place in
    // the turn (the first after the CSV finds the memory of the last join
    // freed) falls on one of them more than on the others.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t turn = 0; turn < measured.size(); ++turn) {
            const std::size_t k = (static_cast<std::size_t>(run) + turn) % measured.size();
            if (!runOnce(variants[k], measured[k], view1, view2)) return 1;
        }
        auto join = KeyJoin::prepare(view1, 1, view2, 2);
        csv.add(seconds([&] {
            CsvWriter out;
            join.value().write(KeyJoinMode::Full, out);
            csvBytes = out.text().size();
        }));
    }

    const Measured& base = measured[0];
    std::printf("full join: medians of %d runs\n", runs);
    for (std::size_t k = 0; k < measured.size(); ++k) {
        const Measured& v = measured[k];
        std::printf("%s: %llu rows, %llu cells\n", variants[k].name,
                    static_cast<unsigned long long>(v.size.rows),
                    static_cast<unsigned long long>(v.size.cells));
        line("prepare (hash file #2, match file #1)", v.prepare, 0);
        line("size of the result", v.sizing, 0);
        line("rows into the document", v.document, v.documentBytes);
        line("join into a document, in all", v.total, 0);
        if (k > 0) {
            const auto ratio = [&](const char* what, const Series& mine, const Series& theirs) {
                std::printf("  %-38s wall %7.2fx    processor %7.2fx\n", what,
                            median(mine.wall) / median(theirs.wall),
                            median(mine.cpu) / median(theirs.cpu));
            };
            ratio("prepare, against one key column", v.prepare, base.prepare);
            ratio("in all, against one key column", v.total, base.total);
        }
    }
    line("one key column, rows into CSV", csv, csvBytes);

    if (workbook) {
        auto join = KeyJoin::prepare(view1, 1, view2, 2);
        Status saved;
        const Time t = seconds([&] {
            saved = XlsxWriter::save(
                workbook, [&](RowSink& sink) { join.value().write(KeyJoinMode::Full, sink); });
        });
        if (!saved) std::fprintf(stderr, "%s\n", saved.error().c_str());
        std::printf("%-38s wall %7.3f s  processor %7.3f s\n", "rows into a workbook", t.wall,
                    t.cpu);
    }
    return 0;
}
