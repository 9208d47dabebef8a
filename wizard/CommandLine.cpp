/*
 * Turns the program's arguments into at most two file entries, or into a message saying why the
 * command line is refused. Options end at "--", and any other argument that starts with a dash
 * stops the parse. Each remaining argument is kept as given if it is an address, or becomes an
 * absolute, cleaned path resolved from the working folder. The first problem found ends the parse:
 * its text goes into error, and files keeps whatever was taken before it. kUsage is the help text
 * shown for the command line.
 */
#include "wizard/CommandLine.h"

#include <QDir>

#include "platform/WebAddress.h"

namespace korvelin {

const char* const CommandLine::kUsage =
    "usage: korvelin [FILE1 [FILE2]]\n"
    "       korvelin --version | --help\n"
    "\n"
    "Starts the Korvelin wizard, which joins a table of one HTML file with a table\n"
    "of another. FILE1 and FILE2 (paths, or http:// or https:// addresses) fill\n"
    "the boxes of the first page; with both, they are read at once, as \"Next >\"\n"
    "does, and the join options are shown.\n"
    "A file opened while a Korvelin window of the same user is on its first page\n"
    "goes into that window's second box.\n"
    "\n"
    "It needs a display; without one, run it under a virtual one:\n"
    "xvfb-run -a korvelin\n"
    "\n"
    "Exit status: 0 when the wizard ends, 1 without a display, 2 for a wrong\n"
    "command line.\n";

// Arguments are checked in order: options first, then empty names, then the count. So a lone "-"
// (size 1) is taken as a file name, and after "--" an argument such as "-x" is a file name too.
CommandLine CommandLine::parse(const QStringList& arguments, const QString& workingFolder) {
    CommandLine line;
    bool optionsDone = false;
    const QDir here(workingFolder);
    for (const QString& argument : arguments) {
        if (!optionsDone && argument == QStringLiteral("--")) {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            line.error = QStringLiteral("unknown option '%1' (see korvelin --help)").arg(argument);
            return line;
        }
        if (argument.isEmpty()) {
            line.error = QStringLiteral("an empty file name was given");
            return line;
        }
        // A third name is refused here, before it is looked at, so the files already taken stay as
        // they were.
        if (line.files.size() == 2) {
            line.error = QStringLiteral("at most two files can be given, one for each box");
            return line;
        }
        // An address stays as it is: a file: one is read as its path, a web
        // one is fetched, and the box says why another scheme is not read.
        const std::string text = argument.toStdString();
        const bool address = argument.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive) ||
                             WebAddress::isWeb(text) || WebAddress::hasOtherScheme(text);
        // With workingFolder "/home/u" and argument "../data/a.htm", absoluteFilePath gives
        // "/home/u/../data/a.htm" and cleanPath reduces it to "/home/data/a.htm".
        line.files << (address ? argument : QDir::cleanPath(here.absoluteFilePath(argument)));
    }
    return line;
}

}  // namespace korvelin
