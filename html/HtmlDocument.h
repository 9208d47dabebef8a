#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "html/HtmlElement.h"
#include "html/HtmlLimits.h"
#include "html/HtmlTree.h"

namespace korvelin {

class MappedFile;

// An HTML document parsed from a file. A default-constructed document is the
// empty factory document: it has no content and creates the real ones.
//
// Loading runs on a thread of its own; readyState() turns "complete" when the
// parse has ended, whether it worked or not, and failure() then says why a
// file could not be loaded. A failed document has no elements.
class HtmlDocument {
public:
    HtmlDocument();
    explicit HtmlDocument(HtmlLimits limits);
    // Abandons a load that is still running and waits for its thread.
    ~HtmlDocument();
    // Abandons a load that is still running, soon, without waiting: the
    // document then completes as a failed one.
    void cancel();
    HtmlDocument(const HtmlDocument&) = delete;
    HtmlDocument& operator=(const HtmlDocument&) = delete;

    // Documents created from now on share a TreePacer: while the first one's
    // tree lives, the second one's parse keeps its tree within `share` times
    // the first's (or `floor` bytes, whichever is more), so two files load at
    // once in about one and a half trees of memory. Only for a caller that
    // drops the first document without waiting for the second (the table
    // reader does).
    static constexpr std::size_t kPacingFloor = std::size_t{48} << 20;
    void paceDocuments(double share, std::size_t floor = kPacingFloor);

    // Starts loading the file at `url` (a plain file path, or an http or
    // https address, which is fetched first) and returns at once. `options`
    // is accepted for the interface's sake and ignored.
    std::unique_ptr<HtmlDocument> createDocumentFromUrl(const std::string& url,
                                                        const std::string& options) const;

    // Parses `bytes` (in any encoding the detection knows) on this thread.
    static std::unique_ptr<HtmlDocument> fromBytes(std::string bytes, HtmlLimits limits = {});

    // "loading" while the file is read and parsed, then "complete".
    std::string readyState() const;
    bool complete() const;
    // Blocks until complete or until `timeout` has passed; true when complete.
    bool waitUntilComplete(std::chrono::milliseconds timeout) const;
    // Why the document could not be loaded; "" when it was (or is loading).
    std::string failure() const;
    // The encoding the bytes were decoded from ("UTF-8", "windows-1252", …).
    std::string encoding() const;
    const std::string& url() const { return url_; }
    // The url as messages show it: an address without its password.
    std::string name() const;
    // Bytes of a web page received so far; 0 for a file.
    std::uint64_t bytesReceived() const;
    const HtmlLimits& limits() const { return limits_; }
    // Size of the decoded text the tree was built from (0 until complete).
    std::size_t textBytes() const;
    // Memory the parse tree holds.
    std::size_t treeBytes() const;
    std::size_t treeLiveBytes() const;
    // True when the document was read by the compact tree builder; false
    // when it needed the full parser (or did not load).
    bool compact() const;
    // Why the compact tree builder left the file to the full parser (the
    // construct it does not read), and the line (from 1) where it met it;
    // "" and 0 when the builder read the file or was not asked.
    std::string declined() const;
    std::size_t declinedLine() const;
    // Why the builder read the text a second time into a whole tree (see
    // HtmlTreeBuilder::Outcome::readWhole); "" when it did not.
    std::string readWhole() const;

    HtmlCollection getElementsByTagName(std::string_view name) const;
    void walk(HtmlVisitor& visitor) const;
    // Visits `root` and the elements inside it.
    static void walkElement(HtmlElement root, HtmlVisitor& visitor);
    // Where the tables the builder streamed went (see HtmlLimits::tableStream);
    // null when none did. Theirs, not the tree's, once complete.
    class TableStream* tableStream() const;

private:
    struct State;
    struct FileBound;
    static void load(State& state);
    static void readFile(State& state);
    static void readWeb(State& state);
    static void parse(State& state, std::string bytes);
    // A file mapped rather than read; its bytes are read in place when they
    // are its text as they stand.
    static void readMapped(State& state, MappedFile file);
    // The compact builder's reading of the text, or else the full parser's.
    // `screened`: the text is known to hold none of the characters the
    // builder declines.
    static void readText(State& state, std::string_view text,
                         const std::function<void(std::size_t)>& passed, bool screened = false);
    // The full parser's reading of a text the compact builder declined.
    static void parseFully(State& state, const std::string& name);
    static void walkTree(const HtmlTree& tree, HtmlTree::Id root, HtmlVisitor& visitor);

    HtmlLimits limits_;
    std::shared_ptr<class TreePacer> pacer_;
    std::string url_;
    std::unique_ptr<State> state_;
};

}  // namespace korvelin
