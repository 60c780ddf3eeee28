// The links by which the scheduler's and the algorithms' queues hold contexts
// without allocating: each context carries one hook per queue it can be in.
#ifndef QUILL_FIBER_DETAIL_HOOKS_HPP
#define QUILL_FIBER_DETAIL_HOOKS_HPP

#include <cstddef>
#include <utility>

namespace quill::fibers::detail {

// Node of a circular doubly linked list; unlinked while `next` is null.
struct list_hook {
    list_hook* next = nullptr;
    list_hook* prev = nullptr;

    bool is_linked() const noexcept { return next != nullptr; }
    void unlink() noexcept {
        if (!next)
            return;
        prev->next = next;
        next->prev = prev;
        next = prev = nullptr;
    }
};

// Circular doubly linked list with the list object as its sentinel. Traits
// give the hook of an element and the element of a hook.
template <class T, class Traits>
class intrusive_list {
public:
    intrusive_list() noexcept { root_.next = root_.prev = &root_; }
    intrusive_list(intrusive_list const&) = delete;
    intrusive_list& operator=(intrusive_list const&) = delete;
    ~intrusive_list() { clear(); }

    bool empty() const noexcept { return root_.next == &root_; }
    T* front() const noexcept { return empty() ? nullptr : Traits::owner(root_.next); }

    void push_back(T* element) noexcept {
        list_hook* h = Traits::hook(element);
        h->prev = root_.prev;
        h->next = &root_;
        root_.prev->next = h;
        root_.prev = h;
    }
    // Unlinks and returns the first element, or null.
    T* pop_front() noexcept {
        if (empty())
            return nullptr;
        list_hook* h = root_.next;
        h->unlink();
        return Traits::owner(h);
    }
    // Unlinks every element (without touching the elements otherwise).
    void clear() noexcept {
        while (!empty())
            root_.next->unlink();
    }

private:
    list_hook root_;
};

// Singly linked FIFO with a tail pointer and a count, linked through a pointer
// member of the element. An element is linked while its link is not null; the
// last element links to an end marker that is never dereferenced.
template <class T, T* T::*Link>
class intrusive_slist {
public:
    intrusive_slist() noexcept = default;
    intrusive_slist(intrusive_slist const&) = delete;
    intrusive_slist& operator=(intrusive_slist const&) = delete;
    ~intrusive_slist() { clear(); }

    static T* end_marker() noexcept {
        static char marker;
        return reinterpret_cast<T*>(&marker);
    }

    bool empty() const noexcept { return head_ == nullptr; }
    std::size_t size() const noexcept { return size_; }

    void push_back(T* element) noexcept {
        element->*Link = end_marker();
        if (tail_)
            tail_->*Link = element;
        else
            head_ = element;
        tail_ = element;
        ++size_;
    }
    T* pop_front() noexcept {
        T* element = head_;
        if (!element)
            return nullptr;
        T* next = element->*Link;
        head_ = next == end_marker() ? nullptr : next;
        if (!head_)
            tail_ = nullptr;
        element->*Link = nullptr;
        --size_;
        return element;
    }
    void swap(intrusive_slist& other) noexcept {
        std::swap(head_, other.head_);
        std::swap(tail_, other.tail_);
        std::swap(size_, other.size_);
    }
    void clear() noexcept {
        while (pop_front()) {
        }
    }

private:
    T* head_ = nullptr;
    T* tail_ = nullptr;
    std::size_t size_ = 0;
};

// Node of the ordered tree that keeps sleeping contexts (a red-black tree).
// Linked while `parent` is set: the root's parent is the tree's header.
struct tree_hook {
    enum colour_type : unsigned char { red, black, header };

    tree_hook* parent = nullptr;
    tree_hook* left = nullptr;
    tree_hook* right = nullptr;
    colour_type colour = red;

    bool is_linked() const noexcept { return parent != nullptr; }
};

} // namespace quill::fibers::detail

#endif
