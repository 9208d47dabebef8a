#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Result.h"

namespace korvelin {

// Cell texts the spreadsheet library will not take, put into the finished
// workbook afterwards. The library checks a text's length after our escaping
// of it, so a cell of 32,767 characters that needs "_x005F_" escapes is
// refused although a spreadsheet shows it at the limit. Such a cell is
// written as a marker ("<t>" + marker + k + "</t>" in the sheet, k from 0 in
// sheet order), and its sheet XML is kept aside; replace() swaps each marker
// for its XML in one streaming pass over the sheet, copying every other part
// of the zip as it is.
class WorkbookPatch {
public:
    WorkbookPatch();
    ~WorkbookPatch();
    WorkbookPatch(const WorkbookPatch&) = delete;
    WorkbookPatch& operator=(const WorkbookPatch&) = delete;

    // The marker text of the next cell to keep aside, to be written in its
    // place; the cell's `<t>…</t>` element is kept, in a temporary file.
    Result<std::string> keep(const std::string& element);

    // Rewrites the workbook at `path` with every kept element in its marker's place.
    Status replace(const std::string& path);

private:
    std::string pattern(std::size_t k) const;
    // Takes the library's zip handles (kept out of this header) as void*.
    bool patchSheet(void* from, void* to, const char* name, unsigned long dosDate,
                    std::size_t& next);

    std::string marker_;
    std::FILE* kept_ = nullptr;
    std::vector<std::uint64_t> sizes_;
};

}  // namespace korvelin
