/*
 * Keeps a red-black tree of hooks that the caller supplies, so nothing here allocates. The root's
 * parent is the header, whose own colour tells it from real nodes; climbs and repairs stop there.
 * insert places a hook by the callback's order, then recolours and rotates; erase needs just the
 * hook, since it climbs to the header itself. A null parent marks a hook that is in no tree, and
 * both erase and clear leave hooks in that state.
 */
#include <quill/fiber/detail/ordered_tree.hpp>

namespace quill::fibers::detail {

namespace {

// A missing child counts as black, so callers may pass null. The header's colour is not red
// either, which ends the repair loop of insert at the root.
bool is_red(tree_hook const* n) noexcept {
    return n && n->colour == tree_hook::red;
}
bool is_black(tree_hook const* n) noexcept {
    return !is_red(n);
}

// The header is the root's parent; its `parent` is the root.
tree_hook* header_of(tree_hook* node) noexcept {
    // The node must be linked, as the climb ends only at the header's colour.
    while (node->colour != tree_hook::header)
        node = node->parent;
    return node;
}

// Rewrites the downward link alone; callers set the new child's parent.
void replace_child(tree_hook* parent, tree_hook* old_child, tree_hook* new_child) noexcept {
    if (parent->colour == tree_hook::header)
        parent->parent = new_child;
    else if (parent->left == old_child)
        parent->left = new_child;
    else
        parent->right = new_child;
}

// Needs a right child. With x = 10, y = 20 and 15 as y's left child, 20 moves up, 10 becomes its
// left child and 15 the right child of 10, so the order holds.
void rotate_left(tree_hook* x) noexcept {
    tree_hook* y = x->right;
    x->right = y->left;
    if (y->left)
        y->left->parent = x;
    y->parent = x->parent;
    // Must precede the change to x->parent, which still names the old parent here.
    replace_child(x->parent, x, y);
    y->left = x;
    x->parent = y;
}

void rotate_right(tree_hook* x) noexcept {
    tree_hook* y = x->left;
    x->left = y->right;
    if (y->right)
        y->right->parent = x;
    y->parent = x->parent;
    replace_child(x->parent, x, y);
    y->right = x;
    x->parent = y;
}

// Leaves u's own links alone, so erase can still read z's children afterwards.
void transplant(tree_hook* u, tree_hook* v) noexcept {
    replace_child(u->parent, u, v);
    if (v)
        v->parent = u->parent;
}

// Recurses to the right and loops to the left, so the depth stays within the tree's height.
void unlink_subtree(tree_hook* node) noexcept {
    while (node) {
        unlink_subtree(node->right);
        tree_hook* left = node->left;
        node->parent = node->left = node->right = nullptr;
        node = left;
    }
}

} // namespace

tree_hook* ordered_tree::first() const noexcept {
    tree_hook* node = m_header.parent;
    if (node)
        while (node->left)
            node = node->left;
    return node;
}

void ordered_tree::insert(tree_hook* z, before_fn before) noexcept {
    tree_hook* y = &m_header;
    tree_hook* x = m_header.parent;
    bool go_left = false;
    while (x) {
        y = x;
        // An equal key is not before x and goes right, so equal keys keep their insertion order.
        go_left = before(z, x);
        x = go_left ? x->left : x->right;
    }
    z->parent = y;
    z->left = z->right = nullptr;
    z->colour = tree_hook::red;
    if (y == &m_header)
        m_header.parent = z;
    else if (go_left)
        y->left = z;
    else
        y->right = z;

    // The one rule that can be broken here is that a red node has no red parent.
    while (is_red(z->parent)) {
        tree_hook* p = z->parent;
        tree_hook* g = p->parent; // p is red, so it is not the root
        if (p == g->left) {
            tree_hook* u = g->right;
            // With a red uncle, recolouring keeps the black count of each path and moves the
            // possible clash up to g.
            if (is_red(u)) {
                p->colour = u->colour = tree_hook::black;
                g->colour = tree_hook::red;
                z = g;
                continue;
            }
            // An inner grandchild is first turned into an outer one, so that a single rotation at
            // g finishes the repair.
            if (z == p->right) {
                z = p;
                rotate_left(z);
                p = z->parent;
            }
            p->colour = tree_hook::black;
            g->colour = tree_hook::red;
            rotate_right(g);
        } else {
            tree_hook* u = g->left;
            if (is_red(u)) {
                p->colour = u->colour = tree_hook::black;
                g->colour = tree_hook::red;
                z = g;
                continue;
            }
            if (z == p->left) {
                z = p;
                rotate_right(z);
                p = z->parent;
            }
            p->colour = tree_hook::black;
            g->colour = tree_hook::red;
            rotate_left(g);
        }
    }
    m_header.parent->colour = tree_hook::black;
}

void ordered_tree::erase(tree_hook* z) noexcept {
    // The hook is in no tree, so erasing twice does nothing.
    if (!z->parent)
        return;
    // Looked up now because z loses its parent link below.
    tree_hook* header = header_of(z);
    tree_hook* x = nullptr;
    tree_hook* xp = nullptr;
    auto removed_colour = z->colour;
    if (!z->left) {
        x = z->right;
        xp = z->parent;
        transplant(z, z->right);
    } else if (!z->right) {
        x = z->left;
        xp = z->parent;
        transplant(z, z->left);
    } else {
        // The successor y has no left child. It is relinked into z's place and takes z's colour,
        // so the colour lost is the one at y's old place.
        tree_hook* y = z->right;
        while (y->left)
            y = y->left;
        removed_colour = y->colour;
        x = y->right;
        // xp is tracked apart from x because x may be null and then has no parent link to follow.
        if (y->parent == z) {
            xp = y;
        } else {
            xp = y->parent;
            transplant(y, y->right);
            y->right = z->right;
            y->right->parent = y;
        }
        transplant(z, y);
        y->left = z->left;
        y->left->parent = y;
        y->colour = z->colour;
    }
    z->parent = z->left = z->right = nullptr;
    if (removed_colour != tree_hook::black)
        return;

    // Paths through x are one black short. The sibling w is never null, since its side has that
    // extra black.
    while (x != header->parent && is_black(x)) {
        if (x == xp->left) {
            tree_hook* w = xp->right;
            if (is_red(w)) {
                w->colour = tree_hook::black;
                xp->colour = tree_hook::red;
                rotate_left(xp);
                w = xp->right;
            }
            // Taking a black from w's side evens out both sides and moves the shortage up to xp.
            if (is_black(w->left) && is_black(w->right)) {
                w->colour = tree_hook::red;
                x = xp;
                xp = x->parent;
            } else {
                if (is_black(w->right)) {
                    w->left->colour = tree_hook::black;
                    w->colour = tree_hook::red;
                    rotate_right(w);
                    w = xp->right;
                }
                w->colour = xp->colour;
                xp->colour = tree_hook::black;
                if (w->right)
                    w->right->colour = tree_hook::black;
                rotate_left(xp);
                // The shortage is settled, so the final step has just the root to blacken.
                x = header->parent;
                break;
            }
        } else {
            tree_hook* w = xp->left;
            if (is_red(w)) {
                w->colour = tree_hook::black;
                xp->colour = tree_hook::red;
                rotate_right(xp);
                w = xp->left;
            }
            if (is_black(w->right) && is_black(w->left)) {
                w->colour = tree_hook::red;
                x = xp;
                xp = x->parent;
            } else {
                if (is_black(w->left)) {
                    w->right->colour = tree_hook::black;
                    w->colour = tree_hook::red;
                    rotate_left(w);
                    w = xp->left;
                }
                w->colour = xp->colour;
                xp->colour = tree_hook::black;
                if (w->left)
                    w->left->colour = tree_hook::black;
                rotate_right(xp);
                x = header->parent;
                break;
            }
        }
    }
    // A red x makes up for the missing black by turning black.
    if (x)
        x->colour = tree_hook::black;
}

void ordered_tree::clear() noexcept {
    unlink_subtree(m_header.parent);
    m_header.parent = nullptr;
}

} // namespace quill::fibers::detail
