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

double HtmlLimits::parseSeconds(std::size_t textBytes) const {
    return maxParseSeconds + maxParseSecondsPerMB * static_cast<double>(textBytes) / (1 << 20);
}

}  // namespace korvelin
