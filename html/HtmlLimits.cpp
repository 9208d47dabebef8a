/*
 * Turns a text's size and the free memory into the bounds that the parse, the tree builder and the
 * table walk keep. Each budget scales a per-byte factor by the size, guards that product against
 * overflow, then clamps it; a factor of 0 counts as 1.
 */
#include "html/HtmlLimits.h"

#include <algorithm>

#include "platform/Memory.h"

namespace korvelin {

// With the defaults (32 a byte, 640 to 768 MB), 10 MB of text scales to 320 MB and is raised to
// 640 MB, while 30 MB scales to 960 MB and is cut to 768 MB.
std::size_t HtmlLimits::treeBudget(std::size_t textBytes) const {
    const std::size_t scaled =
        textBytes > maxTreeBytes / std::max<std::size_t>(maxTreeBytesPerByte, 1)
            ? maxTreeBytes
            : textBytes * maxTreeBytesPerByte;
    return std::min(maxTreeBytes, std::max(minTreeBytes, scaled));
}

std::size_t HtmlLimits::compactTreeBudget(std::size_t textBytes, std::uint64_t freeBytes) const {
    const std::size_t budget = treeBudget(textBytes);
    if (textBytes <= maxParserTextBytes) return budget;
    const std::size_t perByte = std::max<std::size_t>(maxTreeBytesPerByte, 1);
    const std::size_t scaled = textBytes > static_cast<std::size_t>(-1) / perByte
                                   ? static_cast<std::size_t>(-1)
                                   : textBytes * perByte;
    // Half of it: the walk's cells need room beside the tree.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(freeBytes / 2, static_cast<std::size_t>(-1)));
    return std::max(budget, std::min(scaled, room));
}

std::size_t HtmlLimits::cellBudget(std::size_t textBytes, std::uint64_t freeBytes) const {
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(freeBytes / kWalkBytesPerCell, static_cast<std::size_t>(-1)));
    // Never below maxCells; past it, one cell per four text bytes as far as freeBytes at 48 bytes
    // a cell allows. For example, 400,000,000 bytes of text with 4.8 GB free gives 100,000,000.
    return std::max(maxCells, std::min(textBytes / 4, room));
}

std::size_t HtmlLimits::cellTextBudget(std::size_t textBytes) const {
    const std::size_t perByte = std::max<std::size_t>(maxCellTextBytesPerByte, 1);
    const std::size_t ceiling =
        std::max(maxCellTextBytes, textBytes > minCellTextBytes ? 2 * textBytes : 0);
    const std::size_t scaled = textBytes > ceiling / perByte ? ceiling : textBytes * perByte;
    return std::min(ceiling, std::max(minCellTextBytes, scaled));
}

std::uint64_t HtmlLimits::freeMemory() const {
    return freeMemoryBytes != 0 ? freeMemoryBytes : Memory::available();
}

double HtmlLimits::parseSeconds(std::size_t textBytes) const {
    return maxParseSeconds + maxParseSecondsPerMB * static_cast<double>(textBytes) / (1 << 20);
}

}  // namespace korvelin
