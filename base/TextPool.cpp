#include "base/TextPool.h"

#include <cstring>

namespace korvelin {

std::string_view TextPool::store(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > left_) {
        if (text.size() > kChunk / 4) {
            // A large text gets a chunk of its own so the current one keeps its room.
            chunks_.emplace_back(new char[text.size()]);
            sizes_.push_back(text.size());
            std::memcpy(chunks_.back().get(), text.data(), text.size());
            return {chunks_.back().get(), text.size()};
        }
        chunks_.emplace_back(new char[kChunk]);
        sizes_.push_back(kChunk);
        cursor_ = chunks_.back().get();
        left_ = kChunk;
    }
    std::memcpy(cursor_, text.data(), text.size());
    std::string_view stored(cursor_, text.size());
    cursor_ += text.size();
    left_ -= text.size();
    return stored;
}

std::string_view TextPool::storeShared(std::string_view text) {
    if (text.size() < kShareFrom) return store(text);
    // The content is compared too: the place may since hold another text.
    if (const auto it = shared_.find(text.data());
        it != shared_.end() && it->second.size() == text.size() &&
        std::memcmp(it->second.data(), text.data(), text.size()) == 0) {
        return it->second;
    }
    const std::string_view stored = store(text);
    shared_[text.data()] = stored;
    return stored;
}

void TextPool::clear() {
    shared_.clear();
    chunks_.clear();
    sizes_.clear();
    cursor_ = nullptr;
    left_ = 0;
}

std::size_t TextPool::bytesReserved() const {
    std::size_t total = 0;
    for (auto s : sizes_) total += s;
    return total;
}

}  // namespace korvelin
