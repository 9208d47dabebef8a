#pragma once
// What Chromium built for a test document, saved as JSON next to it: for
// every table element in document order, its rows, and for every row the
// innerText of its td and th cells laid out on the table's columns (spans
// filled, every row as wide as the widest; null or "" where the browser has
// no innerText). browser-grid.js, run in the page, writes it.
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Utf8.h"

namespace korvelin::test {

class BrowserAnswer {
public:
    using Row = std::vector<std::string>;
    using Table = std::vector<Row>;

    static std::vector<Table> parse(const std::string& json) {
        BrowserAnswer p(json);
        std::vector<Table> tables;
        p.expect('[');
        while (!p.take(']')) {
            Table table;
            p.expect('[');
            while (!p.take(']')) {
                Row row;
                p.expect('[');
                while (!p.take(']')) {
                    row.push_back(p.text());
                    p.take(',');
                }
                table.push_back(row);
                p.take(',');
            }
            tables.push_back(table);
            p.take(',');
        }
        return tables;
    }

private:
    explicit BrowserAnswer(const std::string& json) : s_(json) {}

    void skipSpace() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n')) ++at_;
    }
    bool take(char c) {
        skipSpace();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) throw std::runtime_error(std::string("expected ") + c);
    }
    unsigned hex4() {
        const unsigned code = static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16));
        at_ += 4;
        return code;
    }
    // A JSON string; null (no innerText in the browser) reads as "".
    std::string text() {
        skipSpace();
        if (s_.compare(at_, 4, "null") == 0) {
            at_ += 4;
            return {};
        }
        expect('"');
        std::string out;
        while (s_.at(at_) != '"') {
            const char c = s_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = s_.at(at_++);
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    unsigned code = hex4();
                    if (code >= 0xD800 && code < 0xDC00 && s_.compare(at_, 2, "\\u") == 0) {
                        at_ += 2;
                        code = 0x10000 + ((code - 0xD800) << 10) + (hex4() - 0xDC00);
                    }
                    Utf8::append(out, code);
                    break;
                }
                default:
                    out += e;
            }
        }
        ++at_;
        return out;
    }

    const std::string& s_;
    std::size_t at_ = 0;
};

}  // namespace korvelin::test
