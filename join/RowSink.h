#pragma once
#include <string_view>

namespace korvelin {

// Receives the rows of a join, one cell at a time: the HTML result document
// is one receiver, the CSV writer another, so both hold exactly the same rows.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void rowStart() = 0;
    // A cell with a text of the listed table, as the list view holds it.
    virtual void cell(std::string_view text) = 0;
    // A blank cell where one of the two tables has no row.
    virtual void filler() = 0;
    virtual void rowEnd() = 0;
};

}  // namespace korvelin
