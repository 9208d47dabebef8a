#pragma once
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>
#include <string>

#include "platform/gui/CommonDialog.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/WebBrowser.h"
#include "wizard/WizardPage.h"

namespace korvelin {

class GuardedProcedure;

// The formats of the save filter, in its order ("All Files" saves HTML).
enum class SaveFormat { Html = 1, Workbook = 2, Csv = 3 };

// The preview-and-save page: shows the join's result document in a browser
// view and saves it where the user says.
class Form3 : public WizardPage {
    Q_OBJECT
public:
    // How long the preview waits for its file to appear and for the view to
    // finish loading it, before it gives up and says so.
    static constexpr double kFileWaitSeconds = 2.0;
    static constexpr double kLoadWaitSeconds = 30.0;
    static constexpr double kLoadSecondsPerMiB = 3.0;  // added to the wait per MiB of document

    static inline const QString kSaveName = QStringLiteral("Join Results.htm");
    static inline const QString kPreviewFailed = QStringLiteral("The preview could not be shown.");

    explicit Form3(Wizard& wizard);

    void Form_Load();

    // The document, exactly as the join handed it over: Text3(0), and Text2,
    // which is previewed and saved. The text boxes show the same text.
    void setText3(std::string text);
    void copyText3ToText2();
    // The line above the preview on what the join did; "" leaves it blank.
    void setSummary(const std::string& line);
    const std::string& text2() const { return text2_; }
    const std::string& text3() const { return text3_; }

    void PreviewHTML();
    void PushButton6_Click();
    void PushButton8_Click();

    bool previewRunning() const { return previewRunning_; }
    // Path of the last preview file; it is gone again once the view loaded it.
    const std::string& lastPreviewFile() const { return lastPreviewFile_; }
    // Whether the last preview could not be shown: a wait ran out, or its
    // file could not be written.
    bool lastPreviewTimedOut() const { return lastPreviewTimedOut_; }
    int previewsFinished() const { return previewsFinished_; }
    // Rows of the last preview's document, and how many of them it showed.
    std::size_t previewShownRows() const { return shownRows_; }
    std::size_t previewTotalRows() const { return totalRows_; }

    // Test seams: the bounds of the waits, and what opening the preview file
    // does (by default the browser view's Navigate2).
    void setWaitBounds(double fileSeconds, double loadSeconds);
    void setNavigator(std::function<void(const QString& path)> navigate);

    QLabel* Label1;  // what the join did
    WebBrowser* WebBrowser1;
    QPlainTextEdit* Text3_0;  // element 0 of the Text3 array
    QPlainTextEdit* Text2;
    PushButton* PushButton6;  // "Save Results"
    PushButton* PushButton8;  // "< Back"
    CommonDialog CommonDialog1;
    bool mDownloadDone = false;

signals:
    void previewFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // "Save Results", in its parts: the dialog's name, title and filter; the
    // dialog and the replace question: Yes, No (asked again) or 0 for no
    // name; the save in the chosen format (false when nothing was written);
    // and the word that it is done.
    void setUpSaveDialog(GuardedProcedure& guard, const QString& proposed);
    int askSaveName(GuardedProcedure& guard, const QString& proposed, std::string& path,
                    SaveFormat& format);
    bool saveResults(GuardedProcedure& guard, const std::string& path, SaveFormat format);
    void tellSaved(GuardedProcedure& guard, const std::string& path);
    void Form_Activate();
    void WebBrowser1_DownloadComplete() { mDownloadDone = true; }
    void runPreview();
    std::string drawPreviewPath(GuardedProcedure& guard, std::string& folderFailure);
    bool writePreviewFile(GuardedProcedure& guard, const std::string& path,
                          const std::string& folderFailure);
    bool loadPreviewFile(GuardedProcedure& guard, const std::string& path);
    void showPreviewFailed();
    QString defaultSaveName();
    void showSaveFailed(const std::string& path, const std::string& cause);

    std::string text3_;
    std::string text2_;
    std::string lastPreviewFile_;
    std::string previewed_;  // what the view is given: Text2 or its first rows
    std::size_t shownRows_ = 0;
    std::size_t totalRows_ = 0;
    bool renderEnded_ = false;
    bool previewRunning_ = false;
    bool previewAgain_ = false;
    bool lastPreviewTimedOut_ = false;
    int previewsFinished_ = 0;
    double fileWait_ = kFileWaitSeconds;
    double loadWait_ = kLoadWaitSeconds;
    std::function<void(const QString&)> navigate_;
};

}  // namespace korvelin
