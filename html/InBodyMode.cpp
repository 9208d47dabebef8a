#include "html/InBodyMode.h"

#include "html/BuilderDeclined.h"
#include "html/CharacterReferences.h"

namespace korvelin::builder {

using G = ElementGroups;

void InBodyMode::inBody(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    if (headElement(t)) return;
    if (G::kBlockStart[tag]) {
        closeP();
        insert(t);
        return;
    }
    if (G::kHeadings[tag]) {
        closeP();
        if (G::kHeadings[currentTag()]) pop();
        insert(t);
        return;
    }
    if (G::kFormatting[tag]) return startFormatting(t);
    startInBody(t);
}

void InBodyMode::startFormatting(const HtmlToken& t) {
    // A nobr inside a nobr closes the first, as its end tag would.
    if (t.tag == GUMBO_TAG_NOBR) {
        reconstruct();
        if (inScope(GUMBO_TAG_NOBR, G::kScopeBoundary)) adoptionAgency(t);
    }
    if (t.tag == GUMBO_TAG_A) {
        for (std::size_t i = formatting_.size(); i-- > 0;) {
            if (formatting_[i].id == kNone) break;
            if (formatting_[i].tag == GUMBO_TAG_A) {
                closeOpenLink(t);
                break;
            }
        }
    }
    reconstruct();
    addFormatting(insert(t), t.tag);
}

// A link opened inside a link closes the first, as its end tag would, and
// the first is then forgotten: pages nest an anchor target in a link so.
void InBodyMode::closeOpenLink(const HtmlToken& t) {
    adoptionAgency(t);
    // The parser then forgets the last link still listed: the first one,
    // or, where the agency gave up after its eight rounds, the copy of it
    // made last, which stays open inside the blocks it was copied into.
    for (std::size_t i = formatting_.size(); i-- > 0;) {
        if (formatting_[i].id == kNone) break;
        if (formatting_[i].tag != GUMBO_TAG_A) continue;
        const Formatting last = formatting_[i];
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(i));
        if (!onStack(last)) return;
        // Left open out of scope, such as outside a table, the parser takes
        // it out of the middle of the open elements.
        if (last.id != current()) decline("a link inside a link across a table");
        pop();
        return;
    }
}

void InBodyMode::startInBody(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_PRE:
        case GUMBO_TAG_LISTING:
            closeP();
            insert(t);
            // A line break right after the start tag is not content, even
            // written as a reference ("&#10;"), as the parser and browsers
            // read it.
            if (pos_ < in_.size() && in_[pos_] == '\n') {
                ++pos_;
            } else if (pos_ < in_.size() && in_[pos_] == '&') {
                if (const std::size_t end =
                        CharacterReferences::lineFeedEnd(in_, pos_, textRunEnd()))
                    pos_ = end;
            }
            return;
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT:
            closeListItem(t.tag == GUMBO_TAG_LI);
            closeP();
            insert(t);
            return;
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_MARQUEE:
        case GUMBO_TAG_OBJECT:
            // Formatting opened outside stays outside: a marker fences it off.
            reconstruct();
            insert(t);
            pushMarker();
            return;
        case GUMBO_TAG_BUTTON:
            if (inScope(GUMBO_TAG_BUTTON, G::kScopeBoundary)) decline("a button inside a button");
            reconstruct();
            insert(t);
            return;
        case GUMBO_TAG_TABLE:
            // In quirks mode a table may sit inside a paragraph.
            if (quirks_ == Quirks::No) closeP();
            insert(t);
            mode_ = Mode::InTable;
            return;
        case GUMBO_TAG_FORM:
            // One form at a time: a form start tag inside another is dropped.
            if (form_ != kNone) return;
            closeP();
            form_ = insert(t);
            return;
        case GUMBO_TAG_PLAINTEXT:
            return plaintext(t);
        case GUMBO_TAG_BODY:
            // A second body start tag adds its attributes to the body.
            if (stack_.size() > 2 && stack_[2].tag == GUMBO_TAG_BODY) {
                mergeAttributes(stack_[2].id, t);
            }
            return;
        case GUMBO_TAG_HR:
            closeP();
            insertVoid(t);
            return;
        default:
            return startLeafInBody(t);
    }
}

void InBodyMode::startLeafInBody(const HtmlToken& t) {
    switch (t.tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_WBR:
        case GUMBO_TAG_INPUT:
            reconstruct();
            insertVoid(t);
            return;
        case GUMBO_TAG_TEXTAREA:
            return rawText(t, Raw::Rcdata);
        case GUMBO_TAG_XMP:
            closeP();
            reconstruct();
            return rawText(t, Raw::Rawtext);
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_NOEMBED:
            return rawText(t, Raw::Rawtext);
        case GUMBO_TAG_NOSCRIPT:
            return noscript(t);
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
            insertVoid(t);
            return;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            if (currentTag() == GUMBO_TAG_OPTION) pop();
            reconstruct();
            insert(t);
            return;
        case GUMBO_TAG_HEAD:
            return;  // ignored
        case GUMBO_TAG_SELECT: {
            const bool inTable = mode_ == Mode::InTable || mode_ == Mode::InCaption ||
                                 mode_ == Mode::InTableBody || mode_ == Mode::InRow ||
                                 mode_ == Mode::InCell;
            reconstruct();
            insert(t);
            mode_ = inTable ? Mode::InSelectInTable : Mode::InSelect;
            return;
        }
        case GUMBO_TAG_SVG:
            reconstruct();
            return insertForeign(t, GUMBO_NAMESPACE_SVG);
        case GUMBO_TAG_MATH:
            reconstruct();
            return insertForeign(t, GUMBO_NAMESPACE_MATHML);
        default:
            // The table's own parts are ignored outside a table.
            if (G::kTableStructure[t.tag]) return;
            // dialog and search are blocks that close an open paragraph; the
            // full parser, older than them, reads them as inline elements
            // and is handed a "</p>" in front of them where they close one.
            if (t.tag == GUMBO_TAG_UNKNOWN && (t.name == "dialog" || t.name == "search") &&
                inScope(GUMBO_TAG_P, G::kButtonScopeBoundary)) {
                paragraphsClosed_.push_back(tagStart_);
                closeP();
            }
            reconstruct();
            insert(t);
            return;
    }
}

void InBodyMode::plaintext(const HtmlToken& t) {
    // Everything after it is its text.
    closeP();
    insert(t);
    if (pos_ >= in_.size()) return;
    // Its text is text in body: formatting elements closed early (an a
    // closed with its paragraph) are reopened around it.
    reconstruct();
    insertText(addText(pos_, in_.size(), false));
    pos_ = in_.size();
}

void InBodyMode::closeListItem(bool li) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        work(1);
        const GumboTag tag = stack_[i].tag;
        if (li ? tag == GUMBO_TAG_LI : (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT)) {
            generateImpliedEndTags(tag);
            popUntil(tag);
            return;
        }
        if (G::kSpecial[tag] && tag != GUMBO_TAG_ADDRESS && tag != GUMBO_TAG_DIV &&
            tag != GUMBO_TAG_P) {
            return;
        }
    }
}

bool InBodyMode::endInBody(const HtmlToken& t) {
    const GumboTag tag = t.tag;
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) {
        if (!inScope(GUMBO_TAG_BODY, G::kScopeBoundary)) return false;
        mode_ = Mode::AfterBody;
        return tag == GUMBO_TAG_HTML;
    }
    if (G::kBlockEnd[tag]) {
        if (!inScope(tag, G::kScopeBoundary)) return false;
        generateImpliedEndTags();
        popUntil(tag);
    } else if (tag == GUMBO_TAG_FORM) {
        endForm();
    } else if (tag == GUMBO_TAG_P) {
        if (!inScope(GUMBO_TAG_P, G::kButtonScopeBoundary)) insert(nullptr, GUMBO_TAG_P);
        generateImpliedEndTags(GUMBO_TAG_P);
        popUntil(GUMBO_TAG_P);
    } else if (tag == GUMBO_TAG_LI) {
        if (!inScope(GUMBO_TAG_LI, G::kListScopeBoundary)) return false;
        generateImpliedEndTags(GUMBO_TAG_LI);
        popUntil(GUMBO_TAG_LI);
    } else if (tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
        if (!inScope(tag, G::kScopeBoundary)) return false;
        generateImpliedEndTags(tag);
        popUntil(tag);
    } else if (G::kHeadings[tag]) {
        endHeading();
    } else if (G::kFormatting[tag]) {
        adoptionAgency(t);
    } else if (tag == GUMBO_TAG_APPLET || tag == GUMBO_TAG_MARQUEE || tag == GUMBO_TAG_OBJECT) {
        if (!inScope(tag, G::kScopeBoundary)) return false;
        generateImpliedEndTags();
        popUntil(tag);
        clearToMarker();
    } else {
        anyOtherEndTag(t);
    }
    return false;
}

void InBodyMode::endForm() {
    const Id form = form_;
    form_ = kNone;
    if (form == kNone) return;
    bool open = false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
        work(1);
        if (stack_[i].id == form) {
            open = true;
            break;
        }
        if (G::kScopeBoundary[stack_[i].tag]) break;
    }
    if (!open) return;
    generateImpliedEndTags();
    // The form leaves the stack wherever it is; the elements inside it stay
    // open.
    if (current() != form) decline("a form closed around open elements");
    // The parser places text that runs up to </form> after the form, not in
    // it.
    const Id last = tree_.node(form).last;
    if (last != kNone && tree_.isText(last) && !moveTrailingText(form)) {
        decline("text right before </form> after an ignored tag or a comment");
    }
    pop();
}

void InBodyMode::endHeading() {
    bool open = false;
    for (std::size_t i = stack_.size(); i-- > 0;) {
        work(1);
        if (G::kHeadings[stack_[i].tag]) {
            open = true;
            break;
        }
        if (G::kScopeBoundary[stack_[i].tag]) break;
    }
    if (!open) return;
    generateImpliedEndTags();
    while (true) {
        const GumboTag popped = currentTag();
        pop();
        if (G::kHeadings[popped]) break;
    }
}

void InBodyMode::adoptionAgency(const HtmlToken& t) {
    const GumboTag subject = t.tag;
    if (currentTag() == subject) {
        bool listed = false;
        for (const Formatting& f : formatting_) {
            if (f.id == current()) {
                listed = true;
                break;
            }
        }
        work(formatting_.size());
        if (!listed) {
            pop();
            return;
        }
    }
    for (int round = 0; round < 8; ++round) {
        std::size_t index = formatting_.size();
        for (std::size_t i = formatting_.size(); i-- > 0;) {
            if (formatting_[i].id == kNone) break;
            if (formatting_[i].tag == subject) {
                index = i;
                break;
            }
        }
        if (index == formatting_.size()) return anyOtherEndTag(t);
        const Formatting f = formatting_[index];
        if (!onStack(f)) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        // The parser looks for the tag in scope, not this very element.
        for (std::size_t i = f.depth + 1; i < stack_.size(); ++i) {
            if (stack_[i].tag == subject) decline("nested formatting elements of one kind");
        }
        if (!inScope(subject, G::kScopeBoundary)) return;
        std::size_t furthest = 0;
        for (std::size_t i = f.depth + 1; i < stack_.size() && furthest == 0; ++i) {
            if (G::kSpecial[stack_[i].tag]) furthest = i;
        }
        if (furthest == 0) {
            stack_.resize(f.depth);
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(index));
            return;
        }
        adopt(index, furthest);
    }
}

// One round of the adoption agency where a block was opened inside the
// formatting element being closed: the elements between them are copied
// (or dropped), the block moves up beside them, and a copy of the
// formatting element takes the block's contents, so that "<b>1<p>2</b>3"
// reads as "<b>1</b><p><b>2</b>3" does.
void InBodyMode::adopt(std::size_t index, std::size_t furthest) {
    // (No table is open inside the formatting element: a table bounds the
    // scope the element was found in.)
    const Formatting element = formatting_[index];
    const Id common = stack_[element.depth - 1].id;
    const GumboTag commonTag = stack_[element.depth - 1].tag;
    const Id block = stack_[furthest].id;
    std::size_t bookmark = index;
    std::size_t at = furthest;
    Id last = block;
    for (int inner = 1;; ++inner) {
        --at;
        work(1);
        if (at == element.depth) break;
        std::size_t listed = listIndex(stack_[at].id);
        if (inner > 3 && listed != kNotListed) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(listed));
            if (listed < bookmark) --bookmark;
            listed = kNotListed;
        }
        if (listed == kNotListed) {
            stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(at));
            --furthest;
            continue;
        }
        const Id copy = cloneElement(stack_[at].id);
        formatting_[listed].id = copy;
        stack_[at].id = copy;
        if (last == block) bookmark = listed + 1;
        detach(last);
        appendChild(copy, last);
        last = copy;
    }
    detach(last);
    if (foster_ && G::kTableParts[commonTag]) {
        fosterParent(last);
    } else {
        appendChild(common, last);
    }
    const Id copy = cloneElement(element.id);
    moveChildren(block, copy);
    appendChild(block, copy);
    // The bookmark counts the entry of the element being replaced.
    const std::size_t listed = listIndex(element.id);
    formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(listed));
    if (listed < bookmark) --bookmark;
    formatting_.insert(formatting_.begin() + static_cast<std::ptrdiff_t>(bookmark),
                       Formatting{copy, 0, element.tag});
    stack_.erase(stack_.begin() + static_cast<std::ptrdiff_t>(element.depth));
    --furthest;
    stack_.insert(stack_.begin() + static_cast<std::ptrdiff_t>(furthest + 1),
                  Open{copy, element.tag});
    placeFormatting();
    treeChanged();
}

void InBodyMode::anyOtherEndTag(const HtmlToken& t) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        work(1);
        const GumboTag tag = stack_[i].tag;
        if (tag == t.tag) {
            // The parser matches elements it has no tag for by the missing
            // tag alone, whatever their names.
            if (tag == GUMBO_TAG_UNKNOWN && tree_.tagName(stack_[i].id) != t.name) {
                decline("an end tag of an unknown element closing another");
            }
            generateImpliedEndTags(tag);
            stack_.resize(i);
            return;
        }
        if (G::kSpecial[tag]) return;
    }
}

bool InBodyMode::endAfterBody(GumboTag tag) {
    if (tag == GUMBO_TAG_HTML && mode_ == Mode::AfterBody) {
        mode_ = Mode::AfterAfterBody;
        return false;
    }
    mode_ = Mode::InBody;
    return true;
}

void InBodyMode::textInBody(Span span) {
    reconstruct();
    insertText(span);
}

bool InBodyMode::textAfterBody(Span span, Span rest) {
    if (rest.size == 0) {
        reconstruct();
        insertText(span);
        return false;
    }
    mode_ = Mode::InBody;
    return true;
}

}  // namespace korvelin::builder
