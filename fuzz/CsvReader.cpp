/*
 * Reads CSV back into records in one forward pass over an index into the text. A record is fields
 * split by commas and ended by CR LF, and a quoted field runs to a quote that is not doubled. Any
 * departure returns at once through failAt, which sets the error with its byte offset and clears
 * the records, so a refused text never gives back part of them. An empty text gives no records and
 * no error.
 */
#include "CsvReader.h"

namespace korvelin::fuzz {

CsvReader::Parsed CsvReader::parse(std::string_view text) {
    Parsed parsed;
    auto failAt = [&](std::size_t at, const char* what) {
        parsed.error = std::string(what) + " at byte " + std::to_string(at);
        parsed.records.clear();
        return parsed;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::vector<std::string> record;
        // A CR LF where a record starts is read as a record of no fields.
        if (text.substr(i).starts_with("\r\n")) {  // a record without fields
            parsed.records.push_back(std::move(record));
            i += 2;
            continue;
        }
        for (;;) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                ++i;
                bool needed = false;
                for (;;) {
                    if (i >= text.size()) return failAt(i, "quoted field never closed");
                    const char c = text[i++];
                    if (c != '"') {
                        // needed turns true when the text held a comma, CR, LF or a doubled quote,
                        // the only reasons a field may be quoted.
                        needed = needed || c == ',' || c == '\r' || c == '\n';
                        field += c;
                    } else if (i < text.size() && text[i] == '"') {
                        needed = true;
                        field += '"';
                        ++i;
                    } else {
                        break;
                    }
                }
                // "" stands alone only as the one field of its record.
                const bool lone =
                    field.empty() && record.empty() && text.substr(i).starts_with("\r\n");
                if (!needed && !lone) return failAt(i, "field quoted without need");
            } else {
                while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                    if (text[i] == '"' || text[i] == '\n') {
                        return failAt(i, "quote or line feed in an unquoted field");
                    }
                    field += text[i++];
                }
            }
            record.push_back(std::move(field));
            if (i < text.size() && text[i] == ',') {
                ++i;
                continue;
            }
            if (text.substr(i).starts_with("\r\n")) {
                i += 2;
                break;
            }
            // This also refuses text after a closing quote and a last record without CR LF; a bare
            // CR ends an unquoted field and lands here too.
            return failAt(i, "field not followed by a comma or CR LF");
        }
        parsed.records.push_back(std::move(record));
    }
    return parsed;
}

}  // namespace korvelin::fuzz
