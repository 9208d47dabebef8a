#include "html/TreeConstruction.h"

#include <algorithm>

#include "html/BuilderDeclined.h"
#include "html/InlineStyle.h"
#include "html/UnreadCharacters.h"

namespace korvelin::builder {

void TreeConstruction::screen() {
    if (const auto found = UnreadCharacters::first(in_, passed_)) {
        pos_ = found->at;
        decline(found->what);
    }
    reserve();
}

void TreeConstruction::reserve() {
    const std::size_t n = in_.size();
    // Data pages have a tag every ten to twenty bytes, and two nodes a tag
    // (an element and the text before it). Only what is filled costs memory,
    // so a generous guess costs nothing, and a page of denser markup has its
    // nodes moved a few times as they grow.
    tree_.nodes_.reserve(std::min(n / 4 + 64, budget_ / sizeof(HtmlTree::Node) + 1));
    tree_.buffer_.reserve(n + 64);
}

void TreeConstruction::checkBudget() {
    if (tree_.nodes_.size() * sizeof(HtmlTree::Node) + tree_.buffer_.size() +
            tree_.attributes_.size() * sizeof(HtmlTree::Attribute) >
        budget_) {
        decline("the tree would pass its memory budget");
    }
}

HtmlTree::Id TreeConstruction::addNode(HtmlTree::Type type, GumboTag tag) {
    const auto id = static_cast<Id>(tree_.nodes_.size());
    if (id == kNone) decline("too many nodes");
    HtmlTree::Node& node = tree_.nodes_.emplace_back();
    node.type = type;
    node.tag = static_cast<std::uint8_t>(tag);
    // The table being streamed left the stack some way it does not foresee.
    if (table_.id != kNone && !streamedTableOpen()) throw ReadAgainWhole{"a table closed early"};
    if (foster_ && ElementGroups::kTableParts[currentTag()]) {
        fosterParent(id);
        return id;
    }
    const Id parent = current();
    node.parent = parent;
    HtmlTree::Node& p = tree_.nodes_[parent];
    // What stands before a table, for content moved in front of it later.
    if (tag == GUMBO_TAG_TABLE) {
        beforeTable_.emplace(id, p.last);
        if (table_.id != kNone) nestedTables_.push_back(id);
    }
    if (p.last == kNone) {
        p.first = id;
    } else {
        tree_.nodes_[p.last].next = id;
    }
    p.last = id;
    return id;
}

void TreeConstruction::fosterParent(Id id) {
    std::size_t i = stack_.size();
    while (i-- > 1 && stack_[i].tag != GUMBO_TAG_TABLE) work(1);
    if (i == 0) decline("no table to move content in front of");
    const Id table = stack_[i].id;
    // In front of a table being streamed, it would come before rows that
    // were handed on.
    if (table == table_.id) throw ReadAgainWhole{"content moved in front of a table"};
    const auto at = beforeTable_.find(table);
    if (at == beforeTable_.end()) decline("a table without a place");
    const Id parent = tree_.nodes_[table].parent;
    HtmlTree::Node& node = tree_.nodes_[id];
    node.parent = parent;
    node.next = table;
    if (at->second == kNone) {
        tree_.nodes_[parent].first = id;
    } else {
        tree_.nodes_[at->second].next = id;
    }
    at->second = id;
}

HtmlTree::Id TreeConstruction::element(const HtmlToken* t, GumboTag tag) {
    const Id id = addNode(HtmlTree::Type::Element, tag);
    HtmlTree::Node& node = tree_.nodes_[id];
    node.tag = static_cast<std::uint8_t>(tag);
    if (t == nullptr) return id;
    // The tree places its texts with 32-bit offsets.
    if (tree_.buffer_.size() + t->name.size() + t->text.size() > kMaxBuffer) {
        decline("a very large text");
    }
    if (tag == GUMBO_TAG_UNKNOWN) {
        if (t->name.size() > 255) decline("a very long tag name");
        node.name = static_cast<std::uint32_t>(tree_.buffer_.size());
        node.nameSize = static_cast<std::uint8_t>(t->name.size());
        tree_.buffer_ += t->name;
    }
    if (!t->attributes.empty()) {
        const auto base = static_cast<std::uint32_t>(tree_.buffer_.size());
        tree_.buffer_ += t->text;
        node.begin = static_cast<std::uint32_t>(tree_.attributes_.size());
        node.size = static_cast<std::uint32_t>(t->attributes.size());
        for (const auto& [name, value] : t->attributes) {
            tree_.attributes_.push_back(
                {{base + name.begin, name.size}, {base + value.begin, value.size}});
        }
    }
    return id;
}

HtmlTree::Id TreeConstruction::insert(const HtmlToken* t, GumboTag tag) {
    // What the table being streamed holds before this is closed.
    if (table_.id != kNone && !foster_ && (current() == table_.id || current() == group_.id))
        flushStream(false);
    const Streamed before = marks(kNone);
    const Id id = element(t, tag);
    stack_.push_back({id, tag});
    if (stream_ != nullptr && streaming_) streamOpened(id, tag, before);
    // The stack's first entry is the document, which is no element. Deeper
    // nesting makes the full parser crawl, and browsers flatten it anyway.
    if (stack_.size() - 1 > maxDepth_) {
        refuse("nests its elements more than " + std::to_string(maxDepth_) +
               " levels deep, which is more than is read");
    }
    return id;
}

void TreeConstruction::reconstruct() {
    const auto open = [this](const Formatting& f) { return f.id == kNone || onStack(f); };
    if (formatting_.empty() || open(formatting_.back())) return;
    std::size_t first = formatting_.size() - 1;
    while (first > 0 && !open(formatting_[first - 1])) {
        --first;
        work(1);
    }
    for (std::size_t i = first; i < formatting_.size(); ++i) {
        const HtmlTree::Node original = tree_.nodes_[formatting_[i].id];
        const Id copy = insert(nullptr, formatting_[i].tag);
        // The copy shares the original's attributes, which nothing changes.
        HtmlTree::Node& node = tree_.nodes_[copy];
        node.begin = original.begin;
        node.size = original.size;
        node.ns = original.ns;
        formatting_[i] = {copy, stack_.size() - 1, formatting_[i].tag};
    }
}

HtmlTree::Id TreeConstruction::cloneElement(Id original) {
    const auto id = static_cast<Id>(tree_.nodes_.size());
    if (id == kNone) decline("too many nodes");
    const HtmlTree::Node source = tree_.nodes_[original];
    HtmlTree::Node& node = tree_.nodes_.emplace_back();
    node.type = HtmlTree::Type::Element;
    node.tag = source.tag;
    node.ns = source.ns;
    node.begin = source.begin;
    node.size = source.size;
    node.name = source.name;
    node.nameSize = source.nameSize;
    return id;
}

void TreeConstruction::detach(Id id) {
    HtmlTree::Node& node = tree_.nodes_[id];
    if (node.parent == kNone) return;
    HtmlTree::Node& parent = tree_.nodes_[node.parent];
    Id before = kNone;
    for (Id at = parent.first; at != id; at = tree_.nodes_[at].next) {
        work(1);
        before = at;
    }
    if (before == kNone) {
        parent.first = node.next;
    } else {
        tree_.nodes_[before].next = node.next;
    }
    if (parent.last == id) parent.last = before;
    // What stood in front of a table is now what stood before this node.
    for (auto& [table, front] : beforeTable_) {
        if (front == id) front = before;
    }
    node.parent = kNone;
    node.next = kNone;
}

void TreeConstruction::appendChild(Id parent, Id child) {
    HtmlTree::Node& p = tree_.nodes_[parent];
    tree_.nodes_[child].parent = parent;
    tree_.nodes_[child].next = kNone;
    if (p.last == kNone) {
        p.first = child;
    } else {
        tree_.nodes_[p.last].next = child;
    }
    p.last = child;
}

void TreeConstruction::moveChildren(Id from, Id to) {
    HtmlTree::Node& source = tree_.nodes_[from];
    for (Id at = source.first; at != kNone; at = tree_.nodes_[at].next) {
        work(1);
        tree_.nodes_[at].parent = to;
    }
    HtmlTree::Node& target = tree_.nodes_[to];
    if (target.last == kNone) {
        target.first = source.first;
    } else {
        tree_.nodes_[target.last].next = source.first;
    }
    if (source.first != kNone) target.last = source.last;
    source.first = source.last = kNone;
}

void TreeConstruction::insertText(Span span) {
    if (span.size == 0) return;
    const Id id = addNode(HtmlTree::Type::Text);
    tree_.nodes_[id].begin = span.begin;
    tree_.nodes_[id].size = span.size;
}

HtmlTree::Span TreeConstruction::textRun(std::size_t from, std::size_t to) {
    std::string& buffer = tree_.buffer_;
    const std::size_t mark = buffer.size();
    decode(from, to, buffer, false);
    if (buffer.size() > kMaxBuffer) decline("a very large text");
    return {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(buffer.size() - mark)};
}

HtmlTree::Span TreeConstruction::addText(std::size_t from, std::size_t to, bool decodeReferences) {
    std::string& buffer = tree_.buffer_;
    const std::size_t mark = buffer.size();
    if (decodeReferences) {
        decode(from, to, buffer, false);
    } else {
        buffer.append(in_.data() + from, to - from);
    }
    if (buffer.size() > kMaxBuffer) decline("a very large text");
    return {static_cast<std::uint32_t>(mark), static_cast<std::uint32_t>(buffer.size() - mark)};
}

std::optional<std::string_view> TreeConstruction::attributeOf(const HtmlToken& t,
                                                              std::string_view name) {
    for (const auto& [n, v] : t.attributes) {
        if (std::string_view(t.text.data() + n.begin, n.size) == name) {
            return std::string_view(t.text.data() + v.begin, v.size);
        }
    }
    return std::nullopt;
}

void TreeConstruction::mergeAttributes(Id id, const HtmlToken& t) {
    if (t.attributes.empty()) return;
    const HtmlTree::Node& node = tree_.nodes_[id];
    std::vector<HtmlTree::Attribute> merged(tree_.attributes_.begin() + node.begin,
                                            tree_.attributes_.begin() + node.begin + node.size);
    if (tree_.buffer_.size() + t.text.size() > kMaxBuffer) decline("a very large text");
    const auto base = static_cast<std::uint32_t>(tree_.buffer_.size());
    tree_.buffer_ += t.text;
    for (const auto& [name, value] : t.attributes) {
        const std::string_view n(t.text.data() + name.begin, name.size);
        const bool present = std::any_of(merged.begin(), merged.end(),
                                         [&](const auto& a) { return tree_.view(a.name) == n; });
        if (!present)
            merged.push_back({{base + name.begin, name.size}, {base + value.begin, value.size}});
    }
    if (merged.size() == node.size) return;
    // They are kept past where the table being streamed takes the tree back.
    if (table_.id != kNone) throw ReadAgainWhole{"a second <html> or <body> in a table"};
    // The texts of cells folded or streamed so far were made without them.
    if (tree_.foldedCells() > 0 || streamed_) {
        for (std::size_t i = node.size; i < merged.size(); ++i) {
            const std::string_view name = tree_.view(merged[i].name);
            if (name == "hidden" || name == "style")
                throw ReadAgainWhole{"a late <html> or <body> that hides or styles"};
        }
    }
    ++merges_;
    ++tree_.generation_;
    rendered_[0].id = rendered_[1].id = kNone;
    HtmlTree::Node& target = tree_.nodes_[id];
    target.begin = static_cast<std::uint32_t>(tree_.attributes_.size());
    target.size = static_cast<std::uint32_t>(merged.size());
    tree_.attributes_.insert(tree_.attributes_.end(), merged.begin(), merged.end());
}

void TreeConstruction::cellOpened(Id cell) {
    if (!foldCells_) return;
    plainCandidate_ = cell;
    openCells_.push_back({cell, static_cast<std::uint32_t>(tree_.attributes_.size()),
                          static_cast<std::uint32_t>(tree_.buffer_.size()), merges_});
}

void TreeConstruction::cellClosed(Id cell) {
    if (!foldCells_) return;
    std::size_t at = openCells_.size();
    while (at > 0 && openCells_[at - 1].id != cell) --at;
    if (at == 0) return;
    const OpenCell mark = openCells_[at - 1];
    // Marks above it are of cells that were closed with it.
    openCells_.resize(at - 1);
    // Attributes given to html or body while the cell was open are stored
    // past its mark.
    if (mark.merges == merges_) fold(cell, mark.attributes, mark.buffer);
}

namespace {

// Elements whose innerText the table walk asks for: what is inside them is
// read with them.
constexpr TagSet kReadWhole{GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION};
// What the table walk reads below a cell, besides its text.
constexpr TagSet kWalkReads{kReadWhole, {GUMBO_TAG_TABLE, GUMBO_TAG_TR}};
// Elements a table stands in when it is part of another table.
constexpr TagSet kHoldsTables{kWalkReads, {GUMBO_TAG_THEAD, GUMBO_TAG_TBODY, GUMBO_TAG_TFOOT}};

bool isIn(const TagSet& tags, const HtmlTree::Node& node) {
    return node.type == HtmlTree::Type::Element && tags[static_cast<GumboTag>(node.tag)];
}

// The form element pointer once the form is dropped from the tree: still
// set, and no node's.
constexpr HtmlTree::Id kDroppedForm = HtmlTree::kNone - 1;

}  // namespace

bool TreeConstruction::readable(Id at) const {
    // A table being streamed stands in no cell or caption: nor do its row
    // groups and rows.
    if (table_.id != kNone) {
        const Id parent = at == kNone ? kNone : tree_.nodes_[at].parent;
        if (at == table_.id || at == group_.id || parent == table_.id || parent == group_.id)
            return false;
    }
    for (; at != kNone; at = tree_.nodes_[at].parent) {
        const HtmlTree::Node& node = tree_.nodes_[at];
        if (isIn(kReadWhole, node)) return true;
    }
    return false;
}

void TreeConstruction::dropText(Span span) {
    if (span.begin + span.size == tree_.buffer_.size()) tree_.buffer_.resize(span.begin);
}

bool TreeConstruction::rendered(Id parent) {
    // Cells side by side share their row, and rows their row group: each
    // one's rendering is worked out once.
    if (parent == rendered_[0].id) return rendered_[0].renders;
    const HtmlElement element(&tree_, parent);
    const Id grand = tree_.nodes_[parent].parent;
    bool renders = false;
    if (grand != kNone && grand == rendered_[1].id) {
        renders = rendered_[1].renders && !InnerText::hidesContent(element);
    } else {
        renders = InnerText::isRendered(element);
        rendered_[1] = {grand, grand == kNone || InnerText::isRendered(HtmlElement(&tree_, grand))};
    }
    rendered_[0] = {parent, renders};
    return renders;
}

bool TreeConstruction::plainElement(Id id) const {
    if (tree_.ns(id) != GUMBO_NAMESPACE_HTML) return false;
    const HtmlTree::Node& node = tree_.nodes_[id];
    for (std::uint32_t i = 0; i < node.size; ++i) {
        const HtmlTree::Attribute* a = tree_.attributeAt(id, i);
        const std::string_view name = tree_.view(a->name);
        if (name == "hidden") return false;
        if (name == "style" && !InlineStyle::keepsLayout(tree_.view(a->value))) return false;
    }
    return true;
}

bool TreeConstruction::foldsPlainly(Id cell) {
    // As fold will find it: nothing made since the start tag, no form after
    // it, no attributes merged while it is open.
    if (openCells_.empty() || openCells_.back().id != cell || openCells_.back().merges != merges_ ||
        cell + 1 != tree_.nodes_.size() || (form_ != kNone && form_ > cell) || !plainElement(cell))
        return false;
    return rowFoldsPlainly(tree_.nodes_[cell].parent);
}

bool TreeConstruction::rowFoldsPlainly(Id row) {
    if (row == kNone || tree_.tag(row) != GUMBO_TAG_TR || !plainElement(row)) return false;
    // A plain row renders where its group does.
    if (row != rendered_[0].id && tree_.nodes_[row].parent == rendered_[1].id &&
        rendered_[1].id != kNone)
        rendered_[0] = {row, rendered_[1].renders};
    // What the ancestors of a row hand it is worked out once for all the
    // rows of its group, until the tree is reshaped or the group is cut.
    const Id group = tree_.nodes_[row].parent;
    const std::uint64_t reshapes = tree_.generation_ - cuts_;
    if (plainRows_.group != group || plainRows_.reshapes != reshapes || cutFloor_ <= group) {
        plainRows_ = {group, reshapes,
                      !readable(row) && InnerText::inheritsPlainly(HtmlElement(&tree_, row))};
        cutFloor_ = kNone;
    }
    return plainRows_.plain && rendered(row);
}

bool TreeConstruction::holdsCells(Id row) {
    if (stream_ == nullptr || !streaming_ || !foldCells_ || foster_ || group_.id == kNone ||
        row == kNone || !tree_.isElement(row) || tree_.nodes_[row].parent != group_.id ||
        tree_.nodes_[row].first != kNone || (heldRow_ != kNone && heldRow_ != row) ||
        (form_ != kNone && form_ >= tree_.nodes_.size()))
        return false;
    return rowFoldsPlainly(row);
}

void TreeConstruction::fold(Id cell, std::uint32_t attributes, std::uint32_t buffer) {
    std::vector<HtmlTree::Node>& nodes = tree_.nodes_;
    // A cell inside another, or inside a caption, is read with it.
    if (readable(nodes[cell].parent)) return;
    // Every node made since the cell's start tag went inside it, or the tree
    // cannot be taken back to the cell; and the walk reads only its text.
    for (auto n = static_cast<std::size_t>(cell) + 1; n < nodes.size(); ++n) {
        const HtmlTree::Node& node = nodes[n];
        if (node.parent < cell || node.parent >= n || isIn(kWalkReads, node)) return;
    }
    // The form element pointer must not come to name a later node.
    if (form_ != kNone && form_ > cell) return;
    std::string made;
    std::string_view text;
    if (plainText_.cell == cell) {
        text = plainText_.text;
        plainText_.cell = kNone;
    } else {
        const HtmlElement element(&tree_, cell);
        made = rendered(nodes[cell].parent) && !InnerText::hidesContent(element)
                   ? InnerText::ofRendered(element, foldMemo_)
                   : InnerText::textContent(element);
        text = made;
    }
    // Only nodes after the cell go, none of its ancestors: the tree's
    // generation stays.
    nodes.resize(static_cast<std::size_t>(cell) + 1);
    nodes[cell].first = kNone;
    nodes[cell].last = kNone;
    tree_.attributes_.resize(attributes);
    tree_.buffer_.resize(buffer);
    if (buffer + text.size() > kMaxBuffer) decline("a very large text");
    tree_.buffer_ += text;
    tree_.folded_.push_back({buffer, static_cast<std::uint32_t>(text.size())});
    nodes[cell].name = static_cast<std::uint32_t>(tree_.folded_.size());
    // No cell is open around it: what is left are marks of cells closed
    // some other way.
    openCells_.clear();
}

void TreeConstruction::streamOpened(Id id, GumboTag tag, const Streamed& before) {
    const Id parent = tree_.nodes_[id].parent;
    if (tag == GUMBO_TAG_TABLE && table_.id == kNone) {
        for (Id a = parent; a != kNone; a = tree_.nodes_[a].parent) {
            // Walked after the tables streamed, it has to be the last.
            if (isIn(kHoldsTables, tree_.nodes_[a])) {
                streaming_ = false;
                return;
            }
        }
        tableStart_ = before;
        table_ = marks(id);
        streamDepth_ = stack_.size() - 1;
        stream_->enter(HtmlElement(&tree_, id), !rendered(parent));
        return;
    }
    if (table_.id != kNone && parent == table_.id &&
        (tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT)) {
        group_ = marks(id);
        stream_->enter(HtmlElement(&tree_, id), false);
    }
}

void TreeConstruction::flushStream(bool whole) {
    std::vector<HtmlTree::Node>& nodes = tree_.nodes_;
    const Id table = table_.id;
    const bool keepGroup = !whole && group_.id != kNone && current() == group_.id;
    for (Id c = nodes[table].first; c != kNone; c = nodes[c].next) {
        if (c != group_.id) {
            handOn(c);
            continue;
        }
        for (Id r = nodes[c].first; r != kNone; r = nodes[r].next) handOn(r);
        if (!keepGroup) stream_->leave(HtmlElement(&tree_, c));
    }
    streamed_ = true;
    if (keepGroup) {
        nodes[table].first = nodes[table].last = group_.id;
        nodes[group_.id].first = nodes[group_.id].last = kNone;
        return cut(group_.id + 1, group_);
    }
    group_.id = kNone;
    nodes[table].first = nodes[table].last = kNone;
    if (!whole) return cut(table + 1, table_);
    stream_->leave(HtmlElement(&tree_, table));
    // The table goes too: it is its parent's last child, after what stood
    // before it.
    const Id parent = nodes[table].parent;
    const auto before = beforeTable_.find(table);
    if (before == beforeTable_.end() || nodes[parent].last != table) {
        throw ReadAgainWhole{"content after an open table"};
    }
    const Id previous = before->second;
    (previous == kNone ? nodes[parent].first : nodes[previous].next) = kNone;
    nodes[parent].last = previous;
    beforeTable_.erase(before);
    table_.id = kNone;
    cut(table, tableStart_);
}

void TreeConstruction::handOn(Id id) {
    if (!tree_.isElement(id)) return;
    if (id != heldRow_) return stream_->whole(HtmlElement(&tree_, id));
    streamedCells_.clear();
    for (std::size_t i = 0; i < heldCount_; ++i) {
        const HeldCell& held = held_[i];
        StreamedCell& cell = streamedCells_.emplace_back();
        cell.text = plainLine_.all().substr(held.begin, held.size);
        cell.header = held.token.tag == GUMBO_TAG_TH;
        // Most cells have no attributes, so no spans.
        if (held.token.attributes.empty()) continue;
        cell.colspan = attributeOf(held.token, "colspan");
        cell.rowspan = attributeOf(held.token, "rowspan");
    }
    stream_->row(HtmlElement(&tree_, id), streamedCells_);
    dropHeldCells();
}

void TreeConstruction::endStreaming() {
    if (table_.id == kNone) return;
    // Nothing is read after the end: what was left open needs no place.
    formatting_.clear();
    flushStream(true);
}

void TreeConstruction::cut(Id nodes, const Streamed& marks) {
    // Held cells go on with their row: one dropped before it was handed on
    // would lose them.
    if (heldRow_ != kNone && heldRow_ >= nodes)
        throw ReadAgainWhole{"cells held for a row dropped"};
    ++tree_.generation_;
    ++cuts_;
    cutFloor_ = std::min(cutFloor_, nodes);
    tree_.nodes_.resize(nodes);
    tree_.attributes_.resize(marks.attributes);
    tree_.buffer_.resize(marks.buffer);
    tree_.folded_.resize(marks.folded);
    for (const Id table : nestedTables_) beforeTable_.erase(table);
    nestedTables_.clear();
    std::erase_if(openCells_, [nodes](const OpenCell& c) { return c.id >= nodes; });
    if (form_ != kNone && form_ >= nodes) form_ = kDroppedForm;
    for (const Formatting& f : formatting_) {
        if (f.id != kNone && f.id >= nodes) throw ReadAgainWhole{"formatting open in a table"};
    }
    for (Rendered& r : rendered_) {
        if (r.id != kNone && r.id >= nodes) r.id = kNone;
    }
}

bool TreeConstruction::moveTrailingText(Id parent) {
    HtmlTree::Node& p = tree_.nodes_[parent];
    const Id text = p.last;
    if (textEnd_ != tagStart_) return false;  // a comment or the like came between
    Id before = kNone;
    for (Id c = p.first; c != text; c = tree_.nodes_[c].next) {
        work(1);
        before = c;
    }
    // The parser's held-back text reaches back past the tag before it when
    // that tag added nothing (an ignored end tag): two runs here.
    if (before != kNone && tree_.isText(before)) return false;
    if (before == kNone) {
        p.first = kNone;
    } else {
        tree_.nodes_[before].next = kNone;
    }
    p.last = before;
    const Id grand = p.parent;
    HtmlTree::Node& g = tree_.nodes_[grand];
    tree_.nodes_[text].parent = grand;
    tree_.nodes_[g.last].next = text;
    g.last = text;
    return true;
}

}  // namespace korvelin::builder
