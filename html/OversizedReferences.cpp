#include "html/OversizedReferences.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "base/Ascii.h"

namespace korvelin {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    const char l = Ascii::lower(c);
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// Where the oversized reference at text[at] == '&' ends, or 0 when the
// reference there is none.
std::size_t oversizedEnd(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= text.size() || text[i] != '#') return 0;
    ++i;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    std::uint64_t value = 0;
    bool large = false;
    const std::size_t digits = i;
    for (int d; i < text.size() && (d = digitValue(text[i], hex)) >= 0; ++i) {
        if (!large) value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (value > 0x10FFFF) large = true;
    }
    if (i == digits || !large) return 0;
    return i < text.size() && text[i] == ';' ? i + 1 : i;
}

bool isTagSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Copies text to `out`, rewriting oversized references; references are
// read where the parser decodes them (text, attribute values) and copied
// as they are elsewhere.
class Repair {
public:
    explicit Repair(std::string_view text) : text_(text) { out_.reserve(text.size() + 16); }

    bool run() {
        while (i_ < text_.size()) {
            const std::size_t next = text_.find('<', i_);
            decoded(next == std::string_view::npos ? text_.size() : next);
            if (i_ < text_.size()) markup();
        }
        return changed_;
    }
    std::string& out() { return out_; }

private:
    // text_[i_, to) where references are decoded.
    void decoded(std::size_t to) {
        while (i_ < to) {
            const std::size_t amp = text_.find('&', i_);
            const std::size_t at = amp == std::string_view::npos || amp >= to ? to : amp;
            verbatim(at);
            if (at >= to) return;
            const std::size_t end = oversizedEnd(text_.substr(0, to), at);
            if (end == 0) {
                verbatim(at + 1);
                continue;
            }
            out_ += kReplacement;
            changed_ = true;
            i_ = end;
        }
    }
    void verbatim(std::size_t to) {
        out_.append(text_.data() + i_, to - i_);
        i_ = to;
    }
    void verbatimPast(std::string_view end) {
        const std::size_t at = text_.find(end, i_);
        verbatim(at == std::string_view::npos ? text_.size() : at + end.size());
    }

    // At '<'.
    void markup() {
        const std::string_view rest = text_.substr(i_);
        if (rest.starts_with("<!--")) return verbatimPast("-->");
        // A CDATA section only inside svg or math; elsewhere it is a comment
        // that ends at the first '>'.
        if (rest.starts_with("<![CDATA[") && foreign_ > 0) return verbatimPast("]]>");
        if (rest.size() > 1 && (rest[1] == '!' || rest[1] == '?')) return verbatimPast(">");
        const bool end = rest.size() > 1 && rest[1] == '/';
        const std::size_t nameAt = end ? 2 : 1;
        if (rest.size() <= nameAt || !Ascii::isAlpha(rest[nameAt])) {
            if (end) return verbatimPast(">");
            return verbatim(i_ + 1);
        }
        std::size_t n = nameAt;
        while (n < rest.size() && !isTagSpace(rest[n]) && rest[n] != '/' && rest[n] != '>') ++n;
        const std::string name = Ascii::lowerCase(rest.substr(nameAt, n - nameAt));
        verbatim(i_ + n);
        if (end && (name == "svg" || name == "math") && foreign_ > 0) --foreign_;
        // A select list drops the start tags of raw text elements but
        // script's; these end it, and the parts of a table end it only when
        // it stands in a table (elsewhere they are dropped too).
        static constexpr std::array<std::string_view, 4> kEndSelect{"select", "input", "keygen",
                                                                    "textarea"};
        static constexpr std::array<std::string_view, 8> kEndSelectInTable{
            "caption", "table", "tbody", "tfoot", "thead", "tr", "td", "th"};
        const bool tablePart = std::find(kEndSelectInTable.begin(), kEndSelectInTable.end(),
                                         name) != kEndSelectInTable.end();
        const bool endsSelect =
            std::find(kEndSelect.begin(), kEndSelect.end(), name) != kEndSelect.end() ||
            (tablePart && tables_ > 0);
        if (end) {
            if (name == "select") select_ = false;
            if (name == "table" && !select_ && tables_ > 0) --tables_;
            return verbatimPast(">");
        }
        const bool wasSelect = select_;
        if (endsSelect) select_ = name == "select" && !wasSelect;
        if (name == "table" && !select_) ++tables_;
        const bool selfClosed = attributes();
        // A select list drops them; a self-closed one holds nothing.
        if ((name == "svg" || name == "math") && !select_ && !selfClosed) ++foreign_;
        if (select_ && name != "script") return;
        // Inside svg or math, style and script are elements like any other.
        if (foreign_ == 0) rawText(name);
    }

    // Copies the rest of a start tag; whether it closed with "/>".
    bool attributes() {
        bool slash = false;
        while (i_ < text_.size()) {
            const char c = text_[i_];
            if (c == '>') {
                verbatim(i_ + 1);
                return slash;
            }
            slash = c == '/';
            if (isTagSpace(c) || c == '/') {
                verbatim(i_ + 1);
                continue;
            }
            std::size_t n = i_ + 1;  // a name may start with '='
            while (n < text_.size() && !isTagSpace(text_[n]) && text_[n] != '/' &&
                   text_[n] != '>' && text_[n] != '=') {
                ++n;
            }
            verbatim(n);
            while (i_ < text_.size() && isTagSpace(text_[i_])) verbatim(i_ + 1);
            if (i_ >= text_.size() || text_[i_] != '=') continue;
            verbatim(i_ + 1);
            while (i_ < text_.size() && isTagSpace(text_[i_])) verbatim(i_ + 1);
            if (i_ >= text_.size()) return false;
            const char q = text_[i_];
            if (q == '"' || q == '\'') {
                verbatim(i_ + 1);
                const std::size_t close = text_.find(q, i_);
                decoded(close == std::string_view::npos ? text_.size() : close);
                if (i_ < text_.size()) verbatim(i_ + 1);
                continue;
            }
            std::size_t v = i_;
            while (v < text_.size() && !isTagSpace(text_[v]) && text_[v] != '>') ++v;
            decoded(v);
        }
        return false;
    }

    // After the start tag of `name`: the raw text it opens, if any. Only
    // the end tag ends it; references are decoded in title and textarea.
    void rawText(const std::string& name) {
        static constexpr std::array<std::string_view, 8> kRaw{
            "script", "style", "xmp", "iframe", "noembed", "noframes", "title", "textarea"};
        if (name == "plaintext") return verbatim(text_.size());
        if (std::find(kRaw.begin(), kRaw.end(), name) == kRaw.end()) return;
        std::size_t end = text_.size();
        for (std::size_t lt = text_.find("</", i_); lt != std::string_view::npos;
             lt = text_.find("</", lt + 2)) {
            const std::size_t after = lt + 2 + name.size();
            // "</style" ends it only as a whole name: "</styles>" does not.
            if (Ascii::equalsNoCase(text_.substr(lt + 2, name.size()), name) &&
                (after >= text_.size() || isTagSpace(text_[after]) || text_[after] == '/' ||
                 text_[after] == '>')) {
                end = lt;
                break;
            }
        }
        if (name == "title" || name == "textarea") return decoded(end);
        verbatim(end);
    }

    std::string_view text_;
    std::size_t i_ = 0;
    std::string out_;
    bool changed_ = false;
    // svg and math elements open, roughly: where CDATA sections are read.
    int foreign_ = 0;
    // A select list open, and tables open, roughly.
    bool select_ = false;
    int tables_ = 0;
};

}  // namespace

void OversizedReferences::repairAt(
    std::string& text, const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
    if (spans.empty()) return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (const auto& [begin, end] : spans) {
        out.append(text, from, begin - from);
        out += kReplacement;
        from = end;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

bool OversizedReferences::repair(std::string& text) {
    // Most texts have no numeric reference of six or more digits.
    bool suspect = false;
    for (std::size_t at = text.find("&#"); at != std::string::npos; at = text.find("&#", at + 2)) {
        std::size_t i = at + 2;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
        std::size_t n = 0;
        while (i + n < text.size() &&
               (Ascii::isAlpha(text[i + n]) || (text[i + n] >= '0' && text[i + n] <= '9')))
            ++n;
        if (n >= 6) {
            suspect = true;
            break;
        }
    }
    if (!suspect) return false;
    Repair repair(text);
    if (!repair.run()) return false;
    text = std::move(repair.out());
    return true;
}

}  // namespace korvelin
