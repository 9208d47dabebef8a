#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvelin {

// Receives the rows of a join, one cell at a time: the HTML result document
// is one receiver, the CSV writer another, so both hold exactly the same rows.
class RowSink {
public:
    virtual ~RowSink() = default;
    // The number of columns of the result, told before its first row. Writers
    // of records of one length (CSV, a sheet) pad every row to it and leave
    // out fillers past it; the HTML table keeps each row as it comes.
    virtual void width(std::size_t /*columns*/) {}
    // The result's one header row, before its first body row, when either
    // table has column names: one name per column, each unique.
    virtual void headerRow(const std::vector<std::string>& names) {
        rowStart();
        for (const std::string& name : names) cell(name);
        rowEnd();
    }
    virtual void rowStart() = 0;
    // A cell with a text of the listed table, as the list view holds it.
    virtual void cell(std::string_view text) = 0;
    // A blank cell where one of the two tables has no row.
    virtual void filler() = 0;
    virtual void rowEnd() = 0;
};

}  // namespace korvelin
