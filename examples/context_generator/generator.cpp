// A generator built directly on the context switch: the producing function
// runs on a stack of its own and hands each value to its consumer with
// jump_fcontext, keeping its place between two values. Fibers do this with a
// scheduler on top; this is the bare mechanism.
#include <quill/context.hpp>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace qc = quill::context;

// [generator]
// Produces the values its body passes to yield_(), one per next().
class generator {
public:
    using body_type = std::function<void(generator&)>;

    explicit generator(body_type body)
        : m_body(std::move(body)), m_stack(qc::stack_traits::default_size()) {
        // The stack grows down: the context starts at the block's end.
        m_context = qc::make_fcontext(m_stack.data() + m_stack.size(), m_stack.size(), &entry);
    }

    // The next value, or false when the body has returned.
    bool next(std::uint64_t& value) {
        if (m_finished)
            return false;
        // Resume the body; it comes back with a value or with nothing.
        qc::fcontext_transfer t = qc::jump_fcontext(m_context, this);
        m_context = t.from; // a handle is good for one resumption only
        if (!t.data) {
            m_finished = true;
            return false;
        }
        value = *static_cast<std::uint64_t*>(t.data);
        return true;
    }

    // Called by the body: hands `value` to next() and waits for the next call.
    void yield_(std::uint64_t value) {
        qc::fcontext_transfer t = qc::jump_fcontext(m_caller, &value);
        m_caller = t.from;
    }

private:
    static void entry(qc::fcontext_transfer t) {
        auto* self = static_cast<generator*>(t.data);
        self->m_caller = t.from;
        self->m_body(*self);
        // An entry function must never return: go back for good, with nothing.
        qc::jump_fcontext(self->m_caller, nullptr);
    }

    body_type m_body;
    std::vector<char> m_stack;
    qc::fcontext_t m_context = nullptr;
    qc::fcontext_t m_caller = nullptr;
    bool m_finished = false;
};
// [generator]

int main() {
    // [use]
    generator fibonacci([](generator& g) {
        std::uint64_t a = 0, b = 1;
        while (a < 1000) {
            g.yield_(a);
            std::uint64_t next = a + b;
            a = b;
            b = next;
        }
    });
    std::uint64_t value = 0;
    char const* separator = "";
    while (fibonacci.next(value)) {
        std::printf("%s%llu", separator, static_cast<unsigned long long>(value));
        separator = " ";
    }
    std::printf("\n");
    // [use]

    std::printf("default stack %zu KiB, page %zu bytes\n", qc::stack_traits::default_size() / 1024,
                qc::stack_traits::page_size());
    return 0;
}
