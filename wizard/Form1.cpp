#include "wizard/Form1.h"

#include <QApplication>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include "platform/Application.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/Twips.h"
#include "wizard/ErrorReport.h"
#include "wizard/Form2.h"
#include "wizard/LookAndFeel.h"
#include "wizard/SharedRoutines.h"
#include "wizard/Splash.h"
#include "wizard/Wizard.h"

namespace korvelin {

namespace {
QGroupBox* frame(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(geometry);
    LookAndFeel::paintBackground(*f, LookAndFeel::kDesignedWhite);
    return f;
}

PathBox* pathBox(QWidget* parent, const char* name, QRect geometry) {
    auto* box = new PathBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

PushButton* button(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* b = new PushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    LookAndFeel::stylePushButton(*b);
    return b;
}
}  // namespace

Form1::Form1(Wizard& wizard)
    : WizardPage(wizard, QStringLiteral("Form1")),
      reader_(std::make_unique<SourceFilesAction>(static_cast<SourceFilesAction::Host&>(*this))),
      progressTimer_(std::make_unique<QTimer>()) {
    setWindowTitle(QStringLiteral("Korvelin"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(Twips::size(8040, 2400));

    Frame1 =
        frame(this, "Frame1", QStringLiteral("HTML File #1"), Twips::rect(120, 120, 7800, 800));
    Text1 = pathBox(Frame1, "Text1", Twips::rect(240, 300, 6600, 345));
    PushButton4 =
        button(Frame1, "PushButton4", QStringLiteral("..."), Twips::rect(6960, 300, 600, 345));
    Frame2 =
        frame(this, "Frame2", QStringLiteral("HTML File #2"), Twips::rect(120, 960, 7800, 800));
    Text2 = pathBox(Frame2, "Text2", Twips::rect(240, 300, 6600, 345));
    PushButton6 =
        button(Frame2, "PushButton6", QStringLiteral("..."), Twips::rect(6960, 300, 600, 345));

    // Off the visible area, first in the tab order: it holds the focus when
    // the page opens, so no visible control shows a focus mark.
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(Twips::rect(-720, 2640, 615, 495));
    Command1->setAutoDefault(false);

    CommonDialog1 = CommonDialog(this);
    chkNext = button(this, "chkNext", QStringLiteral("Next >"), Twips::rect(4080, 1860, 3840, 405));
    PushButton1 = button(this, "PushButton1", QStringLiteral("Load Sample/Example Files"),
                         Twips::rect(120, 1875, 3840, 405));

    setTabOrder(Command1, Text2);
    setTabOrder(Text2, PushButton6);
    setTabOrder(PushButton6, Text1);
    setTabOrder(Text1, PushButton4);
    setTabOrder(PushButton4, chkNext);
    setTabOrder(chkNext, PushButton1);
    Command1->setFocus();

    connect(PushButton4, &QPushButton::clicked, this, [this] { PushButton4_Click(); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(); });
    connect(chkNext, &QPushButton::clicked, this, [this] { chkNext_Click(); });

    for (PushButton* b : {chkNext, PushButton1, PushButton4, PushButton6}) {
        connect(b, &PushButton::mouseMove, this, [this] { hover(kCustomPointer); });
    }
    hoverSurface(Frame1, kDefaultPointer);
    hoverSurface(Frame2, kDefaultPointer);

    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressDelayMs);
    connect(progressTimer_.get(), &QTimer::timeout, this, [this] {
        if (!readerRunning_) return;
        if (!progress_) {
            progress_ = new QProgressDialog(this);
            progress_->setObjectName(QStringLiteral("ReadProgress"));
            progress_->setWindowTitle(QStringLiteral("Korvelin"));
            progress_->setCancelButton(nullptr);
            progress_->setRange(0, 0);
            progress_->setMinimumDuration(0);
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
            progress_->setWindowModality(Qt::WindowModal);
        }
        progress_->setLabelText(progressLabel_);
        progress_->show();
    });
}

Form1::~Form1() = default;

void Form1::Form_Load() {
    ApplySkin(*this);
    CenterForm(*this);
    setWindowTitle(QStringLiteral("Korvelin"));
    setWindowIcon(LookAndFeel::applicationIcon());
    LookAndFeel::loadPointerImage(*this);
    OpenHomePageAtRandom();
    wizard().splash().SplashShow();
}

void Form1::browse(PathBox* box, const char* procedure, const QString& filter) {
    auto guard = ErrorReport::guard(windowName(), procedure);
    guard.step(100, [this] { CommonDialog1.FileName.clear(); });
    guard.step(102, [this] { CommonDialog1.Flags = 2621441; });
    guard.step(104, [this] { CommonDialog1.DialogTitle = QStringLiteral("Select Excel File"); });
    guard.step(106, [&] { CommonDialog1.Filter = filter; });
    guard.step(108, [this] { return CommonDialog1.ShowOpen(); });
    if (guard.jumpIf(110, [this] { return CommonDialog1.FileName.isEmpty(); })) return;
    guard.step(112, [&] { box->setText(CommonDialog1.FileName); });
}

void Form1::PushButton4_Click() {
    browse(Text1, "PushButton4_Click", QStringLiteral("All HTML Files (*.htm)|*.htm*|"));
}

void Form1::PushButton6_Click() {
    browse(Text2, "PushButton6_Click", QStringLiteral("All HTML Files (*.htm*)|*.htm*|"));
}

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
    beginBusy();
    reader_->run(Text1->text().toStdString(), Text2->text().toStdString());
    endBusy();
}

void Form1::clearTableList(int side) {
    wizard().form2().clearTables(side);
}

void Form1::addTableListEntry(int side, const std::string& entry) {
    wizard().form2().addTable(side, QString::fromStdString(entry));
}

int Form1::tableListCount(int side) const {
    return const_cast<Form1*>(this)->wizard().form2().tableCount(side);
}

void Form1::selectTableListEntry(int side, int index) {
    wizard().form2().selectTable(side, index);
}
RowStore& Form1::rowStore() {
    return wizard().form2().rowStore();
}
void Form1::showJoinOptionsPage() {
    wizard().form2().show();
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

void Form1::loadingChanged(const TableLoadProgress& progress) {
    if (progress.loading) showProgress(progress.file, QString::fromStdString(progress.path));
}

void Form1::setProgressDelay(int milliseconds) {
    progressTimer_->setInterval(milliseconds);
}

void Form1::beginBusy() {
    readerRunning_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    progressTimer_->start();
}

void Form1::showProgress(int side, const QString& path) {
    progressLabel_ =
        QStringLiteral("Reading HTML File #%1:\n%2").arg(side).arg(QFileInfo(path).fileName());
    if (progress_) progress_->setLabelText(progressLabel_);
    emit readingFile(side, path);
}

void Form1::endBusy() {
    progressTimer_->stop();
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    QApplication::restoreOverrideCursor();
    readerRunning_ = false;
    emit readerFinished();
}

}  // namespace korvelin
