// An intrusive red-black tree of tree_hook nodes: the scheduler's sleep queue.
// Insertion takes an ordering; an element equal to existing ones goes after
// them, so equal keys leave in the order they came. Erasing needs only the
// node: it finds its tree through the parent links.
#ifndef QUILL_FIBER_DETAIL_ORDERED_TREE_HPP
#define QUILL_FIBER_DETAIL_ORDERED_TREE_HPP

#include <quill/detail/config.hpp>
#include <quill/fiber/detail/hooks.hpp>

namespace quill::fibers::detail {

class QUILL_FIBERS_DECL ordered_tree {
public:
    using before_fn = bool (*)(tree_hook const* a, tree_hook const* b) noexcept;

    ordered_tree() noexcept { m_header.colour = tree_hook::header; }
    ordered_tree(ordered_tree const&) = delete;
    ordered_tree& operator=(ordered_tree const&) = delete;
    ~ordered_tree() { clear(); }

    bool empty() const noexcept { return m_header.parent == nullptr; }
    // The least node, or null.
    tree_hook* first() const noexcept;
    void insert(tree_hook* node, before_fn before) noexcept;
    // Removes a linked node from whichever tree holds it.
    static void erase(tree_hook* node) noexcept;
    // Unlinks every node without rebalancing.
    void clear() noexcept;

private:
    tree_hook m_header;
};

} // namespace quill::fibers::detail

#endif
