// One round trip (two switches) to a context that switches straight back:
// jump_fcontext beside the reference switch that saves the same state,
// glibc's swapcontext and a stackless C++20 coroutine.
#include "echo_contexts.hpp"

#include <benchmark/benchmark.h>

#include <ucontext.h>

namespace {

template <class Peer>
void round_trip(benchmark::State& state) {
    Peer peer = [] {
        if constexpr (requires { Peer::start(); })
            return Peer::start();
        else
            return Peer();
    }();
    for (auto _ : state)
        peer.round_trip();
}

void BM_jump_fcontext(benchmark::State& state) {
    round_trip<bench::fcontext_peer>(state);
}
void BM_reference_switch(benchmark::State& state) {
    round_trip<bench::reference_peer>(state);
}
void BM_coroutine(benchmark::State& state) {
    round_trip<bench::coroutine_peer>(state);
}

ucontext_t main_context;
ucontext_t echo_context;

void swapcontext_echo() {
    for (;;)
        swapcontext(&echo_context, &main_context);
}

void BM_swapcontext(benchmark::State& state) {
    std::vector<unsigned char> stack(bench::ctx::stack_traits::default_size());
    getcontext(&echo_context);
    echo_context.uc_stack.ss_sp = stack.data();
    echo_context.uc_stack.ss_size = stack.size();
    echo_context.uc_link = nullptr;
    makecontext(&echo_context, swapcontext_echo, 0);
    for (auto _ : state)
        swapcontext(&main_context, &echo_context);
}

} // namespace

BENCHMARK(BM_reference_switch);
BENCHMARK(BM_jump_fcontext);
BENCHMARK(BM_swapcontext);
BENCHMARK(BM_coroutine);
