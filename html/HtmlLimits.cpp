#include "html/HtmlLimits.h"

#include <algorithm>

namespace korvelin {

std::size_t HtmlLimits::treeBudget(std::size_t textBytes) const {
    const std::size_t scaled =
        textBytes > maxTreeBytes / std::max<std::size_t>(maxTreeBytesPerByte, 1)
            ? maxTreeBytes
            : textBytes * maxTreeBytesPerByte;
    return std::min(maxTreeBytes, std::max(minTreeBytes, scaled));
}

std::size_t HtmlLimits::cellTextBudget(std::size_t textBytes) const {
    const std::size_t perByte = std::max<std::size_t>(maxCellTextBytesPerByte, 1);
    const std::size_t scaled =
        textBytes > maxCellTextBytes / perByte ? maxCellTextBytes : textBytes * perByte;
    return std::min(maxCellTextBytes, std::max(minCellTextBytes, scaled));
}

double HtmlLimits::parseSeconds(std::size_t textBytes) const {
    return maxParseSeconds + maxParseSecondsPerMB * static_cast<double>(textBytes) / (1 << 20);
}

}  // namespace korvelin
