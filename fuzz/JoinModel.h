#pragma once
#include <string>
#include <vector>

#include "join/KeyFolding.h"
#include "join/KeyJoin.h"

// What each join of two small tables must give, worked out the slow and
// obvious way: the plain model the round-trip target checks the joins
// against.
namespace korvelin::fuzz::join_model {

using Table = std::vector<std::vector<std::string>>;  // rows of `columns` cells

struct Expected {
    std::string text;
    bool filler = false;
};
using Rows = std::vector<std::vector<Expected>>;

Rows expectAppend(const Table& one, const Table& two);
Rows expectSideBySide(const Table& one, int columns1, const Table& two, int columns2, int skip);

// The match's key columns, 0-based, paired in order, and how it compares them.
struct KeyColumns {
    std::vector<int> keys1;
    std::vector<int> keys2;
    korvelin::KeyFolding folding;
};

// A key as the match documents it, by the definitions rather than the
// product's single pass.
std::u32string keyOf(const std::string& text, korvelin::KeyFolding folding);
// The result's width for the match's kind, from its documented layout.
std::size_t matchWidth(int columns1, int columns2, std::size_t keys, korvelin::KeyJoinMode mode);
Rows expectMatch(const Table& one, int columns1, const Table& two, int columns2,
                 const KeyColumns& k, korvelin::KeyJoinMode mode);

}  // namespace korvelin::fuzz::join_model
