// The paths of a test case's subcases: which one an execution takes, and
// whether another execution is needed.
//
// The subcases met so far form a tree under the case. An execution enters at
// most one subcase per level: the first met that is not done. A subcase is
// done once it was left with nothing left to do under it; one left by an
// exception is done only when the failure is its own, not that of a child
// entered in the same execution, so that the child's siblings still run; and
// since subcases after the failure were not met, another execution looks for
// them. An execution that entered nothing new ends the case, so a body whose
// subcases change from one execution to the next cannot loop for ever.
#include "test/tree/subcase_tracker.hpp"

#include <quill/test/framework.hpp>
#include <quill/test/tree/subcase.hpp>
#include <quill/test/utils/lazy_ostream.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace quill::unit_test {
namespace {

struct subcase_node {
    std::string name;
    std::string file;
    std::size_t line = 0;
    subcase_node* parent = nullptr;
    std::vector<std::unique_ptr<subcase_node>> children;
    bool done = false;
    unsigned entered_child_in = 0; // the execution that entered one of its children

    bool children_done() const {
        for (auto const& c : children)
            if (!c->done)
                return false;
        return true;
    }
};

struct subcase_tracker {
    bool active = false;
    subcase_node root;
    subcase_node* current = &root;
    unsigned execution = 0;
    bool progress = false;
    bool unwound = false; // a subcase was left by an exception
    int context_id = -1;

    void show_path() {
        if (context_id >= 0)
            framework::clear_context(context_id);
        context_id = -1;
        if (current == &root)
            return;
        std::string path;
        for (subcase_node const* n = current; n != &root; n = n->parent)
            path = n->parent == &root ? n->name + path : "/" + n->name + path;
        context_id = framework::add_context(lazy_ostream::instance() << "subcase: " << path, true);
    }

    void leave(bool by_exception) {
        unwound = unwound || by_exception;
        subcase_node* n = current;
        current = n->parent;
        n->done = n->children_done() && !(by_exception && n->entered_child_in == execution);
        // The failure's path stays in the context for the report of the
        // exception, made once the body has unwound.
        if (!by_exception)
            show_path();
    }
};

subcase_tracker& tracker() {
    static subcase_tracker t;
    return t;
}

} // namespace

namespace impl {

void subcases_begin_case() {
    subcase_tracker& t = tracker();
    t.root.children.clear();
    t.root.done = false;
    t.root.entered_child_in = 0;
    t.current = &t.root;
    t.execution = 0;
    t.active = true;
}

void subcases_begin_execution() {
    subcase_tracker& t = tracker();
    ++t.execution;
    t.current = &t.root;
    t.progress = false;
    t.unwound = false;
    t.context_id = -1; // the run loop drops the contexts of every execution
}

bool subcases_end_execution() {
    subcase_tracker& t = tracker();
    // Subcases the body never left (a system error that unwound nothing).
    while (t.current != &t.root)
        t.leave(true);
    t.context_id = -1;
    // Past an exception, subcases that the body did not reach may follow.
    return t.progress && (t.unwound || !t.root.children_done());
}

void subcases_end_case() {
    subcase_tracker& t = tracker();
    t.active = false;
    t.root.children.clear();
    t.current = &t.root;
}

} // namespace impl

namespace ut_detail {

subcase::subcase(cstring name, cstring file, std::size_t line)
    : m_entered(true), m_exceptions(std::uncaught_exceptions()) {
    subcase_tracker& t = tracker();
    if (!t.active)
        return; // outside a test case's body: it just runs
    subcase_node* parent = t.current;
    subcase_node* node = nullptr;
    for (auto const& c : parent->children)
        if (c->line == line && c->name == name && cstring(c->file) == file) {
            node = c.get();
            break;
        }
    if (node == nullptr) {
        parent->children.push_back(std::make_unique<subcase_node>());
        node = parent->children.back().get();
        node->name.assign(name.begin(), name.end());
        node->file.assign(file.begin(), file.end());
        node->line = line;
        node->parent = parent;
    }
    if (node->done || parent->entered_child_in == t.execution) {
        m_entered = false;
        return;
    }
    parent->entered_child_in = t.execution;
    t.current = node;
    t.progress = true;
    t.show_path();
}

subcase::~subcase() {
    subcase_tracker& t = tracker();
    if (!m_entered || !t.active || t.current == &t.root)
        return;
    t.leave(std::uncaught_exceptions() > m_exceptions);
}

} // namespace ut_detail
} // namespace quill::unit_test
