#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/Result.h"

namespace korvelin::cli {

// A result on its way to standard output: in an unnamed file of the private
// temporary folder, gone once closed, or in memory when there is no such
// file or it ran out of room. Nothing reaches standard output before the
// whole result is made, and memory does not grow with it.
class HeldOutput {
public:
    HeldOutput();
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;

    // Whether there is a file to hold the result; without one, nothing
    // should be added and the result stays with its maker.
    bool hasFile() const { return file_ != nullptr; }
    // Adds the next piece; false when neither the file nor memory took it.
    bool add(std::string_view piece);
    // True once the file ran out of room and what it held came back into memory.
    bool inMemory() const { return !memory_.empty(); }
    std::string& memory() { return memory_; }
    // Writes what the file holds to standard output.
    Status copyToStandardOutput();

private:
    std::FILE* file_ = nullptr;
    std::uint64_t written_ = 0;
    std::string memory_;
};

}  // namespace korvelin::cli
