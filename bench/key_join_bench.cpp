// Key join benchmark: two listed tables of 500k rows, file #2's keys in a
// shuffled order, matched by value into a result document (the target is
// under a second), then into CSV and, when asked, a workbook.
//
//   key_join_bench [rows] [runs] [workbook-path]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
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

    std::vector<double> prepare, sizing, document, csv;
    std::size_t documentBytes = 0, csvBytes = 0;
    KeyJoin::Size size;
    for (int run = 0; run < runs; ++run) {
        Result<KeyJoin> join = Error{""};
        prepare.push_back(seconds([&] { join = KeyJoin::prepare(view1, 1, view2, 2); }));
        if (!join) {
            std::fprintf(stderr, "%s\n", join.error().c_str());
            return 1;
        }
        sizing.push_back(seconds([&] { size = join.value().size(KeyJoinMode::Full); }));
        document.push_back(seconds([&] {
            ResultDocument out;
            out.reserve(size.documentBytes);
            out.begin();
            join.value().write(KeyJoinMode::Full, out);
            out.end();
            documentBytes = out.text().size();
        }));
        csv.push_back(seconds([&] {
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
    std::printf("%-40s %7.3f s\n", "prepare (hash file #2, match file #1)", median(prepare));
    std::printf("%-40s %7.3f s\n", "size of the result", median(sizing));
    std::printf("%-40s %7.3f s  (%.1f MiB)\n", "rows into the document", median(document),
                static_cast<double>(documentBytes) / (1 << 20));
    std::printf("%-40s %7.3f s\n", "join into a document, in all",
                median(prepare) + median(sizing) + median(document));
    std::printf("%-40s %7.3f s  (%.1f MiB)\n", "rows into CSV", median(csv),
                static_cast<double>(csvBytes) / (1 << 20));

    if (workbook) {
        auto join = KeyJoin::prepare(view1, 1, view2, 2);
        Status saved;
        const double t = seconds([&] {
            saved = XlsxWriter::save(
                workbook, [&](RowSink& sink) { join.value().write(KeyJoinMode::Full, sink); });
        });
        if (!saved) std::fprintf(stderr, "%s\n", saved.error().c_str());
        std::printf("%-40s %7.3f s\n", "rows into a workbook", t);
    }
    return 0;
}
