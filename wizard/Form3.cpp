#include "wizard/Form3.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QShowEvent>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <tuple>
#include <utility>

#include "actions/PreviewExcerpt.h"
#include "base/Numbers.h"
#include "join/CsvWriter.h"
#include "join/ProgressSink.h"
#include "join/XlsxWriter.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/TempFolder.h"
#include "platform/WebAddress.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SettingsStore.h"
#include "wizard/ControlBuilder.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form1.h"
#include "wizard/Form2.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Wizard.h"

namespace korvelin {

namespace {
// A text box holds at most this much of the document for display; the page
// keeps the whole text itself, so a huge result never makes the page crawl.
constexpr std::size_t kShownTextLimit = 256u << 10;

QString shownText(const std::string& text) {
    const std::size_t n = std::min(text.size(), kShownTextLimit);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(n));
}

std::string extensionOf(SaveFormat format) {
    return format == SaveFormat::Workbook ? ".xlsx" : format == SaveFormat::Csv ? ".csv" : ".htm";
}

// The name to save under, and in which format: an extension of ours that the
// user typed decides; a name without one gets the chosen filter's, and so
// does the proposed name when it comes back unchanged under another filter.
std::pair<std::string, SaveFormat> savedAs(const std::string& path, int filterIndex,
                                           const std::string& proposed) {
    const SaveFormat chosen = filterIndex == 2   ? SaveFormat::Workbook
                              : filterIndex == 3 ? SaveFormat::Csv
                                                 : SaveFormat::Html;
    const std::size_t name = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && (name == std::string::npos || dot > name + 1)) {
        const std::string extension =
            QString::fromStdString(path.substr(dot)).toLower().toStdString();
        if (extension == ".xlsx") return {path, SaveFormat::Workbook};
        if (extension == ".csv") return {path, SaveFormat::Csv};
        // The proposed "Join Results.htm" kept while another filter is
        // chosen: a workbook under an HTML name would open as garbage.
        if (extension == ".htm" || extension == ".html") {
            if (chosen == SaveFormat::Html || path != proposed) return {path, SaveFormat::Html};
            return {path.substr(0, dot) + extensionOf(chosen), chosen};
        }
        return {path, chosen};
    }
    return {path + extensionOf(chosen), chosen};
}

const QString kSaveCancelled = QStringLiteral("The save was cancelled.");

// A save that takes long shows how far it got after a moment, keeps the
// windows painted, and can be cancelled. Until the window shows, no input is
// taken, so nothing can start a second save meanwhile.
class SaveProgress {
public:
    explicit SaveProgress(QWidget* parent)
        : dialog_(QStringLiteral("Saving the results\u2026"), QStringLiteral("Cancel"), 0, 0,
                  parent) {
        dialog_.setObjectName(QStringLiteral("SaveProgress"));
        dialog_.setWindowTitle(QStringLiteral("Korvelin"));
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumDuration(std::numeric_limits<int>::max());  // shown below, by time
        started_.start();
    }

    ProgressSink::KeepGoing rowsWritten() {
        return [this](std::uint64_t rows) {
            return pump([rows] {
                return QStringLiteral("Saving the results: %1 rows written\u2026")
                    .arg(QString::fromStdString(Numbers::grouped(rows)));
            });
        };
    }

    // For a save whose size is known: how much of it is written.
    bool keepGoing(std::uint64_t bytes, std::uint64_t total) {
        return pump([this, bytes, total] {
            dialog_.setMaximum(100);
            dialog_.setValue(static_cast<int>(bytes * 100 / std::max<std::uint64_t>(total, 1)));
            return QStringLiteral("Saving the results: %1 of %2 written\u2026")
                .arg(QString::fromStdString(Numbers::megabytes(bytes)),
                     QString::fromStdString(Numbers::megabytes(total)));
        });
    }

    bool cancelled() const { return dialog_.wasCanceled(); }

    // Work that tells nothing of its progress, on a thread of its own while
    // the window answers. A cancel waits for it to end.
    Status runBeside(const std::function<Status()>& work) {
        auto done = std::async(std::launch::async, work);
        while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            pump([] { return QStringLiteral("Saving the results: finishing the file\u2026"); });
        }
        return done.get();
    }

private:
    static constexpr qint64 kShowAfterMs = 400;

    bool pump(const std::function<QString()>& label) {
        if (lastEvents_.isValid() && lastEvents_.elapsed() < 50) return !dialog_.wasCanceled();
        if (!dialog_.isVisible() && started_.elapsed() >= kShowAfterMs) dialog_.show();
        if (dialog_.isVisible()) dialog_.setLabelText(label());
        QCoreApplication::processEvents(dialog_.isVisible() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
        lastEvents_.start();
        return !dialog_.wasCanceled();
    }

    QProgressDialog dialog_;
    QElapsedTimer started_;
    QElapsedTimer lastEvents_;
};

// The join's rows as CSV that replaces `path` whole or not at all; a
// cancelled save leaves it as it was.
Status saveCsv(const std::string& path, const Form2& joined, SaveProgress& progress) {
    return Files::replaceStreamed(path, [&](const Files::PieceWriter& write) -> Status {
        CsvWriter csv;
        csv.spillTo(write);
        ProgressSink relay(csv, progress.rowsWritten());
        const Status rows = joined.writeJoinedRows(relay);
        if (relay.cancelled()) return Error{kSaveCancelled.toStdString()};
        csv.flush();
        return rows;
    });
}

// The join's rows as a workbook that replaces `path` whole or not at all.
Status saveWorkbook(const std::string& path, const Form2& joined, SaveProgress& progress) {
    return Files::replaceAtomically(path, [&](const std::string& temporary) -> Status {
        XlsxWriter writer(temporary);
        ProgressSink relay(writer, progress.rowsWritten());
        const Status rows = joined.writeJoinedRows(relay);
        if (relay.cancelled()) return Error{kSaveCancelled.toStdString()};
        // Packing and checking the workbook tells nothing of its progress:
        // it runs beside the window, which stays painted meanwhile.
        const Status closed = progress.runBeside([&writer] { return writer.close(); });
        if (progress.cancelled()) return Error{kSaveCancelled.toStdString()};
        if (!rows) return rows;
        return closed;
    });
}

// The preview's HTML, written in pieces so that a long write shows how far it
// got and can be cancelled, leaving the old file as it was.
Status saveHtml(const std::string& path, std::string_view html, SaveProgress& progress) {
    return Files::replaceStreamed(path, [&](const Files::PieceWriter& write) -> Status {
        constexpr std::size_t kPiece = std::size_t{1} << 22;
        for (std::size_t at = 0; at < html.size(); at += kPiece) {
            if (!progress.keepGoing(at, html.size())) return Error{kSaveCancelled.toStdString()};
            // A failed piece is reported, with its cause, once the writing ends.
            if (!write(html.substr(at, kPiece))) return {};
        }
        return {};
    });
}

// A redrawn name can only collide with an existing preview file; after this
// many collisions in a row something else is wrong and the last name is used.
constexpr int kMaxNameDraws = 1000;
}  // namespace

Form3::Form3(Wizard& wizard) : WizardPage(wizard, QStringLiteral("Form3")) {
    designWindow(QStringLiteral("Preview"), 7920, 7245);

    const ControlBuilder page(this);
    // Created before the browser view so that they lie behind it.
    Text3_0 = page.control<QPlainTextEdit>("Text3", {8400, 120, 2295, 1815});
    // Its designed left edge reaches into the page; it ends at the browser
    // view's right edge so that no strip of raw HTML shows beside the preview.
    Text2 = page.control<QPlainTextEdit>("Text2", {7200, 2040, 600, 4215}, QStringLiteral("Text2"));
    for (QPlainTextEdit* box : {Text3_0, Text2}) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setFocusPolicy(Qt::NoFocus);
    }
    Label1 = page.control<QLabel>("Label1", {120, 60, 7680, 300});
    Label1->setWordWrap(true);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WebBrowser1 = page.control<WebBrowser>("WebBrowser1", {120, 390, 7680, 6225});
    PushButton6 =
        page.button("PushButton6", QStringLiteral("&Save Results"), {3840, 6720, 3960, 405});
    PushButton8 = page.button("PushButton8", QStringLiteral("< &Back"), {120, 6720, 3600, 405});
    CommonDialog1 = CommonDialog(this);

    anchor(Label1, 0, 1, 0, 0);
    anchor(WebBrowser1, 0, 1, 0, 1);
    anchor(Text2, 1, 1, 0, 1);
    anchor(Text3_0, 1, 1, 0, 0);
    anchor(PushButton8, 0, 0, 1, 1);
    anchor(PushButton6, 1, 1, 1, 1);
    ControlBuilder::tabOrder({WebBrowser1, PushButton8, PushButton6});
    setMainButton(PushButton6);
    PushButton6->setFocus();

    connect(WebBrowser1, &WebBrowser::DownloadComplete, this,
            [this] { WebBrowser1_DownloadComplete(); });
    // A render process that dies (out of memory, killed) leaves a grey view
    // behind; the page says so instead, and the next load starts a new one.
    connect(WebBrowser1, &WebBrowser::RenderEnded, this, [this] {
        renderEnded_ = true;
        mDownloadDone = true;
        // Loading anew from inside the view's own notice is not safe; it
        // waits for the event loop.
        QTimer::singleShot(0, this, [this] {
            if (!previewRunning_ && !Desktop::ending()) showPreviewFailed();
        });
    });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { PushButton8_Click(); });
    pointHandOver({PushButton6, PushButton8});
}

void Form3::Form_Load() {
    loadAsLaterPage();
}

void Form3::setText3(std::string text) {
    text3_ = std::move(text);
    Text3_0->setPlainText(shownText(text3_));
}

void Form3::setSummary(const std::string& line) {
    Label1->setText(QString::fromStdString(line));
    Label1->setToolTip(Label1->text());
}

void Form3::copyText3ToText2() {
    text2_ = text3_;
    Text2->setPlainText(shownText(text2_));
}

void Form3::setWaitBounds(double fileSeconds, double loadSeconds) {
    fileWait_ = fileSeconds;
    loadWait_ = loadSeconds;
}

void Form3::setNavigator(std::function<void(const QString&)> navigate) {
    navigate_ = std::move(navigate);
}

void Form3::showEvent(QShowEvent* event) {
    WizardPage::showEvent(event);
    if (!event->spontaneous()) {
        PushButton6->setFocus();
        // The page becomes the active one: render once the action that
        // showed it (the join's hand-over) has finished.
        QTimer::singleShot(0, this, [this] {
            if (isVisible()) Form_Activate();
        });
    }
}

void Form3::Form_Activate() {
    PreviewHTML();
}

void Form3::PreviewHTML() {
    // The waits below let other handlers run; a new activation meanwhile
    // renders again after this one instead of inside it.
    if (previewRunning_) {
        previewAgain_ = true;
        return;
    }
    previewRunning_ = true;
    do {
        previewAgain_ = false;
        runPreview();
    } while (previewAgain_ && !Desktop::ending());
    previewRunning_ = false;
    ++previewsFinished_;
    emit previewFinished();
}

void Form3::runPreview() {
    auto guard = ErrorReport::guard(windowName(), "PreviewHTML");
    std::string folderFailure;

    guard.step(100, [this] { setMousePointer(kHourglass); });
    const std::string path = drawPreviewPath(guard, folderFailure);
    lastPreviewFile_ = path;
    const bool timedOut =
        !writePreviewFile(guard, path, folderFailure) || !loadPreviewFile(guard, path);
    const bool shown = !timedOut && !renderEnded_;
    previewed_.clear();
    previewed_.shrink_to_fit();
    if (!shown && !Desktop::ending()) showPreviewFailed();
    lastPreviewTimedOut_ = !shown;

    if (guard.when(132, [&] { return Files::exists(path); })) Files::remove(path);
    guard.step(134, [this] { setMousePointer(kDefaultPointer); });
}

// A fresh "ps" and eight random digits in the program's temporary folder;
// `folderFailure` says why there is no folder when the path comes back empty.
std::string Form3::drawPreviewPath(GuardedProcedure& guard, std::string& folderFailure) {
    std::string name;
    std::string path;
    for (int draws = 0;; ++draws) {
        guard.step(102, [&] { name = "ps"; });
        int counter = 1;
        while (guard.loopTest(104, [&] { return counter <= 8; })) {
            double r = 0.0;
            guard.step(106, [] { Random::reseed(Clock::secondsSinceMidnight()); });
            guard.step(108, [&] { r = Random::next(); });
            guard.step(110, [&] {
                const int digit = static_cast<int>(std::floor(r * 9.0)) + 1;
                name += std::to_string(std::clamp(digit, 1, 9));
            });
            if (!guard.advance(112, [&] { ++counter; })) break;
        }
        // The preview lives in the program's private temporary folder.
        guard.step(114, [&]() -> Status {
            auto file = TempFolder::file(name + ".htm");
            if (!file) {
                folderFailure = file.error();
                return Error{folderFailure};
            }
            path = file.value();
            return {};
        });
        if (draws >= kMaxNameDraws || !guard.jumpIf(116, [&] { return Files::exists(path); }))
            break;
    }
    return path;
}

// Whether the document is in its preview file, waiting a little for the file
// to show up.
bool Form3::writePreviewFile(GuardedProcedure& guard, const std::string& path,
                             const std::string& folderFailure) {
    guard.step(118, [this] {
        mDownloadDone = false;
        renderEnded_ = false;
        // The whole document stays in Text2 for saving; the view gets no
        // more than it can lay out quickly.
        PreviewExcerpt excerpt = PreviewExcerpt::of(text2_);
        previewed_ = std::move(excerpt.html);
        shownRows_ = excerpt.shownRows;
        totalRows_ = excerpt.totalRows;
    });
    // A failed write (a full disk) may leave part of the document behind;
    // previewing that would show a cut-off result as the join's, so the part
    // goes and the view says that the preview could not be shown.
    const bool written = guard.step(120, [&]() -> Status {
        // Without a folder the report names the folder's trouble, not an empty path.
        if (path.empty()) return Error{folderFailure};
        return Files::writeText(path, previewed_);
    });
    if (!written) {
        Files::remove(path);
        return false;
    }

    const double fileStart = Clock::monotonicSeconds();
    while (guard.loopTest(122, [&] { return Files::find(path).empty(); })) {
        if (Desktop::ending() || Clock::monotonicSeconds() - fileStart >= fileWait_) return false;
        guard.step(124, [] { Desktop::waitForEvents(20); });
    }
    return true;
}

// Whether the browser view finished loading the preview file in time.
bool Form3::loadPreviewFile(GuardedProcedure& guard, const std::string& path) {
    guard.step(126, [&] {
        const QString file = QString::fromStdString(path);
        if (navigate_) {
            navigate_(file);
        } else {
            WebBrowser1->Navigate2(file);
        }
    });
    const double loadStart = Clock::monotonicSeconds();
    // The browser needs about a second per MiB to lay out a large table,
    // so a big result gets a longer wait before it counts as never loading.
    const double loadBound =
        loadWait_ + kLoadSecondsPerMiB * static_cast<double>(previewed_.size()) / (1u << 20);
    while (guard.loopTest(128, [this] { return !mDownloadDone; })) {
        if (Desktop::ending() || Clock::monotonicSeconds() - loadStart >= loadBound) return false;
        guard.step(130, [] { Desktop::waitForEvents(20); });
    }
    return true;
}

void Form3::showPreviewFailed() {
    WebBrowser1->stop();
    WebBrowser1->setHtml(QStringLiteral("<html><body style=\"font-family: Arial, sans-serif\">"
                                        "<p>%1</p></body></html>")
                             .arg(kPreviewFailed));
}

void Form3::PushButton6_Click() {
    auto guard = ErrorReport::guard(windowName(), "PushButton6_Click");
    const QString proposed = defaultSaveName();
    setUpSaveDialog(guard, proposed);
    std::string path;
    SaveFormat format = SaveFormat::Html;
    // No to the replace question brings the dialog back with the name kept.
    int answer = MessageBox::kNo;
    while (answer == MessageBox::kNo) answer = askSaveName(guard, proposed, path, format);
    if (guard.when(130, [&] { return answer == MessageBox::kYes; }) &&
        saveResults(guard, path, format))
        tellSaved(guard, path);
}

// The dialog opens beside file #1 with a name the user can keep.
void Form3::setUpSaveDialog(GuardedProcedure& guard, const QString& proposed) {
    guard.step(106, [&] { CommonDialog1.FileName = proposed; });
    guard.step(108, [this] { CommonDialog1.DialogTitle = QStringLiteral("Output File"); });
    guard.step(110, [this] {
        CommonDialog1.Filter = QStringLiteral(
            "HTML Files (*.htm)|*.htm|Excel Workbook (*.xlsx)|*.xlsx|CSV Files (*.csv)|*.csv|"
            "All Files (*)|*|");
    });
}

// A missing folder, a folder without permission or a full disk is the user's
// to mend: a warning naming the path and the cause. The workbook is made from
// the join's rows, not parsed back out of the HTML, so every cell keeps its
// text exactly.
bool Form3::saveResults(GuardedProcedure& guard, const std::string& path, SaveFormat format) {
    bool written = false;
    guard.step(132, [&] {
        SaveProgress progress(this);
        const Status saved = format == SaveFormat::Workbook
                                 ? saveWorkbook(path, wizard().form2(), progress)
                             : format == SaveFormat::Csv ? saveCsv(path, wizard().form2(), progress)
                                                         : saveHtml(path, text2_, progress);
        written = saved.ok();
        // A cancelled save is the user's choice: the old file stays, unmentioned.
        if (!written && QString::fromStdString(saved.error()) != kSaveCancelled)
            showSaveFailed(path, saved.error());
    });
    return written;
}

void Form3::tellSaved(GuardedProcedure& guard, const std::string& path) {
    guard.step(134, [&] {
        MessageBox::show(
            QStringLiteral("Done. The results were saved to\n") + QString::fromStdString(path),
            MessageBox::kOkOnly, {}, this);
    });
}

int Form3::askSaveName(GuardedProcedure& guard, const QString& proposed, std::string& path,
                       SaveFormat& format) {
    int answer = 0;
    // A cancel is the user's choice, never an application error.
    guard.step(112, [this]() -> Status {
        // The proposed name is no answer: a cancel must leave no name.
        CommonDialog1.CancelError = true;
        const Status shown = CommonDialog1.ShowSave();
        if (!shown && QString::fromStdString(shown.error()) == CommonDialog::kCancelDescription) {
            CommonDialog1.FileName.clear();
            return {};
        }
        return shown;
    });
    guard.step(114, [this] { CommonDialog1.CancelError = true; });
    guard.step(116, [&] {
        path = CommonDialog1.FileName.toStdString();
        if (!path.empty())
            std::tie(path, format) =
                savedAs(path, CommonDialog1.FilterIndex, proposed.toStdString());
    });
    if (guard.when(118, [&] { return !path.empty(); })) {
        if (guard.when(120, [&] { return Files::exists(path); })) {
            guard.step(122, [&] {
                answer =
                    MessageBox::show(QStringLiteral("Are you sure you wish to overwrite ") +
                                         QString::fromStdString(path) + QStringLiteral(" ?"),
                                     MessageBox::kYesNo | MessageBox::kDefaultButton2, {}, this);
            });
            // The old file is not deleted first: the write replaces it in one
            // step, so a failed write leaves it as it was.
        } else {
            guard.step(128, [&] { answer = MessageBox::kYes; });
        }
    }
    if (answer == MessageBox::kNo) CommonDialog1.FileName = QString::fromStdString(path);
    return answer;
}

// Beside file #1; for a page from the web, in the folder last browsed.
QString Form3::defaultSaveName() {
    const QString source = wizard().form1().Text1->text();
    QString folder;
    if (WebAddress::isWeb(source.trimmed().toStdString())) {
        folder = QString::fromStdString(SettingsStore::read(
            SettingsStore::kApplication, SettingsStore::kSection, Form1::kLastFolderKey, ""));
    } else if (const QFileInfo file(PathBox::pathOf(source)); !source.isEmpty()) {
        folder = file.absolutePath();
    }
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    return QDir(folder).filePath(kSaveName);
}

void Form3::showSaveFailed(const std::string& path, const std::string& cause) {
    MessageBox::show(QStringLiteral("The results could not be saved to\n") +
                         QString::fromStdString(path) + QStringLiteral("\n\n") +
                         QString::fromStdString(cause),
                     MessageBox::kExclamation, {}, this);
}

void Form3::PushButton8_Click() {
    auto guard = ErrorReport::guard(windowName(), "PushButton8_Click");
    guard.step(100, [this] { openPage(wizard().form2()); });
    guard.step(102, [this] { hide(); });
}

}  // namespace korvelin
