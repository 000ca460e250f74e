#include "plist_nesting.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace foundation {
namespace {

// The binary format: "bplist00", the objects, a table of their offsets, then a 32-byte trailer.
struct BinaryLayout {
    std::string_view bytes;
    unsigned offsetSize = 0;
    unsigned referenceSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    std::uint64_t offsetTable = 0;

    bool readUnsigned(std::uint64_t at, unsigned size, std::uint64_t &value) const
    {
        if (at > bytes.size() || size > bytes.size() - at)
            return false;
        value = 0;
        for (unsigned index = 0; index < size; ++index)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
        return true;
    }

    bool read(std::string_view document)
    {
        constexpr std::size_t trailerSize = 32;
        if (document.size() < 8 + trailerSize || document.substr(0, 6) != "bplist")
            return false;
        bytes = document;
        const std::size_t trailer = document.size() - trailerSize;
        offsetSize = static_cast<unsigned char>(document[trailer + 6]);
        referenceSize = static_cast<unsigned char>(document[trailer + 7]);
        if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8)
            return false;
        readUnsigned(trailer + 8, 8, objectCount);
        readUnsigned(trailer + 16, 8, topObject);
        readUnsigned(trailer + 24, 8, offsetTable);
        return objectCount > 0 && topObject < objectCount && offsetTable <= trailer &&
               objectCount <= (trailer - offsetTable) / offsetSize;
    }

    // The objects a container refers to: where its references start and how many there are.
    bool childrenOf(std::uint64_t object, std::uint64_t &first, std::uint64_t &count) const
    {
        std::uint64_t at = 0;
        if (!readUnsigned(offsetTable + object * offsetSize, offsetSize, at) || at >= offsetTable)
            return false;
        const unsigned char marker = static_cast<unsigned char>(bytes[at]);
        const unsigned type = marker >> 4;
        count = 0;
        if (type != 0xa && type != 0xc && type != 0xd)
            return true; // not a container
        count = marker & 0x0f;
        ++at;
        if (count == 0x0f) { // the count follows as an integer object
            if (at >= bytes.size() || (static_cast<unsigned char>(bytes[at]) >> 4) != 0x1)
                return false;
            const unsigned size = 1u << (static_cast<unsigned char>(bytes[at]) & 0x0f);
            if (size > 8 || !readUnsigned(at + 1, size, count))
                return false;
            at += 1 + size;
        }
        if (type == 0xd) { // keys, then values
            if (count > UINT64_MAX / 2)
                return false;
            count *= 2;
        }
        first = at;
        return count <= (bytes.size() - at) / referenceSize;
    }
};

struct Visit {
    std::uint64_t object;
    std::uint64_t firstReference;
    std::uint64_t remaining;
};

} // namespace

bool binaryPlistNestsDeeperThan(std::string_view document, std::size_t limit)
{
    BinaryLayout layout;
    if (!layout.read(document))
        return false;
    // Each object is walked once; one reached again (objects may be shared) adds its known height.
    enum : unsigned char { unseen, open, finished };
    std::vector<unsigned char> state(layout.objectCount, unseen);
    std::vector<std::uint32_t> height(layout.objectCount, 0); // levels below an object, down to its deepest leaf
    std::vector<Visit> path;

    auto enter = [&](std::uint64_t object) {
        Visit visit{object, 0, 0};
        if (!layout.childrenOf(object, visit.firstReference, visit.remaining))
            return false;
        state[object] = open;
        path.push_back(visit);
        return true;
    };
    if (!enter(layout.topObject))
        return false;
    while (!path.empty()) {
        if (path.size() > limit)
            return true;
        Visit &visit = path.back();
        if (visit.remaining == 0) {
            state[visit.object] = finished;
            const std::uint32_t finishedHeight = height[visit.object] + 1;
            path.pop_back();
            if (!path.empty() && height[path.back().object] < finishedHeight)
                height[path.back().object] = finishedHeight;
            continue;
        }
        std::uint64_t child = 0;
        if (!layout.readUnsigned(visit.firstReference, layout.referenceSize, child) || child >= layout.objectCount)
            return false;
        visit.firstReference += layout.referenceSize;
        --visit.remaining;
        if (state[child] == open)
            return true; // a container inside itself: endless nesting
        if (state[child] == finished) {
            if (path.size() + 1 + height[child] > limit)
                return true;
            if (height[visit.object] < height[child] + 1)
                height[visit.object] = height[child] + 1;
            continue;
        }
        if (!enter(child))
            return false;
    }
    return false;
}

namespace {

// Walks a parsed document depth first without recursion, calling visit(node, depth) on each node in
// preorder until it answers false. Dictionary keys are not asked for: libplist asserts on a key that
// holds a NUL byte, which a binary document can carry.
template <typename Visit> void walkPlist(plist_t root, Visit visit)
{
    struct Level {
        plist_t node;
        bool isArray;
        void *iterator; // plist_array_iter or plist_dict_iter, malloc'd by libplist
    };
    std::vector<Level> path;
    auto enter = [&](plist_t node) {
        if (!visit(node, path.size()))
            return false;
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT)
            return true;
        Level level{node, type == PLIST_ARRAY, nullptr};
        if (level.isArray)
            plist_array_new_iter(node, reinterpret_cast<plist_array_iter *>(&level.iterator));
        else
            plist_dict_new_iter(node, reinterpret_cast<plist_dict_iter *>(&level.iterator));
        path.push_back(level);
        return true;
    };
    bool going = enter(root);
    while (going && !path.empty()) {
        Level &level = path.back();
        plist_t child = nullptr;
        if (level.isArray)
            plist_array_next_item(level.node, level.iterator, &child);
        else
            plist_dict_next_item(level.node, level.iterator, nullptr, &child);
        if (child == nullptr) {
            std::free(level.iterator);
            path.pop_back();
            continue;
        }
        going = enter(child);
    }
    for (Level &level : path)
        std::free(level.iterator);
}

} // namespace

bool plistNestsDeeperThan(plist_t root, std::size_t limit)
{
    bool tooDeep = false;
    walkPlist(root, [&](plist_t, std::size_t depth) {
        tooDeep = depth >= limit;
        return !tooDeep;
    });
    return tooDeep;
}

void freePlistOfAnyDepth(plist_t root)
{
    // Free the nodes every `step` levels, last in preorder first: each plist_free then recurses at most
    // `step` levels, what lay deeper being gone already. A freed node leaves its parent's child list;
    // the parent's index of its items is only freed with it, never read again.
    constexpr std::size_t step = 256;
    std::vector<plist_t> cuts;
    walkPlist(root, [&](plist_t node, std::size_t depth) {
        if (depth % step == 0)
            cuts.push_back(node);
        return true;
    });
    for (auto node = cuts.rbegin(); node != cuts.rend(); ++node)
        plist_free(*node);
}

} // namespace foundation
