#include "platform/gui/CommonDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace korvelin {

namespace {
struct Seam {
    bool on = false;
    std::deque<std::pair<QString, int>> answers;
    std::vector<CommonDialog::Shown> shown;
};
Seam& seam() {
    static Seam s;
    return s;
}
}  // namespace

void CommonDialog::setTestMode(bool on) {
    seam().on = on;
}
bool CommonDialog::testMode() {
    return seam().on;
}
void CommonDialog::queueAnswer(const QString& fileName, int filterIndex) {
    seam().answers.emplace_back(fileName, filterIndex);
}
std::vector<CommonDialog::Shown>& CommonDialog::shown() {
    return seam().shown;
}
void CommonDialog::resetTestRecords() {
    seam().answers.clear();
    seam().shown.clear();
}

QString CommonDialog::qtFilter(const QString& filter) {
    const QStringList items = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        QString description = items[i].trimmed();
        QStringList patterns = items[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        const QString patternText = patterns.join(QLatin1Char(' '));
        // Qt shows the patterns in brackets after the description, so a
        // bracket of patterns that the description brings is dropped rather
        // than shown twice (or, worse, as a pattern that is not the one used).
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (description.endsWith(QLatin1Char(')')) && open >= 0) {
            const QString inside = description.mid(open + 1, description.size() - open - 2);
            if (inside.contains(QLatin1Char('*')) || inside.contains(QLatin1Char('?'))) {
                description = description.left(open).trimmed();
            }
        }
        if (description.isEmpty()) description = patternText;
        filters << description + QStringLiteral(" (") + patternText + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

Status CommonDialog::ShowOpen() {
    return show(false);
}
Status CommonDialog::ShowSave() {
    return show(true);
}

QString CommonDialog::withFilterExtension(const QString& name, const QString& qtFilterItem) {
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    // "HTML Files (*.htm *.html)": the first pattern's extension, if it names one.
    const qsizetype open = qtFilterItem.lastIndexOf(QLatin1Char('('));
    QString patterns = qtFilterItem.mid(open + 1);
    if (patterns.endsWith(QLatin1Char(')'))) patterns.chop(1);
    const QString first = patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    const QString extension = first.mid(1);  // ".htm" of "*.htm"
    if (!first.startsWith(QStringLiteral("*.")) || extension.contains(QLatin1Char('*')) ||
        extension.contains(QLatin1Char('?'))) {
        return name;
    }
    return name + extension;
}

Status CommonDialog::show(bool save) {
    QString chosen;
    if (seam().on) {
        seam().shown.push_back({save, DialogTitle, Filter, Flags, FileName});
        if (!seam().answers.empty()) {
            chosen = seam().answers.front().first;
            if (!chosen.isEmpty() && seam().answers.front().second > 0)
                FilterIndex = seam().answers.front().second;
            seam().answers.pop_front();
        }
    } else {
        const QString filter = qtFilter(Filter);
        const QStringList filters = filter.split(QStringLiteral(";;"));
        QString selected = filters.value(FilterIndex - 1);
        // The read-only box of the flags has no counterpart here; the other
        // flags only ask for the long-name, explorer-style dialog we always have.
        if (save) {
            chosen = QFileDialog::getSaveFileName(parent_, DialogTitle, FileName, filter, &selected,
                                                  QFileDialog::DontConfirmOverwrite);
        } else {
            chosen =
                QFileDialog::getOpenFileName(parent_, DialogTitle, FileName, filter, &selected);
        }
        if (!chosen.isEmpty() && filters.contains(selected))
            FilterIndex = static_cast<int>(filters.indexOf(selected)) + 1;
    }
    if (chosen.isEmpty()) {
        if (CancelError) return Error{kCancelDescription.toStdString()};
        return {};
    }
    // A name typed without an extension gets the chosen filter's, as other
    // programs on the desktop do.
    const QStringList filters = qtFilter(Filter).split(QStringLiteral(";;"));
    const QString chosenFilter = filters.value(FilterIndex - 1, filters.value(0));
    FileName = save ? withFilterExtension(chosen, chosenFilter) : chosen;
    return {};
}

}  // namespace korvelin
