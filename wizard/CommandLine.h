#pragma once
#include <QString>
#include <QStringList>

namespace korvelin {

// The files named on the program's command line: `korvelin [FILE1 [FILE2]]`,
// as a shell, a file manager ("Open With") or a drop on the program's icon
// gives them. Qt's own options are taken out before.
struct CommandLine {
    QStringList files;  // absolute paths, or addresses (file:, http:, …) as given
    QString error;      // why the line is refused, for the user; "" when it is not

    // `arguments` without the program's name. Relative paths are taken from
    // `workingFolder`.
    static CommandLine parse(const QStringList& arguments, const QString& workingFolder);

    static const char* const kUsage;
};

}  // namespace korvelin
