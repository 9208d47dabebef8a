#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/GuardedProcedure.h"
#include "base/ListViewData.h"
#include "base/Result.h"
#include "join/RowSink.h"

namespace korvelin {

// The two ways of joining, as the join-options page offers them.
enum class JoinOption {
    Append,      // "Append Tables Up and Down"
    SideBySide,  // "Join Tables Left and Right By Common Column Of Data"
};

// The page's choices when "Start Joining" is pressed.
struct JoinChoices {
    JoinOption option = JoinOption::Append;
    int common1 = -1;  // selected list index of file #1's common-column list; -1 for none
    int common2 = -1;  // the same for file #2
};

// "Start Joining": joins the tables that the two list views hold, builds the
// result document, passes it through the temporary file "tmp.htm" in the
// private temporary folder and hands it to the preview-and-save page.
//
// The join reads nothing but the two list views and the choices. Rows are
// paired by position; the common column of file #1 must be chosen but
// changes nothing, and that of file #2 is left out of the right-hand part.
// Where one file has no row, each of its columns gets a filler cell.
//
// Every step is guarded: a failure is reported through the host's error
// report with the step's number, and the join goes on with the next step.
class JoinEngine {
public:
    static constexpr std::string_view kLocationTag =
        "in Tessaline11/7/2013.Form2.PushButton6_Click ";
    static constexpr std::string_view kMissingCommon1 =
        "You must select first common columns for file #1.";
    static constexpr std::string_view kMissingCommon2 =
        "You must select first common columns for file #2.";
    static constexpr std::string_view kMessageTitle = "Korvelin";
    static constexpr int kWarningStyle = 48;  // OK button, exclamation icon
    static constexpr std::string_view kTemporaryName = "tmp.htm";

    // What the join needs of the pages around it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void showMessage(const std::string& text, int style, const std::string& title) = 0;
        virtual void showErrorReport(const std::string& description, const std::string& locationTag,
                                     int step) = 0;
        // The preview-and-save page's text fields: Text3(0), then Text2 from it.
        virtual void setText3(std::string text) = 0;
        virtual void copyText3ToText2() = 0;
        virtual void showPreviewPage() = 0;  // not modal
        virtual void hideOptionsPage() = 0;
    };

    // How the temporary document file is written and read back; tests put
    // failing ones in their place.
    struct FileAccess {
        std::function<Status(const std::string& path, std::string_view text)> write;
        std::function<Result<std::string>(const std::string& path)> read;
    };
    static FileAccess standardFileAccess();

    enum class Outcome {
        MissingCommon1,  // message shown, nothing else done
        MissingCommon2,
        NotHandedOver,  // a step failed before the hand-over; the options page stays
        HandedOver,     // the preview page has the document
    };

    static Outcome start(const ListViewData& view1, const ListViewData& view2,
                         const JoinChoices& choices, Host& host);
    static Outcome start(const ListViewData& view1, const ListViewData& view2,
                         const JoinChoices& choices, Host& host, const FileAccess& files);

    // The one input check: the message for a missing common column of the
    // side-by-side join, file #1 first; empty when the join may go on.
    static std::string_view missingChoice(const JoinChoices& choices);

    // The body rows of the chosen join, into `sink`, under `guard` with the
    // step numbers of "Start Joining".
    static void appendRows(const ListViewData& view1, const ListViewData& view2,
                           const JoinChoices& choices, RowSink& sink, GuardedProcedure& guard);

    // The whole result document without the temporary file: the same bytes
    // the preview page receives, for callers without a window.
    static std::string document(const ListViewData& view1, const ListViewData& view2,
                                const JoinChoices& choices, GuardedProcedure& guard);

    // Bytes of the document for these views and choices (an upper bound
    // should a cell drop out on a failure), so it can be built in one piece.
    static std::size_t documentSize(const ListViewData& view1, const ListViewData& view2,
                                    const JoinChoices& choices);
};

}  // namespace korvelin
