// Nesting depth of property lists. libplist reads binary documents and frees every document by
// recursion, one call per level, so a document nested deeply enough (a few hundred kilobytes of it)
// overflows the stack. Nothing real nests more than a handful of levels.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <string_view>

namespace foundation {

// Deeper than any Info.plist, far shallower than a stack can take.
constexpr std::size_t maximumPlistNesting = 512;

// Whether a binary document ("bplist00") nests containers more than `limit` levels deep, or in a loop,
// found from its bytes before libplist reads it. A document too damaged to walk answers false and is
// left to libplist to refuse.
bool binaryPlistNestsDeeperThan(std::string_view document, std::size_t limit);

// Whether a parsed document nests containers more than `limit` levels deep; walked without recursion.
bool plistNestsDeeperThan(plist_t root, std::size_t limit);

// Frees a document of any depth without recursion (plist_free recurses once per level).
void freePlistOfAnyDepth(plist_t root);

} // namespace foundation
