#pragma once
#include <QString>
#include <deque>
#include <optional>
#include <vector>

#include "base/Result.h"

class QWidget;

namespace korvelin {

// The open and save file dialog, used the same way by every caller: set
// FileName to "", set Flags (open only), DialogTitle and Filter, call
// ShowOpen or ShowSave, read FileName. A cancel leaves FileName as it was,
// or fails with "Cancel was selected." when CancelError is set. The dialog
// asks nothing about overwriting; callers ask their own question.
class CommonDialog {
public:
    QString FileName;
    QString DialogTitle;
    // "description|pattern|description|pattern|…", every item followed by "|".
    QString Filter;
    // The filter shown first, from 1, and after a show the one the user chose.
    int FilterIndex = 1;
    int Flags = 0;
    bool CancelError = false;

    explicit CommonDialog(QWidget* parent = nullptr) : parent_(parent) {}

    Status ShowOpen();
    Status ShowSave();

    // "All HTML Files (*.htm)|*.htm*|" → "All HTML Files (*.htm) (*.htm*)", one
    // Qt filter per pair; patterns separated by ";" become Qt's blanks.
    static QString qtFilter(const QString& filter);

    // `name` with the extension of the first pattern of a Qt filter item
    // ("HTML Files (*.htm)"), when it has none of its own and the pattern names one.
    static QString withFilterExtension(const QString& name, const QString& qtFilterItem);

    static inline const QString kCancelDescription = QStringLiteral("Cancel was selected.");

    // Test seam. While it is on, no dialog is ever shown: each show takes the
    // next queued answer (an empty name is a cancel; a filter index of 0
    // leaves FilterIndex as it was), or cancels when none is queued, and is
    // recorded.
    struct Shown {
        bool save;
        QString title;
        QString filter;
        int flags;
        QString proposedName;  // FileName as the dialog opened
    };
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(const QString& fileName, int filterIndex = 0);
    static std::vector<Shown>& shown();
    static void resetTestRecords();

private:
    Status show(bool save);

    QWidget* parent_;
};

}  // namespace korvelin
