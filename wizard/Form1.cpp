/*
 * The source-files page, where the user picks two HTML files by browsing, typing or loading the
 * samples. "Next >" checks both paths and then runs SourceFilesAction, which reports back through
 * this page's Host overrides: they fill Form2's table lists, switch to that page and report
 * failures. During a read, beginBusy sets a busy cursor and starts a single-shot timer. If the
 * read is still running when the timer fires, a window-modal progress dialog shows the label that
 * showProgress keeps current. endBusy takes all of this down and emits readerFinished.
 */
#include "wizard/Form1.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "platform/Application.h"
#include "platform/WebAddress.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/SettingsStore.h"
#include "wizard/ControlBuilder.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form2.h"
#include "wizard/HomePage.h"
#include "wizard/LookAndFeel.h"
#include "wizard/Splash.h"
#include "wizard/WindowPlacement.h"
#include "wizard/Wizard.h"

namespace korvelin {

// The reader is given this page as its Host. The timer has no Qt parent and lives exactly as long
// as the unique_ptr holding it.
Form1::Form1(Wizard& wizard)
    : WizardPage(wizard, QStringLiteral("Form1")),
      reader_(std::make_unique<SourceFilesAction>(static_cast<SourceFilesAction::Host&>(*this))),
      progressTimer_(std::make_unique<QTimer>()) {
    designWindow(QStringLiteral("Korvelin"), 8040, 2400);
    buildControls();

    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Click(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    connect(chkNext, &QPushButton::clicked, this, [this] { chkNext_Click(); });

    pointHandOver({chkNext, PushButton1, PushButton4, PushButton6});
    hoverSurface(Frame1, kDefaultPointer);
    hoverSurface(Frame2, kDefaultPointer);

    // Single-shot, so a read gets its dialog at most once; beginBusy starts the timer and endBusy
    // stops it.
    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressDelayMs);
    connect(progressTimer_.get(), &QTimer::timeout, this, [this] { showProgressDialog(); });
}

void Form1::buildControls() {
    const ControlBuilder page(this);
    Frame1 = page.frame("Frame1", QStringLiteral("HTML File #1"), {120, 120, 7800, 800});
    const ControlBuilder frame1(Frame1);
    // The text boxes and browse buttons are built with the frames' builders, so their places are
    // measured inside their frame.
    Text1 = frame1.control<PathBox>("Text1", {240, 300, 6600, 345});
    PushButton4 = frame1.button("PushButton4", QStringLiteral("..."), {6960, 300, 600, 345});

    Frame2 = page.frame("Frame2", QStringLiteral("HTML File #2"), {120, 960, 7800, 800});
    const ControlBuilder frame2(Frame2);
    Text2 = frame2.control<PathBox>("Text2", {240, 300, 6600, 345});
    PushButton6 = frame2.button("PushButton6", QStringLiteral("..."), {6960, 300, 600, 345});

    CommonDialog1 = CommonDialog(this);
    chkNext = page.button("chkNext", QStringLiteral("&Next >"), {4080, 1860, 3840, 405});
    PushButton1 = page.button("PushButton1", QStringLiteral("&Load Sample/Example Files"),
                              {120, 1875, 3840, 405});

    for (QWidget* w : std::initializer_list<QWidget*>{Frame1, Frame2, Text1, Text2})
        anchor(w, 0, 1, 0, 0);
    for (QWidget* w : {PushButton4, PushButton6}) anchor(w, 1, 1, 0, 0);
    anchor(chkNext, 1, 1, 1, 1);
    anchor(PushButton1, 0, 0, 1, 1);

    // The order on screen: file #1, file #2, then the buttons below.
    ControlBuilder::tabOrder({Text1, PushButton4, Text2, PushButton6, PushButton1, chkNext});
    // As on the options page, the main button is the one Enter presses.
    setMainButton(chkNext);
    Text1->setFocus();
}

// A read that outlasts the delay shows a dialog saying which file it reads.
void Form1::showProgressDialog() {
    // A timeout that arrives after the read has ended shows nothing.
    if (!readerRunning_) return;
    // The dialog is made once per read; endBusy deletes it, so the next read builds a new one.
    if (!progress_) {
        progress_ = new QProgressDialog(this);
        progress_->setObjectName(QStringLiteral("ReadProgress"));
        progress_->setWindowTitle(QStringLiteral("Korvelin"));
        progress_->setCancelButtonText(QStringLiteral("Cancel"));
        // Cancel and Esc stop the reading; the page stays as it was.
        connect(progress_, &QProgressDialog::canceled, this, [this] { reader_->cancel(); });
        // A 0–0 range gives a busy indicator without a percentage. The minimum duration is zero
        // because the timer has already waited. With auto close and reset off, the dialog stays
        // until endBusy hides it.
        progress_->setRange(0, 0);
        progress_->setMinimumDuration(0);
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
        progress_->setWindowModality(Qt::WindowModal);
    }
    // The label may have been set by showProgress before the dialog existed.
    progress_->setLabelText(progressLabel_);
    progress_->show();
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    ApplySkin(*this);
    WindowPlacement::centre(*this);
    setWindowTitle(QStringLiteral("Korvelin"));
    setWindowIcon(LookAndFeel::applicationIcon());
    loadPointerImage();
    HomePage::openAtRandom();
    wizard().splash().SplashShow();
}

// Each step carries a number, which is what the error box reports as the line if that step fails.
void Form1::browse(PathBox* box, const char* procedure, const QString& filter) {
    auto guard = ErrorReport::guard(windowName(), procedure);
    // The dialog opens in the folder last browsed, kept in the settings file.
    guard.step(100, [this] {
        CommonDialog1.FileName = QString::fromStdString(SettingsStore::read(
            SettingsStore::kApplication, SettingsStore::kSection, kLastFolderKey, ""));
    });
    guard.step(102, [this] { CommonDialog1.Flags = 2621441; });
    guard.step(104, [this] { CommonDialog1.DialogTitle = QStringLiteral("Select HTML File"); });
    // The filter is a list of "description|pattern|" pairs; for example, "All HTML Files
    // (*.htm*)|*.htm*|" becomes "All HTML Files (*.htm*)|*.htm*|All Files (*)|*|".
    guard.step(106, [&] { CommonDialog1.Filter = filter + QStringLiteral("All Files (*)|*|"); });
    // Holds the name loaded from the settings. If the dialog leaves the name empty or unchanged,
    // browse returns with the box and the settings as they were.
    const QString before = CommonDialog1.FileName;
    guard.step(108, [this] { return CommonDialog1.ShowOpen(); });
    if (guard.jumpIf(110, [&] {
            return CommonDialog1.FileName.isEmpty() || CommonDialog1.FileName == before;
        })) {
        return;
    }
    // Remembering is a convenience: a settings file that cannot be written
    // does not stand in the way of the chosen file.
    (void)SettingsStore::write(SettingsStore::kApplication, SettingsStore::kSection, kLastFolderKey,
                               QFileInfo(CommonDialog1.FileName).absolutePath().toStdString());
    // Only now does the box change. The saved folder is the chosen file's folder, e.g.
    // "/home/u/data" for "/home/u/data/a.htm".
    guard.step(112, [&] { box->setText(CommonDialog1.FileName); });
}

void Form1::PushButton4_Click() {
    browse(Text1, "PushButton4_Click", QStringLiteral("All HTML Files (*.htm)|*.htm*|"));
}

void Form1::PushButton6_Click() {
    browse(Text2, "PushButton6_Click", QStringLiteral("All HTML Files (*.htm*)|*.htm*|"));
}

// This only fills the boxes with table1.htm and table2.htm from the application's folder; nothing
// is read until "Next >".
void Form1::PushButton1_Click() {
    auto guard = ErrorReport::guard(windowName(), "PushButton1_Click");
    guard.step(100, [this] {
        Text1->setText(QString::fromStdString(Application::folder() + "/table1.htm"));
    });
    guard.step(102, [this] {
        Text2->setText(QString::fromStdString(Application::folder() + "/table2.htm"));
    });
}

void Form1::chkNext_Click() {
    // A press while a read is under way (its waits let clicks through) is
    // ignored: one read at a time.
    if (readerRunning_ || reader_->running()) return;
    // Paths are checked before the busy state begins, so a refused path leaves no cursor or timer
    // to undo.
    if (!sourcesReadable()) return;
    beginBusy();
    // run returns only after the read is over, with its waits passing through
    // processPendingEvents, so endBusy can follow at once.
    reader_->run(Text1->path().toStdString(), Text2->path().toStdString());
    endBusy();
}

// Says which box names no readable file, and why, before anything is read;
// the page stays as it is.
bool Form1::sourcesReadable() {
    // Numbers the boxes 1 and 2 for the message. The first box with a problem ends the check, so
    // at most one message appears.
    int side = 1;
    for (PathBox* box : {Text1, Text2}) {
        const QString problem = PathBox::problemWith(box->path());
        if (!problem.isEmpty()) {
            MessageBox::show(QStringLiteral("HTML File #%1: %2").arg(side).arg(problem),
                             MessageBox::kExclamation, {}, this);
            box->setFocus();
            return false;
        }
        ++side;
    }
    return true;
}

void Form1::clearTableList(int side) {
    wizard().form2().clearTables(side);
}

void Form1::addTableListEntry(int side, int table, const std::string& entry) {
    wizard().form2().addTable(side, table, QString::fromStdString(entry));
}

int Form1::tableListCount(int side) const {
    // The cast lets this const override reach Form2 through wizard(); the count itself only reads.
    return const_cast<Form1*>(this)->wizard().form2().tableCount(side);
}

void Form1::selectTableListEntry(int side, int index) {
    wizard().form2().selectTable(side, index);
}
RowStore& Form1::rowStore() {
    return wizard().form2().rowStore();
}
void Form1::showJoinOptionsPage() {
    openPage(wizard().form2());
}
void Form1::hideSourceFilesPage() {
    hide();
}

void Form1::processPendingEvents() {
    // Short sleeps between passes: the wait is for another thread, and a
    // busy loop would take the processor from it.
    Desktop::waitForEvents(5);
}

void Form1::reportFailure(const std::string& description, const std::string& locationTag,
                          int step) {
    ErrorReport::show(description, locationTag, step);
}

// Updates whose loading flag is off change nothing here; the dialog is taken down by endBusy.
void Form1::loadingChanged(const TableLoadProgress& progress) {
    if (progress.loading)
        showProgress(progress.file, QString::fromStdString(progress.path), progress.received);
}

void Form1::setProgressDelay(int milliseconds) {
    progressTimer_->setInterval(milliseconds);
}

void Form1::beginBusy() {
    // The flag is set before the timer starts, so the timeout's check sees a running read. The
    // override cursor is undone once, in endBusy.
    readerRunning_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    progressTimer_->start();
}

// A web page is named by its whole address, and counts what has come so far.
void Form1::showProgress(int side, const QString& path, std::uint64_t received) {
    // With side 2, path "/d/t.htm" and 1536 bytes received, the label reads "Reading HTML File
    // #2:\nt.htm\n2 KB received", since (1536+1023)/1024 = 2. From 1048576 bytes on, it shows MB
    // with one decimal, e.g. 3145728 gives "3.0 MB".
    const bool web = WebAddress::isWeb(path.toStdString());
    progressLabel_ = QStringLiteral("Reading HTML File #%1:\n%2")
                         .arg(side)
                         .arg(web ? path : QFileInfo(path).fileName());
    if (received >= (1u << 20)) {
        progressLabel_ +=
            QStringLiteral("\n%1 MB received").arg(double(received) / (1 << 20), 0, 'f', 1);
    } else if (received > 0) {
        progressLabel_ += QStringLiteral("\n%1 KB received").arg((received + 1023) / 1024);
    }
    // Without a dialog, the label waits in progressLabel_ until showProgressDialog uses it.
    if (progress_) progress_->setLabelText(progressLabel_);
    // Only an update with nothing received yet emits readingFile.
    if (received == 0) emit readingFile(side, path);
}

void Form1::endBusy() {
    // The timer is stopped first, so no dialog can appear after the read.
    progressTimer_->stop();
    if (progress_) {
        progress_->hide();
        // deleteLater defers the deletion to the event loop, so a dialog whose canceled signal is
        // still being handled is not destroyed under it.
        progress_->deleteLater();
        progress_ = nullptr;
    }
    QApplication::restoreOverrideCursor();
    // The flag is cleared before readerFinished, so listeners see readerRunning() as false.
    readerRunning_ = false;
    emit readerFinished();
}

}  // namespace korvelin
