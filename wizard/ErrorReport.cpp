/*
 * Builds and shows the box that guarded procedures report failed steps through. guard pairs a
 * procedure's location tag with sink, and sink forwards every failure to show. show hands the
 * report to a recorder if one was installed with setRecorder, and otherwise opens a modal message
 * box built from text.
 */
#include "wizard/ErrorReport.h"

#include <QString>

#include "actions/LocationTag.h"
#include "platform/gui/MessageBox.h"

namespace korvelin {

namespace {
// A function-local static exists from its first use and is shared by every report in the process;
// it starts empty, which means the real box is shown.
std::function<void(const ErrorReport::Report&)>& recorder() {
    static std::function<void(const ErrorReport::Report&)> r;
    return r;
}
}  // namespace

std::string ErrorReport::locationTag(const std::string& window, const std::string& procedure) {
    return LocationTag::of(window, procedure);
}

std::string ErrorReport::text(const std::string& description, const std::string& locationTag,
                              int step) {
    return description + "\r\n" + locationTag + "at line " + std::to_string(step) + "\r\r" +
           "Please email screenshot of this message to " + kSupportAddress;
}

void ErrorReport::show(const std::string& description, const std::string& locationTag, int step) {
    if (recorder()) {
        recorder()({description, locationTag, step});
        return;
    }
    MessageBox::show(QString::fromStdString(text(description, locationTag, step)),
                     MessageBox::kOkOnly | MessageBox::kExclamation,
                     QString::fromStdString(kTitle));
}

GuardedProcedure::Sink ErrorReport::sink() {
    return [](const std::string& description, const std::string& tag, int step) {
        show(description, tag, step);
    };
}

GuardedProcedure ErrorReport::guard(const std::string& window, const std::string& procedure) {
    return GuardedProcedure(locationTag(window, procedure), sink());
}

// Passing an empty function brings back the modal box.
void ErrorReport::setRecorder(std::function<void(const Report&)> r) {
    recorder() = std::move(r);
}

}  // namespace korvelin
