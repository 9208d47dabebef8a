#include "actions/PreviewExcerpt.h"

#include "base/Numbers.h"
#include "join/ResultDocument.h"

namespace korvelin {

std::string PreviewExcerpt::note(std::size_t shown, std::size_t total) {
    const std::string all = Numbers::grouped(total);
    if (shown == 0)
        return "The result (" + all + " rows) is too large to preview. " +
               "Save Results writes all of it.";
    return "Showing the first " + Numbers::grouped(shown) + " of " + all +
           " rows. Save Results writes all of them.";
}

PreviewExcerpt PreviewExcerpt::of(std::string_view document, std::size_t maxRows,
                                  std::size_t maxRowBytes) {
    // Cell text has "<" written as an entity, so a row end found here is
    // always one of the document's own.
    constexpr std::string_view kRowEnd = ResultDocument::kRowEnd;
    // The header row is always shown and counts as no row of the result.
    std::size_t bodyStart = 0;
    if (const std::size_t headEnd = document.find(ResultDocument::kHeaderEnd);
        headEnd != std::string_view::npos)
        bodyStart = headEnd + ResultDocument::kHeaderEnd.size();
    const std::size_t rowsStart = document.find("<tr", bodyStart);
    PreviewExcerpt excerpt;
    if (rowsStart == std::string_view::npos) {
        excerpt.html = document;
        return excerpt;
    }
    std::size_t cut = rowsStart;  // just past the last row that is shown
    for (std::size_t at = document.find(kRowEnd, bodyStart); at != std::string_view::npos;
         at = document.find(kRowEnd, at + kRowEnd.size())) {
        ++excerpt.totalRows;
        const std::size_t rowEnd = at + kRowEnd.size();
        if (excerpt.shownRows == excerpt.totalRows - 1 && excerpt.shownRows < maxRows &&
            rowEnd - rowsStart <= maxRowBytes) {
            ++excerpt.shownRows;
            cut = rowEnd;
        }
    }
    if (!excerpt.partial()) {
        excerpt.html = document;
        return excerpt;
    }
    // The line goes just before the table, inside the body, so that it reads
    // as part of the page and scrolls with it.
    const std::size_t tableAt = document.rfind("<table", rowsStart);
    const std::size_t lineAt = tableAt == std::string_view::npos ? rowsStart : tableAt;
    excerpt.html.reserve(cut + 256);
    excerpt.html.append(document.substr(0, lineAt));
    excerpt.html.append("<p style=\"font-family: Arial, sans-serif; white-space: nowrap\">");
    excerpt.html.append(note(excerpt.shownRows, excerpt.totalRows));
    excerpt.html.append("</p>");
    excerpt.html.append(document.substr(lineAt, cut - lineAt));
    excerpt.html.append(ResultDocument::kEnd);
    return excerpt;
}

}  // namespace korvelin
