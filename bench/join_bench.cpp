// Join benchmark: two stored tables of 500k cells each are listed, joined
// both ways and written out; each stage reports its time and how much memory
// it took beyond what was there before, against the size of its output.
//
//   join_bench [cells-per-table] [folder-for-output]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "actions/StartJoiningAction.h"
#include "base/GuardedProcedure.h"
#include "base/ListViewData.h"
#include "join/ColumnListing.h"
#include "join/CsvWriter.h"
#include "join/JoinEngine.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "tables/RowStore.h"

using namespace korvelin;

namespace {

long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    }
    return -1;
}

// Resets the peak resident size so each stage's peak is its own.
void resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

struct Stage {
    double seconds;
    double extraMiB;  // peak resident size during the stage above the size before it
};

Stage measure(const std::function<void()>& work) {
    resetPeak();
    const long before = statusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto stop = std::chrono::steady_clock::now();
    const long peak = statusKb("VmHWM");
    return {std::chrono::duration<double>(stop - start).count(),
            static_cast<double>(peak - before) / 1024.0};
}

// Texts of about the length found in real tables, a few with characters
// that need escaping and a few outside ASCII.
std::string cellText(int row, int column) {
    switch ((row + column) % 8) {
        case 0:
            return "R&D <" + std::to_string(row) + ">";
        case 1:
            return "Ωmega " + std::to_string(column);
        case 2:
            return {};
        default:
            return "cell " + std::to_string(row) + "." + std::to_string(column);
    }
}

void fillSide(RowStore& store, int side, int rows, int columns) {
    auto s = store.side(side);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < columns; ++c) s.cells.add(1, r, c, cellText(r, c));
    }
    s.rows.add(RowList::ofRows(rows));
    s.columnCounts.add(columns);
}

class QuietHost : public StartJoiningAction::Host {
public:
    void showMessage(const std::string&, int, const std::string&) override {}
    void showErrorReport(const std::string& d, const std::string&, int step) override {
        std::fprintf(stderr, "step %d failed: %s\n", step, d.c_str());
    }
    void receiveResult(std::string text) override { received = std::move(text); }
    void makeResultCurrent() override { current = received; }
    void showPreviewPage() override {}
    void hideOptionsPage() override {}
    std::string received, current;
};

double mib(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void report(const char* name, const Stage& stage, std::size_t outputBytes) {
    std::printf("%-34s %7.3f s  output %7.1f MiB  extra memory %7.1f MiB (%.2f x output)\n", name,
                stage.seconds, mib(outputBytes), stage.extraMiB,
                outputBytes ? stage.extraMiB / mib(outputBytes) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int cells = argc > 1 ? std::atoi(argv[1]) : 500000;
    const std::string folder =
        argc > 2 ? argv[2] : (::getenv("TMPDIR") ? ::getenv("TMPDIR") : "/tmp");
    // File #1: 50k rows of 10 columns; file #2: 62.5k rows of 8, so the
    // side-by-side join has rows where file #1 runs out.
    const int columns1 = 10, columns2 = 8;
    const int rows1 = cells / columns1, rows2 = cells / columns2;
    std::printf("tables: %d x %d and %d x %d cells\n", rows1, columns1, rows2, columns2);

    RowStore store;
    fillSide(store, 1, rows1, columns1);
    fillSide(store, 2, rows2, columns2);

    ListViewData view1, view2;
    const Stage listing = measure([&] {
        (void)ColumnListing::list(store, 1, 0, 1, view1);
        (void)ColumnListing::list(store, 2, 0, 1, view2);
    });
    std::printf("%-34s %7.3f s  (%d + %d cells)  extra memory %7.1f MiB\n", "listing both tables",
                listing.seconds, view1.itemCount() * view1.columnHeaderCount(),
                view2.itemCount() * view2.columnHeaderCount(), listing.extraMiB);

    std::string document;
    const JoinChoices append{JoinOption::Append, -1, -1};
    const JoinChoices sideBySide{JoinOption::SideBySide, 0, 2};
    GuardedProcedure guard("join_bench", nullptr);

    Stage s =
        measure([&] { document = JoinEngine::document(view1, view2, append, guard, nullptr, 0); });
    report("join, append", s, document.size());
    const std::string path = folder + "/korvelin-join-bench.htm";
    s = measure([&] {
        if (auto w = Files::writeText(path, document); !w)
            std::fprintf(stderr, "%s\n", w.error().c_str());
    });
    report("write, append document", s, document.size());
    document = std::string();

    s = measure(
        [&] { document = JoinEngine::document(view1, view2, sideBySide, guard, nullptr, 0); });
    report("join, side by side", s, document.size());
    s = measure([&] {
        if (auto w = Files::writeText(path, document); !w)
            std::fprintf(stderr, "%s\n", w.error().c_str());
    });
    report("write, side-by-side document", s, document.size());
    const std::size_t sideBytes = document.size();
    document = std::string();
    Files::remove(path);

    // The guard's share: the same join as plain code, without steps.
    s = measure([&] { document = JoinEngine::document(view1, view2, append); });
    report("append without step guard", s, document.size());
    document = std::string();

    CsvWriter csv;
    s = measure([&] {
        if (Status joined = JoinEngine::appendRows(view1, view2, sideBySide, csv); !joined)
            std::fprintf(stderr, "%s\n", joined.error().c_str());
    });
    report("join, side by side, CSV", s, csv.text().size());
    csv = CsvWriter();

    // The whole "Start Joining" press: build, write tmp.htm, read it back, hand over.
    QuietHost host;
    StartJoiningAction::Outcome outcome{};
    s = measure([&] { outcome = StartJoiningAction::run(view1, view2, sideBySide, host); });
    report("Start Joining, side by side", s, sideBytes);
    if (outcome != StartJoiningAction::Outcome::HandedOver || host.current.size() != sideBytes) {
        std::fprintf(stderr, "the press did not hand the document over\n");
        return 1;
    }
    std::printf("guard failures: %d\n", guard.failures());
    return 0;
}
