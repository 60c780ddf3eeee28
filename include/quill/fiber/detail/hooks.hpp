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
    intrusive_list() noexcept { m_root.next = m_root.prev = &m_root; }
    intrusive_list(intrusive_list const&) = delete;
    intrusive_list& operator=(intrusive_list const&) = delete;
    ~intrusive_list() { clear(); }

    bool empty() const noexcept { return m_root.next == &m_root; }
    T* front() const noexcept { return empty() ? nullptr : Traits::owner(m_root.next); }

    void push_back(T* element) noexcept {
        list_hook* h = Traits::hook(element);
        h->prev = m_root.prev;
        h->next = &m_root;
        m_root.prev->next = h;
        m_root.prev = h;
    }
    void push_front(T* element) noexcept {
        list_hook* h = Traits::hook(element);
        h->next = m_root.next;
        h->prev = &m_root;
        m_root.next->prev = h;
        m_root.next = h;
    }
    // Unlinks and returns the first element, or null.
    T* pop_front() noexcept {
        if (empty())
            return nullptr;
        list_hook* h = m_root.next;
        h->unlink();
        return Traits::owner(h);
    }
    // Unlinks and returns the last element, or null.
    T* pop_back() noexcept {
        if (empty())
            return nullptr;
        list_hook* h = m_root.prev;
        h->unlink();
        return Traits::owner(h);
    }
    // Unlinks every element (without touching the elements otherwise).
    void clear() noexcept {
        while (!empty())
            m_root.next->unlink();
    }
    // Calls fn on each element in order; fn may unlink the element it is given.
    template <class Fn>
    void for_each(Fn fn) {
        for (list_hook* h = m_root.next; h != &m_root;) {
            list_hook* const next = h->next;
            fn(Traits::owner(h));
            h = next;
        }
    }

private:
    list_hook m_root;
};

// Singly linked first-in first-out queue through the `next` of each element's
// list_hook (`prev` stays null), for a queue that is only pushed at the back
// and popped at the front: a push or a pop stores half of what the doubly
// linked list does, and a pop never writes the element after the one it
// takes. The last element links to the queue's end marker, so `is_linked()`
// holds for every queued element. Its elements must leave it through
// pop_front() or clear(), never through list_hook::unlink().
template <class T, class Traits>
class intrusive_fifo {
public:
    intrusive_fifo() noexcept = default;
    intrusive_fifo(intrusive_fifo const&) = delete;
    intrusive_fifo& operator=(intrusive_fifo const&) = delete;
    ~intrusive_fifo() { clear(); }

    bool empty() const noexcept { return m_head == end_(); }

    void push_back(T* element) noexcept {
        list_hook* h = Traits::hook(element);
        h->next = end_();
        *m_tail = h;
        m_tail = &h->next;
    }
    // Unlinks and returns the first element, or null.
    T* pop_front() noexcept {
        list_hook* h = m_head;
        if (h == end_())
            return nullptr;
        m_head = h->next;
        if (m_head == end_())
            m_tail = &m_head;
        h->next = nullptr;
        return Traits::owner(h);
    }
    void clear() noexcept {
        while (pop_front()) {
        }
    }

    // The first element, or null.
    T* front() const noexcept { return empty() ? nullptr : Traits::owner(m_head); }
    // pop_front() and then push_back(element), on a queue that is not empty;
    // returns the element popped.
    T* replace_front(T* element) noexcept {
        list_hook* const first = m_head;
        list_hook* const second = first->next;
        list_hook* const h = Traits::hook(element);
        h->next = end_();
        first->next = nullptr;
        relink_(second, h, &h->next);
        return Traits::owner(first);
    }
    // What a pop of the first element, push_back(element), a pop and a push
    // of the first element again do, in one pass on a queue that is not
    // empty: returns the second element, and `element` and then the first
    // go to the back. When the first element is alone, the pop would return
    // `element` itself: the queue stays as it is and `element` is returned.
    T* pass_front(T* element) noexcept {
        list_hook* const first = m_head;
        list_hook* const second = first->next;
        if (second == end_())
            return element;
        list_hook* const third = second->next;
        list_hook* const h = Traits::hook(element);
        second->next = nullptr;
        h->next = first;
        first->next = end_();
        relink_(third, h, &first->next);
        return Traits::owner(second);
    }

private:
    // After the front was taken: `rest` (what is left of the old queue, or
    // the end) is followed by the chain `pushed` whose last link is `tail`.
    void relink_(list_hook* rest, list_hook* pushed, list_hook** tail) noexcept {
        if (rest == end_())
            m_head = pushed;
        else {
            m_head = rest;
            *m_tail = pushed;
        }
        m_tail = tail;
    }

    // Never dereferenced: only its address marks the end.
    list_hook* end_() const noexcept { return const_cast<list_hook*>(&m_end); }

    list_hook m_end;
    list_hook* m_head = end_();
    // The link that the next push stores to: m_head, or the last element's.
    list_hook** m_tail = &m_head;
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

    bool empty() const noexcept { return m_head == nullptr; }
    std::size_t size() const noexcept { return m_size; }

    void push_back(T* element) noexcept {
        element->*Link = end_marker();
        if (m_tail)
            m_tail->*Link = element;
        else
            m_head = element;
        m_tail = element;
        ++m_size;
    }
    T* pop_front() noexcept {
        T* element = m_head;
        if (!element)
            return nullptr;
        T* next = element->*Link;
        m_head = next == end_marker() ? nullptr : next;
        if (!m_head)
            m_tail = nullptr;
        element->*Link = nullptr;
        --m_size;
        return element;
    }
    void swap(intrusive_slist& other) noexcept {
        std::swap(m_head, other.m_head);
        std::swap(m_tail, other.m_tail);
        std::swap(m_size, other.m_size);
    }
    void clear() noexcept {
        while (pop_front()) {
        }
    }

private:
    T* m_head = nullptr;
    T* m_tail = nullptr;
    std::size_t m_size = 0;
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
