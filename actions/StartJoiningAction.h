#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/ListViewData.h"
#include "base/MessageBoxStyle.h"
#include "base/Result.h"
#include "join/JoinEngine.h"

namespace korvelin {

class GuardedProcedure;

// "Start Joining": joins the tables that the two list views hold, builds the
// result document, passes it through the temporary file "tmp.htm" in the
// private temporary folder and hands it to the preview-and-save page.
//
// The match of rows by value is sized before anything is built: a result
// over KeyJoin::kMaxCells is refused with a warning naming its cell count,
// where building it would run out of memory.
//
// Every step is guarded: a failure is reported through the host's error
// report with the step's number, and the join goes on with the next step.
class StartJoiningAction {
public:
    static constexpr std::string_view kMessageTitle = "Korvelin";
    // A join by common column asked for without its column chosen.
    static constexpr std::string_view kMissingCommon1 =
        "You must select first common columns for file #1.";
    static constexpr std::string_view kMissingCommon2 =
        "You must select first common columns for file #2.";
    static constexpr std::string_view kTemporaryName = "tmp.htm";

    // What the join needs of the pages around it.
    class Host {
    public:
        virtual ~Host() = default;
        virtual void showMessage(const std::string& text, int style, const std::string& title) = 0;
        virtual void showErrorReport(const std::string& description, const std::string& locationTag,
                                     int step) = 0;
        // The result document as read back from its temporary file, handed
        // to the preview-and-save page; then made the document that page
        // previews and saves.
        virtual void receiveResult(std::string document) = 0;
        virtual void makeResultCurrent() = 0;
        // One line on what the join did, shown above the preview ("" for none).
        virtual void setSummary(const std::string& /*line*/) {}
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
        Refused,  // past the cell limit or too large to preview: a warning shown, nothing built
        NotHandedOver,  // a step failed before the hand-over; the options page stays
        HandedOver,     // the preview page has the document
    };

    static Outcome run(const ListViewData& view1, const ListViewData& view2,
                       const JoinChoices& choices, Host& host);
    static Outcome run(const ListViewData& view1, const ListViewData& view2,
                       const JoinChoices& choices, Host& host, const FileAccess& files);

private:
    // The message for a missing common column, file #1 first; nothing when
    // the join may go on.
    static std::optional<Outcome> checkCommonColumns(const JoinChoices& choices, Host& host,
                                                     GuardedProcedure& g);
    // False after the warning of a result too large to hold for the preview;
    // `bytes` is the document's size as counted (0 when the count failed).
    static bool fitsThePreview(const ListViewData& view1, const ListViewData& view2,
                               const JoinChoices& choices, const KeyJoin* match, Host& host,
                               GuardedProcedure& g, std::uint64_t& bytes);
    // Builds the match's index and sizes it; false after the warning of a
    // refused match.
    static bool prepareMatch(const ListViewData& view1, const ListViewData& view2,
                             const JoinChoices& choices, Host& host, GuardedProcedure& g,
                             std::optional<KeyJoin>& match);
};

}  // namespace korvelin
