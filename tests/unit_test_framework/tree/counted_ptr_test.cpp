// counted_ptr, the shared pointer of decorators, fixtures and generators:
// one object per family of copies, destroyed with the last one, whichever
// way the object came in.
#include "minitest.hpp"

#include <quill/test/tree/counted_ptr.hpp>

#include <memory>
#include <thread>
#include <vector>

namespace ut = quill::unit_test;

namespace {

// Checks ownership by counting destructions: each probe increments a counter that belongs to the
// test, so a leak shows as a count too low and an early or double release as one too high. The
// tests bring objects in through make_counted, a raw pointer and a std::shared_ptr, then copy,
// move, convert to the base and drop the pointers. The inner scopes end the pointers' lives before
// the final count is read.
struct base_probe {
    virtual ~base_probe() = default;
};

// Counts its destructions.
struct probe : base_probe {
    explicit probe(int& destroyed) : m_destroyed(destroyed) {}
    ~probe() override { ++m_destroyed; }
    // A reference, so the count can still be read after the probe is gone. The counter must
    // outlive the probe.
    int& m_destroyed;
};

} // namespace

MINITEST_CASE(copies_share_one_object_destroyed_with_the_last) {
    int destroyed = 0;
    {
        ut::counted_ptr<probe> first = ut::make_counted<probe>(destroyed);
        ut::counted_ptr<base_probe> as_base = first; // a pointer to the base shares it
        ut::counted_ptr<base_probe> moved = std::move(as_base);
        MINITEST_CHECK(!as_base);
        MINITEST_CHECK(moved.get() == first.get());
        MINITEST_CHECK(moved == ut::counted_ptr<base_probe>(first));
        // The object was created through first, but moved still holds it, so nothing is destroyed
        // yet.
        first.reset();
        MINITEST_CHECK_EQUAL(destroyed, 0);
        ut::counted_ptr<base_probe> other;
        other = moved;
        // Now other is the last owner, and the end of the scope destroys the probe.
        moved = nullptr;
        MINITEST_CHECK_EQUAL(destroyed, 0);
    }
    MINITEST_CHECK_EQUAL(destroyed, 1);
}

MINITEST_CASE(adopts_a_raw_pointer_and_shares_a_std_shared_ptr) {
    int destroyed = 0;
    {
        // The pointer takes over the raw object. The probe is destroyed once, although two
        // pointers to its base held it.
        ut::counted_ptr<base_probe> owned(new probe(destroyed));
        ut::counted_ptr<base_probe> const copy = owned;
    }
    MINITEST_CHECK_EQUAL(destroyed, 1);

    auto shared = std::make_shared<probe>(destroyed);
    {
        ut::counted_ptr<base_probe> const kept = shared;
        MINITEST_CHECK(kept.get() == shared.get());
    }
    MINITEST_CHECK_EQUAL(destroyed, 1); // the shared_ptr still owns it
    ut::counted_ptr<base_probe> kept = shared;
    // From here kept alone keeps the probe alive, through the share it took from the shared_ptr.
    shared.reset();
    MINITEST_CHECK_EQUAL(destroyed, 1); // the counted pointer's copy does
    kept.reset();
    MINITEST_CHECK_EQUAL(destroyed, 2);

    // Null in, null out.
    MINITEST_CHECK(!ut::counted_ptr<base_probe>(std::shared_ptr<probe>()));
    MINITEST_CHECK(!ut::counted_ptr<base_probe>(static_cast<base_probe*>(nullptr)));
}

MINITEST_CASE(copies_made_and_dropped_on_several_threads_destroy_once) {
    int destroyed = 0;
    {
        // This pointer outlives the threads, so the count of owners can't reach zero while they
        // run.
        ut::counted_ptr<probe> const shared = ut::make_counted<probe>(destroyed);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&shared] {
                // Each turn takes one share and gives it back through the converted pointer. A
                // lost update over the 80000 turns could destroy the probe early or never.
                for (int i = 0; i < 20000; ++i) {
                    ut::counted_ptr<probe> copy = shared;
                    ut::counted_ptr<base_probe> const as_base = std::move(copy);
                }
            });
        for (std::thread& t : threads)
            t.join();
        MINITEST_CHECK_EQUAL(destroyed, 0);
    }
    MINITEST_CHECK_EQUAL(destroyed, 1);
}

MINITEST_MAIN()
