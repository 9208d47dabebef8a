// The wizard's three slow moments, driven through the real pages offscreen
// and timed from the user's action until the page shows its result:
//
//   1. "Next >" on two large files, until the join-options page is painted
//      with both tables listed;
//   2. choosing a large table in file #1's table list, until its list view is
//      painted again;
//   3. "Start Joining" on two large tables, until the preview-and-save page
//      is shown and painted; the browser's rendering of the document after
//      that is timed on its own.
//
//   gui_bench --next FILE1 FILE2 --choose FILE --join FILE1 FILE2 [--runs 3]
//
// Run it with QT_QPA_PLATFORM=offscreen (and QTWEBENGINE_DISABLE_SANDBOX=1
// as root); bench/run-gui generates the files and does both. Settings go to
// a private folder, and message boxes and file dialogs are answered in
// their test mode, so nothing waits for a person.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "actions/StartJoiningAction.h"
#include "base/GuardedProcedure.h"
#include "join/JoinEngine.h"
#include "platform/gui/CommonDialog.h"
#include "platform/gui/MessageBox.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/Form3.h"
#include "wizard/HomePage.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

using namespace korvelin;

namespace {

constexpr int kRenderTimeoutMs = 180'000;

long peakResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

double elapsedSeconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Series {
    std::string name;
    double target;  // seconds; 0 for none
    std::vector<double> seconds;

    void print() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        const double median =
            s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2.0;
        char verdict[32] = "—";
        if (target > 0) {
            std::snprintf(verdict, sizeof verdict, "%s %.0f s", median < target ? "under" : "OVER",
                          target);
        }
        std::printf("| %s | %.3f s | %.3f–%.3f s | %s |\n", name.c_str(), median, s.front(),
                    s.back(), verdict);
    }
};

// Notes when a widget is first painted, in seconds of `timer`.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& widget, const QElapsedTimer& timer) : widget_(widget), timer_(timer) {
        widget_.installEventFilter(this);
    }
    ~FirstPaint() override { widget_.removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &widget_ && event->type() == QEvent::Paint && at < 0) {
            at = elapsedSeconds(timer_);
        }
        return false;
    }

    double at = -1;

private:
    QWidget& widget_;
    const QElapsedTimer& timer_;
};

// Peak resident memory (VmHWM) of a process in MiB, or -1 when unknown.
double renderPeakMiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

class Bench {
public:
    Bench() {
        wizard_.start();
        if (!QTest::qWaitForWindowExposed(&wizard_.form1())) fail("Form1 was not shown");
        // The page gives up on a preview after kLoadWaitSeconds; here the
        // rendering is timed to its end, and compared with that bound.
        wizard_.form3().setWaitBounds(Form3::kFileWaitSeconds, kRenderTimeoutMs / 1000.0);
    }
    ~Bench() {
        // A page destroyed while shown hides its list views from ~QWidget,
        // after the page's own list data is gone, and the views then read it
        // (seen as a bad_alloc from a header text). Hidden first, they don't.
        for (QWidget* page :
             {static_cast<QWidget*>(&wizard_.form1()), static_cast<QWidget*>(&wizard_.form2()),
              static_cast<QWidget*>(&wizard_.form3())}) {
            page->hide();
        }
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    // "Next >" with two paths; returns seconds until Form2 is painted.
    double next(const QString& one, const QString& two) {
        Form1& form1 = wizard_.form1();
        if (!form1.isVisible()) backToForm1();
        form1.Text1->setText(one);
        form1.Text2->setText(two);
        auto* button = form1.findChild<QAbstractButton*>(QStringLiteral("chkNext"));
        if (!button) fail("no chkNext on Form1");
        QElapsedTimer timer;
        timer.start();
        button->click();
        Form2& form2 = wizard_.form2();
        if (!form2.isVisible()) fail("Form2 is not shown after Next >");
        if (!QTest::qWaitForWindowExposed(&form2)) fail("Form2 was not exposed");
        form2.repaint();  // paints both list views with their rows, now
        const double s = elapsedSeconds(timer);
        checkNoReports("Next >");
        return s;
    }

    // Chooses the last entry of file #1's table list, as a user's Down key
    // press on the list does; seconds until its list view is painted.
    double chooseLastTable() {
        Form2& form2 = wizard_.form2();
        QComboBox* list = form2.tableListForTest(1);
        if (list->count() < 2) fail("file #1 has no second table to choose");
        list->setCurrentIndex(list->count() - 2);
        list->setFocus();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(list, Qt::Key_Down);
        if (list->currentIndex() != list->count() - 1) fail("the table list did not move down");
        form2.ListView1->repaint();
        const double s = elapsedSeconds(timer);
        checkNoReports("choosing a table");
        return s;
    }

    int listedRows(int side) { return wizard_.form2().listData(side).itemCount(); }
    int listedColumns(int side) { return wizard_.form2().listData(side).columnHeaderCount(); }

    // "Start Joining"; first = seconds until Form3 is shown and painted,
    // second = seconds after that until the browser view has rendered (or
    // the page gave up waiting for it).
    std::pair<double, double> startJoining(bool sideBySide) {
        Form2& form2 = wizard_.form2();
        (sideBySide ? form2.Option2 : form2.Option1)->click();
        form2.Combo3->setCurrentIndex(0);
        form2.Combo4->setCurrentIndex(0);
        Form3& form3 = wizard_.form3();
        const int before = form3.previewsFinished();
        auto* button = form2.findChild<QAbstractButton*>(QStringLiteral("PushButton6"));
        if (!button) fail("no PushButton6 on Form2");
        // The page paints itself from the event loop, which the preview's own
        // waits run as well; its first paint marks the page as shown.
        QElapsedTimer timer;
        timer.start();
        FirstPaint painted(form3, timer);
        button->click();
        const double handedOver = elapsedSeconds(timer);
        if (!form3.isVisible()) fail("Form3 is not shown after Start Joining");
        if (!QTest::qWaitFor([&] { return form3.previewsFinished() > before; }, kRenderTimeoutMs)) {
            fail("the preview did not finish");
        }
        const double finished = elapsedSeconds(timer);
        if (painted.at < 0) fail("Form3 was never painted");
        const double shown = std::max(handedOver, painted.at);
        if (form3.lastPreviewTimedOut()) {
            std::printf("  (the preview gave up waiting for the browser view)\n");
        }
        checkNoReports("Start Joining");
        resultBytes_ = form3.text2().size();
        std::printf("  join and hand-over %.3f s, page painted at %.3f s, preview done at %.3f s\n",
                    handedOver, shown, finished);
        std::printf("  preview shows %zu of %zu rows; render process peak %.0f MiB\n",
                    form3.previewShownRows(), form3.previewTotalRows(),
                    renderPeakMiB(form3.WebBrowser1->page()->renderProcessPid()));
        breakDown(sideBySide);
        // Back to Form2 for the next run.
        auto* back = form3.findChild<QAbstractButton*>(QStringLiteral("PushButton8"));
        if (back) back->click();
        QApplication::processEvents();
        return {shown, finished - shown};
    }

    std::size_t resultBytes() const { return resultBytes_; }

    // Where the time of "Start Joining" up to the shown page goes: the same
    // steps again, one by one, on the same lists.
    void breakDown(bool sideBySide) {
        Form2& form2 = wizard_.form2();
        Form3& form3 = wizard_.form3();
        JoinChoices choices;
        choices.option = sideBySide ? JoinOption::SideBySide : JoinOption::Append;
        choices.common1 = choices.common2 = 0;
        GuardedProcedure guard("gui_bench", [](const std::string&, const std::string&, int) {});
        QElapsedTimer t;
        t.start();
        std::string text =
            JoinEngine::document(form2.listData(1), form2.listData(2), choices, guard, nullptr, 0);
        const double built = elapsedSeconds(t);
        QTemporaryDir folder;
        const std::string path = folder.filePath(QStringLiteral("tmp.htm")).toStdString();
        t.restart();
        const auto files = StartJoiningAction::standardFileAccess();
        const bool written = files.write(path, text).ok();
        auto readBack = files.read(path);
        const double passed = elapsedSeconds(t);
        if (!written || !readBack) fail("the document did not pass through its file");
        t.restart();
        form3.setText3(std::move(readBack.value()));
        const double text3 = elapsedSeconds(t);
        t.restart();
        form3.copyText3ToText2();
        const double text2 = elapsedSeconds(t);
        std::printf(
            "    of which: document %.3f s, file out and back %.3f s, Text3 %.3f s, "
            "Text2 %.3f s\n",
            built, passed, text3, text2);
    }

    static void recordReport(const ErrorReport::Report& report) {
        reports().push_back(report.description + " (step " + std::to_string(report.step) + ")");
    }

private:
    void backToForm1() {
        Form2& form2 = wizard_.form2();
        if (auto* back = form2.findChild<QAbstractButton*>(QStringLiteral("PushButton8"))) {
            back->click();
        }
        QApplication::processEvents();
    }

    static std::vector<std::string>& reports() {
        static std::vector<std::string> r;
        return r;
    }

    static void checkNoReports(const char* what) {
        if (reports().empty()) return;
        std::fprintf(stderr, "gui_bench: %s showed an error report: %s\n", what,
                     reports().front().c_str());
        std::exit(1);
    }

    [[noreturn]] static void fail(const char* why) {
        std::fprintf(stderr, "gui_bench: %s\n", why);
        std::exit(1);
    }

    Wizard wizard_;
    std::size_t resultBytes_ = 0;
};

struct Options {
    QString next[2];
    QString choose;
    QString join[2];
    int runs = 3;
    QString only;  // "next", "choose" or "join": that step alone
};

[[noreturn]] void usage() {
    std::fputs(
        "usage: gui_bench --next FILE1 FILE2 --choose FILE --join FILE1 FILE2 [--runs N]\n"
        "                 [--only next|choose|join]\n"
        "  --next    two large files for \"Next >\"\n"
        "  --choose  a file whose last stored table is large, for the table list\n"
        "  --join    two files whose first tables are large, for \"Start Joining\"\n",
        stderr);
    std::exit(2);
}

Options parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        auto need = [&](qsizetype n) {
            if (i + n >= args.size()) usage();
        };
        if (args[i] == QLatin1String("--next")) {
            need(2);
            o.next[0] = args[++i];
            o.next[1] = args[++i];
        } else if (args[i] == QLatin1String("--choose")) {
            need(1);
            o.choose = args[++i];
        } else if (args[i] == QLatin1String("--join")) {
            need(2);
            o.join[0] = args[++i];
            o.join[1] = args[++i];
        } else if (args[i] == QLatin1String("--only")) {
            need(1);
            o.only = args[++i];
        } else if (args[i] == QLatin1String("--runs")) {
            need(1);
            o.runs = std::max(1, args[++i].toInt());
        } else {
            usage();
        }
    }
    if (o.next[0].isEmpty() || o.choose.isEmpty() || o.join[0].isEmpty()) usage();
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const Options options = parse(QApplication::arguments());

    // Settings in a folder of their own; no splash, no home page, no modals.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    MessageBox::setTestMode(true);
    CommonDialog::setTestMode(true);
    HomePage::setOpener([](const QString&) {});
    if (!Splash::writeShowAgain(1))
        std::fputs("gui_bench: could not switch the splash off\n", stderr);
    ErrorReport::setRecorder(&Bench::recordReport);

    Bench bench;
    Series next{"Next > on two large files, to Form2 painted", 3.0, {}};
    Series choose{"choosing a large table, to its list painted", 1.0, {}};
    Series joinAppend{"Start Joining (append), to Form3 shown", 1.0, {}};
    Series joinSide{"Start Joining (side by side), to Form3 shown", 1.0, {}};
    Series renderAppend{"  then the browser's rendering (append)", 0, {}};
    Series renderSide{"  then the browser's rendering (side by side)", 0, {}};

    auto wanted = [&](const char* step) {
        return options.only.isEmpty() || options.only == QLatin1String(step);
    };
    std::vector<const Series*> shown;
    if (wanted("next")) shown.push_back(&next);
    if (wanted("choose")) shown.push_back(&choose);
    if (wanted("join"))
        shown.insert(shown.end(), {&joinAppend, &renderAppend, &joinSide, &renderSide});

    for (int run = 0; run < options.runs; ++run) {
        if (wanted("next")) next.seconds.push_back(bench.next(options.next[0], options.next[1]));
        if (run == 0 && wanted("next")) {
            std::printf("Next >: listed %d x %d and %d x %d\n", bench.listedRows(1),
                        bench.listedColumns(1), bench.listedRows(2), bench.listedColumns(2));
        }
        if (wanted("choose")) {
            bench.next(options.choose, options.next[1]);
            choose.seconds.push_back(bench.chooseLastTable());
        }
        if (run == 0 && wanted("choose")) {
            std::printf("chosen table: %d rows x %d columns listed\n", bench.listedRows(1),
                        bench.listedColumns(1));
        }
        if (!wanted("join")) continue;
        bench.next(options.join[0], options.join[1]);
        if (run == 0) {
            std::printf("join tables: %d x %d and %d x %d\n", bench.listedRows(1),
                        bench.listedColumns(1), bench.listedRows(2), bench.listedColumns(2));
        }
        auto [shownA, renderedA] = bench.startJoining(false);
        joinAppend.seconds.push_back(shownA);
        renderAppend.seconds.push_back(renderedA);
        const std::size_t appendBytes = bench.resultBytes();
        auto [shownS, renderedS] = bench.startJoining(true);
        joinSide.seconds.push_back(shownS);
        renderSide.seconds.push_back(renderedS);
        if (run == 0) {
            std::printf("result documents: %.1f MB (append), %.1f MB (side by side)\n",
                        static_cast<double>(appendBytes) / 1e6,
                        static_cast<double>(bench.resultBytes()) / 1e6);
        }
        std::fflush(stdout);
    }

    std::printf("\n%d run(s)\n\n| step | median | min–max | target |\n|---|---|---|---|\n",
                options.runs);
    for (const Series* s : shown) s->print();
    std::printf(
        "\nThe preview page gives up waiting for the browser after %.0f s plus %.0f s "
        "per MiB of document.\n",
        Form3::kLoadWaitSeconds, Form3::kLoadSecondsPerMiB);
    std::printf("peak resident memory: %ld MiB\n", peakResidentKb() / 1024);
    std::fflush(stdout);
    ErrorReport::setRecorder(nullptr);
    return 0;
}
