#pragma once
#include <QGroupBox>
#include <QPushButton>
#include <memory>

#include "actions/SourceFilesAction.h"
#include "platform/gui/CommonDialog.h"
#include "platform/gui/PushButton.h"
#include "wizard/PathBox.h"
#include "wizard/WizardPage.h"

class QProgressDialog;

namespace korvelin {

// The source-files page and the program's start window: the two HTML files,
// picked by browsing, typing, dropping or as the samples, and "Next >", which
// reads them and moves on to the join-options page.
class Form1 : public WizardPage, private SourceFilesAction::Host {
    Q_OBJECT
public:
    // Settings key of the folder the browse dialogs open in.
    static inline const std::string kLastFolderKey = "LastFolder";
    // The reader's progress dialog appears when a read takes longer than this.
    static constexpr int kProgressDelayMs = 1000;

    explicit Form1(Wizard& wizard);
    ~Form1() override;

    // The start-up sequence; the window is shown after it.
    void Form_Load();

    void PushButton4_Click();
    void PushButton6_Click();
    void PushButton1_Click();
    void chkNext_Click();

    bool readerRunning() const { return readerRunning_; }
    // Test seam: how long a read runs before its progress dialog appears.
    void setProgressDelay(int milliseconds);
    // The progress dialog of the running read, if it is up.
    QProgressDialog* progressDialog() const { return progress_; }

    QGroupBox* Frame1;  // "HTML File #1"
    PathBox* Text1;
    PushButton* PushButton4;
    QGroupBox* Frame2;  // "HTML File #2"
    PathBox* Text2;
    PushButton* PushButton6;
    CommonDialog CommonDialog1;
    PushButton* chkNext;      // "Next >"
    PushButton* PushButton1;  // "Load Sample/Example Files"

signals:
    // A read has started on a file (1 or 2) and ended.
    void readingFile(int side, const QString& path);
    void readerFinished();

private:
    void buildControls();
    void showProgressDialog();
    void browse(PathBox* box, const char* procedure, const QString& filter);
    bool sourcesReadable();

    // The "Next >" action's view of the pages.
    void clearTableList(int side) override;
    void addTableListEntry(int side, int table, const std::string& entry) override;
    int tableListCount(int side) const override;
    void selectTableListEntry(int side, int index) override;
    RowStore& rowStore() override;
    void showJoinOptionsPage() override;
    void hideSourceFilesPage() override;
    void processPendingEvents() override;
    void reportFailure(const std::string& description, const std::string& locationTag,
                       int step) override;
    void loadingChanged(const TableLoadProgress& progress) override;

    void beginBusy();
    void showProgress(int side, const QString& path, std::uint64_t received);
    void endBusy();

    std::unique_ptr<SourceFilesAction> reader_;
    bool readerRunning_ = false;
    QProgressDialog* progress_ = nullptr;
    QString progressLabel_;
    std::unique_ptr<class QTimer> progressTimer_;
};

}  // namespace korvelin
