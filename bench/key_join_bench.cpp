// Key join benchmark: two listed tables of 500k rows, file #2's keys in a
// shuffled order, matched by value into a result document (the target is
// under a second), then into CSV and, when asked, a workbook.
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

void fill(ListViewData& view, const std::vector<int>& ids, int columns, int keyColumn,
          const char* side) {
    view.beginUpdate();
    for (int c = 1; c <= columns; ++c) view.addColumnHeader("Column " + std::to_string(c));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        auto text = [&](int c) {
            return c == keyColumn
                       ? key(ids[i])
                       : std::string(side) + " " + std::to_string(i) + "." + std::to_string(c);
        };
        const int item = view.addItem(text(1));
        for (int c = 2; c <= columns; ++c) view.setSubItem(item, c - 1, text(c));
    }
    view.endUpdate();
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
    fill(view1, ids1, 4, 1, "left");
    fill(view2, ids2, 3, 2, "right");
    std::printf("tables: %d x 4 and %d x 3 cells, file #2 shuffled\n", rows, rows);

    Series prepare, sizing, document, csv, total;
    std::size_t documentBytes = 0, csvBytes = 0;
    KeyJoin::Size size;
    for (int run = 0; run < runs; ++run) {
        Result<KeyJoin> join = Error{""};
        prepare.add(seconds([&] { join = KeyJoin::prepare(view1, 1, view2, 2); }));
        if (!join) {
            std::fprintf(stderr, "%s\n", join.error().c_str());
            return 1;
        }
        sizing.add(seconds([&] { size = join.value().size(KeyJoinMode::Full); }));
        document.add(seconds([&] {
            ResultDocument out;
            out.reserve(size.documentBytes);
            out.begin();
            join.value().write(KeyJoinMode::Full, out);
            out.end();
            documentBytes = out.text().size();
        }));
        const std::size_t n = prepare.wall.size() - 1;
        total.add({prepare.wall[n] + sizing.wall[n] + document.wall[n],
                   prepare.cpu[n] + sizing.cpu[n] + document.cpu[n]});
        csv.add(seconds([&] {
            CsvWriter out;
            join.value().write(KeyJoinMode::Full, out);
            csvBytes = out.text().size();
        }));
    }
    if (documentBytes != size.documentBytes)
        std::fprintf(stderr, "document size %zu, predicted %llu\n", documentBytes,
                     static_cast<unsigned long long>(size.documentBytes));
    std::printf("full join: %llu rows, %llu cells; medians of %d runs\n",
                static_cast<unsigned long long>(size.rows),
                static_cast<unsigned long long>(size.cells), runs);
    auto line = [](const char* what, const Series& series, std::size_t bytes) {
        std::printf("%-38s wall %7.3f s  processor %7.3f s", what, median(series.wall),
                    median(series.cpu));
        if (bytes) std::printf("  (%.1f MiB)", static_cast<double>(bytes) / (1 << 20));
        std::printf("\n");
    };
    line("prepare (hash file #2, match file #1)", prepare, 0);
    line("size of the result", sizing, 0);
    line("rows into the document", document, documentBytes);
    line("join into a document, in all", total, 0);
    line("rows into CSV", csv, csvBytes);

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
