#include "html/HtmlDocument.h"

#include <gumbo.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "base/Ascii.h"
#include "base/Numbers.h"
#include "html/ControlCharacters.h"
#include "html/DoctypeQuirks.h"
#include "html/DomVisit.h"
#include "html/ElementWalk.h"
#include "html/FileSignature.h"
#include "html/GumboParse.h"
#include "html/HtmlTreeBuilder.h"
#include "html/InnerText.h"
#include "html/MappedText.h"
#include "html/NestingEstimate.h"
#include "html/OversizedReferences.h"
#include "html/ParserInput.h"
#include "html/TableStream.h"
#include "html/TagNames.h"
#include "html/TextDecoder.h"
#include "html/TreePacer.h"
#include "platform/Files.h"
#include "platform/MappedFile.h"
#include "platform/WebAddress.h"
#include "platform/WebFetch.h"

namespace korvelin {
namespace {

using elementwalk::elementsByTagName;
using elementwalk::Open;
using elementwalk::walkBelow;

std::string outOfMemory(const std::string& name, std::size_t bytes) {
    return "Not enough memory to read " + name +
           (bytes ? " (" + Numbers::megabytes(bytes) + ")" : "");
}

// Why markup is refused before any parse, from the nesting estimate's scan;
// "" when it is not.
std::string refusedByMarkup(const NestingEstimate::Scan& markup, const HtmlLimits& limits,
                            const std::string& name) {
    if (markup.attributeWork > limits.maxAttributeWork) {
        return name + " has elements with too many attributes (" +
               std::to_string(markup.mostAttributes) +
               " on one element), which is more than is read";
    }
    if (markup.depth > limits.maxDepth) {
        return name + " nests its elements more than " + std::to_string(limits.maxDepth) +
               " levels deep, which is more than is read";
    }
    return {};
}

// Why the full parser gave up on `name`.
std::string parseFailure(GumboParse::Outcome outcome, const std::string& name, double seconds,
                         std::size_t budget) {
    switch (outcome) {
        case GumboParse::Outcome::OverTime:
            return name + " takes the parser longer than " +
                   std::to_string(static_cast<int>(std::lround(seconds))) +
                   " s (markup that keeps elements open ever deeper, or too many "
                   "attributes on one element), which is more than is allowed";
        case GumboParse::Outcome::Cancelled:
            return "Loading " + name + " was abandoned";
        case GumboParse::Outcome::OverBudget:
        case GumboParse::Outcome::Parsed:
            break;
    }
    return name + " needs more than " + Numbers::megabytes(budget) +
           " of memory to parse, which is more than is allowed";
}

}  // namespace

struct HtmlDocument::State {
    explicit State(const HtmlLimits& l)
        : limits(l), gumbo(std::make_unique<GumboParse>(l.maxTreeBytes)) {}

    HtmlLimits limits;
    std::string path;
    std::string name;              // the path, or the address without its password
    std::string transportCharset;  // the charset a web server sent with the page
    std::atomic<std::uint64_t> received{0};
    std::string text;          // the UTF-8 text; the tree points into it
    std::size_t textSize = 0;  // the text's size, kept once the text goes
    std::unique_ptr<GumboParse> gumbo;
    std::optional<HtmlTree> tree;         // instead of gumbo's tree when the builder read the text
    std::unique_ptr<TableStream> stream;  // the tables streamed out of `tree`
    std::string failure;
    std::string encoding;
    // Why the compact builder left the text to the full parser, and the line
    // where it did; empty when it read the text or was not asked.
    std::string declined;
    std::size_t declinedLine = 0;
    std::string readWhole;
    std::atomic<bool> complete{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::thread thread;

    void finish() {
        {
            std::lock_guard lock(mutex);
            complete.store(true, std::memory_order_release);
        }
        finished.notify_all();
    }
};

HtmlDocument::HtmlDocument() = default;

HtmlDocument::HtmlDocument(HtmlLimits limits) : limits_(limits) {}

HtmlDocument::~HtmlDocument() {
    if (state_ && state_->thread.joinable()) {
        state_->gumbo->arena().cancel();
        state_->thread.join();
    }
}

void HtmlDocument::cancel() {
    if (state_ && state_->gumbo) state_->gumbo->arena().cancel();
}

void HtmlDocument::paceDocuments(double share, std::size_t floor) {
    pacer_ = std::make_shared<TreePacer>(share, floor);
}

std::unique_ptr<HtmlDocument> HtmlDocument::createDocumentFromUrl(const std::string& url,
                                                                  const std::string&) const {
    auto document = std::make_unique<HtmlDocument>(limits_);
    document->url_ = url;
    document->state_ = std::make_unique<State>(limits_);
    document->state_->path = url;
    document->state_->name = WebAddress::isWeb(url) ? WebAddress::shown(url) : url;
    if (pacer_) document->state_->gumbo->arena().pace(pacer_);
    State& state = *document->state_;
    try {
        state.thread = std::thread([&state] { load(state); });
    } catch (const std::exception& e) {
        state.failure = std::string("Cannot start loading ") + state.name + ": " + e.what();
        state.finish();
    }
    return document;
}

std::unique_ptr<HtmlDocument> HtmlDocument::fromBytes(std::string bytes, HtmlLimits limits) {
    auto document = std::make_unique<HtmlDocument>(limits);
    document->state_ = std::make_unique<State>(limits);
    parse(*document->state_, std::move(bytes));
    document->state_->finish();
    return document;
}

// The most of a file that is read, and why a larger one is refused: a bound
// of the caller's own, or what the machine's free memory holds.
struct HtmlDocument::FileBound {
    std::size_t bytes = static_cast<std::size_t>(-1);
    std::uint64_t free = 0;  // 0 for a bound of the caller's own

    static FileBound of(const HtmlLimits& limits) {
        if (limits.maxFileBytes != 0) return {limits.maxFileBytes, 0};
        const std::uint64_t free = limits.freeMemory();
        if (free == 0) return {};  // not told: memory runs out where it does
        const std::size_t perByte = std::max<std::size_t>(limits.readBytesPerFileByte, 1);
        return {static_cast<std::size_t>(
                    std::min<std::uint64_t>(free / perByte, static_cast<std::size_t>(-2))),
                free};
    }

    // `size` is 0 when the file did not say.
    std::string refusal(const std::string& path, std::uint64_t size, std::size_t perByte) const {
        if (free == 0) {
            return path + " is too large to read (" +
                   (size ? Numbers::megabytes(size) + "; " : std::string()) + "at most " +
                   Numbers::megabytes(bytes) + " are read)";
        }
        const std::string need =
            size ? "reading its " + Numbers::megabytes(size) + " takes about " +
                       Numbers::megabytes(size * std::max<std::size_t>(perByte, 1)) + " of memory"
                 : "it runs past " + Numbers::megabytes(bytes);
        return path + " is too large to read with the memory free (" + need + ", and " +
               Numbers::megabytes(free) + " is free)";
    }
};

void HtmlDocument::load(State& state) {
    try {
        if (WebAddress::isWeb(state.path)) {
            readWeb(state);
        } else {
            readFile(state);
        }
    } catch (const std::bad_alloc&) {
        state.failure = outOfMemory(state.name, Files::size(state.path));
    } catch (const std::exception& e) {
        state.failure = "Cannot load " + state.name + ": " + e.what();
    }
    state.finish();
}

void HtmlDocument::readFile(State& state) {
    FileBound bound = FileBound::of(state.limits);
    const std::size_t perByte = state.limits.readBytesPerFileByte;
    struct stat info {};
    const bool stated = ::stat(state.path.c_str(), &info) == 0;
    if (stated && info.st_size == 0 && bound.bytes > state.limits.maxUnsizedFileBytes) {
        bound = {state.limits.maxUnsizedFileBytes, 0};
    }
    if (stated && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > bound.bytes) {
        state.failure =
            bound.refusal(state.name, static_cast<std::uint64_t>(info.st_size), perByte);
    } else if (stated && S_ISREG(info.st_mode) && info.st_size > 0 &&
               static_cast<std::uint64_t>(info.st_size) >= state.limits.mapFilesFrom &&
               state.limits.compactBuilder) {
        if (auto mapped = MappedFile::open(state.path); !mapped) {
            state.failure = mapped.error();
        } else {
            readMapped(state, std::move(mapped).value());
        }
    } else if (auto bytes = Files::readAll(state.path, bound.bytes + 1); !bytes) {
        state.failure = bytes.error();
    } else if (bytes.value().size() > bound.bytes) {
        state.failure = bound.refusal(state.name, 0, perByte);
    } else if (!state.gumbo->arena().cancelled()) {
        parse(state, std::move(bytes).value());
    } else {
        state.failure = "Loading " + state.name + " was abandoned";
    }
}

// A page on the web is fetched into a temporary file as it comes, within the
// bound a file has, and read from there as a file is. The server's charset
// comes before what the page declares.
void HtmlDocument::readWeb(State& state) {
    WebFetch::Options options;
    options.maxBytes = FileBound::of(state.limits).bytes;
    options.cancel = &state.gumbo->arena().cancelFlag();
    options.progress = [&state](std::uint64_t received, std::uint64_t) {
        state.received.store(received, std::memory_order_relaxed);
    };
    auto page = WebFetch::fetch(state.path, options);
    if (state.gumbo->arena().cancelled()) {
        state.failure = "Loading " + state.name + " was abandoned";
        return;
    }
    if (!page) {
        state.failure = page.error();
        return;
    }
    state.transportCharset = page.value().charset;
    const std::size_t size = page.value().body.size();
    if (size == 0) return parse(state, {});
    auto mapped = std::move(page.value().body).map();
    if (!mapped) {
        state.failure = state.name + ": " + mapped.error();
    } else if (size >= state.limits.mapFilesFrom && state.limits.compactBuilder) {
        readMapped(state, std::move(mapped).value());
    } else {
        parse(state, std::string(mapped.value().bytes()));
    }
}

void HtmlDocument::readMapped(State& state, MappedFile file) {
    const std::string_view bytes = file.bytes();
    std::optional<MappedText> text;
    if (FileSignature::describe(bytes).empty())
        text = MappedText::of(file, state.gumbo->arena().cancelFlag(), state.transportCharset);
    if (state.gumbo->arena().cancelled()) {
        state.failure = "Loading " + state.name + " was abandoned";
    } else if (!text) {
        // Refused, or converted as a file read whole: copied a piece at a
        // time, each handed back once copied.
        constexpr std::size_t kPiece = MappedText::kPiece;
        std::string copy;
        copy.reserve(bytes.size());
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            copy.append(bytes.substr(at, kPiece));
            file.release(at, at + kPiece);
        }
        parse(state, std::move(copy));
    } else {
        state.encoding = text->encoding();
        state.textSize = text->text().size();
        // The builder tells how far it has read, once in a while; each new
        // reading starts again at the top. The pages passed go back a few
        // megabytes at a time: each handing back is a system call and a
        // flush of the processors' address caches, which cost more than
        // holding the pages a little longer.
        constexpr std::size_t kReleaseStep = std::size_t{2} << 20;
        std::size_t from = 0;
        readText(
            state, text->text(),
            [&](std::size_t read) {
                if (read < from) from = 0;
                if (read - from < kReleaseStep) return;
                text->release(from, read);
                from = read;
            },
            text->screened());
    }
    // Whatever else went wrong, the bytes read were not the file's.
    if (file.changed() && !state.gumbo->arena().cancelled()) {
        state.tree.reset();
        state.stream.reset();
        state.gumbo->drop();
        state.text.clear();
        state.failure = "The file changed while it was read: " + state.name;
    }
}

void HtmlDocument::parse(State& state, std::string bytes) {
    const std::string& name = state.name.empty() ? std::string("The document") : state.name;
    if (const std::string kind = FileSignature::describe(bytes); !kind.empty()) {
        state.failure = FileSignature::refusal(name, kind);
        return;
    }
    auto text = TextDecoder::decode(std::move(bytes), &state.encoding, state.transportCharset);
    if (!text) {
        state.failure = name + ": " + text.error();
        return;
    }
    state.text = std::move(text).value();
    TextDecoder::normalizeLineBreaks(state.text);
    ControlCharacters::protect(state.text);
    state.textSize = state.text.size();
    readText(state, state.text, {});
}

void HtmlDocument::readText(State& state, std::string_view text,
                            const std::function<void(std::size_t)>& passed, bool screened) {
    const std::string& name = state.name.empty() ? std::string("The document") : state.name;
    // Most pages are plain enough for the compact builder, which reads them
    // many times faster and into a fraction of the memory; the full parser
    // takes the rest.
    GumboArena& arena = state.gumbo->arena();
    if (state.limits.compactBuilder && state.limits.tableStream)
        state.stream = state.limits.tableStream(state.limits, state.textSize);
    auto built =
        state.limits.compactBuilder
            ? HtmlTreeBuilder::build(
                  text, state.limits.compactTreeBudget(state.textSize, state.limits.freeMemory()),
                  &arena.cancelFlag(), state.limits.maxDepth, state.limits.foldCells,
                  state.stream.get(), passed, screened)
            : HtmlTreeBuilder::Outcome{};
    // What was streamed of a text the builder did not finish, or read again
    // whole, is void.
    if (!built.tree || !built.readWhole.empty()) state.stream.reset();
    if (built.tree) {
        state.tree = std::move(built.tree);
        state.readWhole = std::move(built.readWhole);
        // The tree holds copies of its texts.
        state.text.clear();
        state.text.shrink_to_fit();
        // A second document paced behind this one need not wait for a tree
        // this small to go.
        arena.releaseAll();
        return;
    }
    if (!built.refused.empty()) {
        state.failure = name + " " + built.refused;
        state.text.clear();
        state.text.shrink_to_fit();
        return;
    }
    if (arena.cancelled()) {
        state.failure = "Loading " + name + " was abandoned";
        state.text.clear();
        return;
    }
    if (built.outOfMemory) {
        // The full parser needs several times the compact tree's memory:
        // asking it would only fail later, with a vaguer message.
        state.failure = outOfMemory(name, state.textSize);
        state.text.clear();
        state.text.shrink_to_fit();
        return;
    }
    state.declined = std::move(built.declined);
    state.declinedLine = built.declinedLine;
    // The full parser changes its text in places: a mapped file's is copied,
    // if the parser takes a text that size at all.
    if (text.data() != state.text.data()) {
        if (text.size() > state.limits.maxParserTextBytes) return parseFully(state, name);
        state.text.assign(text);
    }
    ParserInput::prepare(state.text, built, false);
    parseFully(state, name);
}

void HtmlDocument::parseFully(State& state, const std::string& name) {
    // (A mapped file's text is not copied for a parser that would refuse it.)
    const std::size_t size = state.text.empty() ? state.textSize : state.text.size();
    if (size > state.limits.maxParserTextBytes) {
        state.failure = name + " holds " + Numbers::megabytes(size) +
                        " of markup that needs the full HTML parser (" + state.declined +
                        "), which reads at most " +
                        Numbers::megabytes(state.limits.maxParserTextBytes);
        state.text.clear();
        state.text.shrink_to_fit();
        return;
    }
    // Only the full parser needs its nesting foreseen: the compact builder
    // counts its own.
    NestingEstimate::Scan markup = NestingEstimate::scan(state.text, state.limits.maxDepth);
    state.failure = refusedByMarkup(markup, state.limits, name);
    if (!state.failure.empty()) {
        state.text.clear();
        return;
    }
    ParserInput::renameIsindex(state.text, markup.isindexTags);
    GumboArena& arena = state.gumbo->arena();
    const std::size_t budget = state.limits.treeBudget(state.text.size());
    // The parser's own reading of numeric references past U+10FFFF overflows
    // and loses the text after them; a browser shows U+FFFD.
    OversizedReferences::repair(state.text);
    DoctypeQuirks::markForParser(state.text);
    arena.setBudget(budget);
    const double seconds = state.limits.parseSeconds(state.text.size());
    const GumboParse::Outcome outcome = state.gumbo->run(state.text, seconds);
    if (outcome == GumboParse::Outcome::Parsed) return;
    state.failure = parseFailure(outcome, name, seconds, arena.budget());
    state.gumbo->drop();  // the half-built tree
    state.text.clear();
    state.text.shrink_to_fit();
}

std::string HtmlDocument::readyState() const {
    return complete() ? "complete" : "loading";
}

bool HtmlDocument::complete() const {
    return !state_ || state_->complete.load(std::memory_order_acquire);
}

bool HtmlDocument::waitUntilComplete(std::chrono::milliseconds timeout) const {
    if (!state_) return true;
    std::unique_lock lock(state_->mutex);
    return state_->finished.wait_for(lock, timeout, [this] { return state_->complete.load(); });
}

std::string HtmlDocument::failure() const {
    if (!state_ || !complete()) return {};
    return state_->failure;
}

std::string HtmlDocument::name() const {
    return state_ ? state_->name : url_;
}

std::uint64_t HtmlDocument::bytesReceived() const {
    return state_ ? state_->received.load(std::memory_order_relaxed) : 0;
}

std::string HtmlDocument::encoding() const {
    if (!state_ || !complete()) return {};
    return state_->encoding;
}

std::size_t HtmlDocument::textBytes() const {
    return state_ && complete() ? state_->textSize : 0;
}

std::size_t HtmlDocument::treeBytes() const {
    if (!state_ || !complete()) return 0;
    if (state_->tree) return state_->tree->bytes();
    return state_->gumbo->arena().reserved();
}

std::size_t HtmlDocument::treeLiveBytes() const {
    if (!state_ || !complete()) return 0;
    if (state_->tree) return state_->tree->bytes();
    return state_->gumbo->arena().live();
}

bool HtmlDocument::compact() const {
    return state_ && complete() && state_->tree.has_value();
}

std::string HtmlDocument::declined() const {
    return state_ && complete() ? state_->declined : std::string();
}

std::size_t HtmlDocument::declinedLine() const {
    return state_ && complete() ? state_->declinedLine : 0;
}

std::string HtmlDocument::readWhole() const {
    return state_ && complete() ? state_->readWhole : std::string();
}

HtmlCollection HtmlDocument::getElementsByTagName(std::string_view name) const {
    if (!state_ || !complete()) return {};
    if (state_->tree) {
        return HtmlCollection(
            elementsByTagName(TreeDom{&*state_->tree}, HtmlTree::kDocument, name));
    }
    if (state_->gumbo->output() == nullptr) return {};
    return HtmlCollection(elementsByTagName(GumboDom{}, state_->gumbo->output()->document, name));
}

void HtmlDocument::walk(HtmlVisitor& visitor) const {
    if (!state_ || !complete()) return;
    if (state_->tree) return walkTree(*state_->tree, HtmlTree::kDocument, visitor);
    if (state_->gumbo->output() == nullptr) return;
    std::vector<Open<GumboDom>> stack;
    walkBelow(GumboDom{}, state_->gumbo->output()->document, visitor, stack);
}

TableStream* HtmlDocument::tableStream() const {
    if (!state_ || !complete()) return nullptr;
    return state_->stream.get();
}

void HtmlDocument::walkElement(HtmlElement root, HtmlVisitor& visitor) {
    if (root.tree() == nullptr || !visitor.enter(root)) return;
    walkTree(*root.tree(), root.id(), visitor);
    visitor.leave(root);
}

void HtmlDocument::walkTree(const HtmlTree& tree, HtmlTree::Id root, HtmlVisitor& visitor) {
    // A stream hands rows on one at a time: the stack is kept for the next,
    // unless a visitor walks again from inside a walk.
    thread_local std::vector<Open<TreeDom>> kept;
    thread_local bool keptInUse = false;
    std::vector<Open<TreeDom>> own;
    const bool reuse = !keptInUse;
    std::vector<Open<TreeDom>>& stack = reuse ? kept : own;
    if (reuse) keptInUse = true;
    struct Release {
        bool reuse;
        ~Release() {
            if (reuse) {
                kept.clear();
                keptInUse = false;
            }
        }
    } release{reuse};
    walkBelow(TreeDom{&tree}, root, visitor, stack);
}

}  // namespace korvelin
