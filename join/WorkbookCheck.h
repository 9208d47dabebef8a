#pragma once
#include <cstdint>
#include <string>

#include "base/Result.h"

namespace korvelin {

// Reads a written workbook back before it takes the place of the user's
// file. The spreadsheet library writes each part to a temporary file first
// and zips it afterwards, and it does not check those writes: on a full
// temporary folder or under a file size limit it zips whatever reached the
// disk and reports success. A part it left empty or cut short is caught here.
//
// Checked: the zip opens; every part inflates to its recorded size and CRC,
// and none is empty; the sheet ends with its closing tag, and its last row is
// the last row that was written with a text.
class WorkbookCheck {
public:
    static constexpr const char* kSheetPart = "xl/worksheets/sheet1.xml";

    // `lastRow` counts from 1; 0 when no row had a text.
    static Status verify(const std::string& path, std::uint64_t lastRow);
};

}  // namespace korvelin
