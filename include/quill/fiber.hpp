// Everything of the fiber library.
#ifndef QUILL_FIBER_HPP
#define QUILL_FIBER_HPP

#include <quill/fiber/algo/algorithm.hpp>
#include <quill/fiber/algo/algorithm_with_properties.hpp>
#include <quill/fiber/algo/round_robin.hpp>
#include <quill/fiber/algo/run_next.hpp>
#include <quill/fiber/algo/run_next_stealing.hpp>
#include <quill/fiber/algo/shared_work.hpp>
#include <quill/fiber/algo/work_stealing.hpp>
#include <quill/fiber/barrier.hpp>
#include <quill/fiber/condition_variable.hpp>
#include <quill/fiber/context.hpp>
#include <quill/fiber/exceptions.hpp>
#include <quill/fiber/fiber.hpp>
#include <quill/fiber/fixedsize_stack.hpp>
#include <quill/fiber/fss.hpp>
#include <quill/fiber/future_category.hpp>
#include <quill/fiber/mutex.hpp>
#include <quill/fiber/operations.hpp>
#include <quill/fiber/pooled_fixedsize_stack.hpp>
#include <quill/fiber/properties.hpp>
#include <quill/fiber/protected_fixedsize_stack.hpp>
#include <quill/fiber/recursive_mutex.hpp>
#include <quill/fiber/recursive_timed_mutex.hpp>
#include <quill/fiber/scheduler.hpp>
#include <quill/fiber/timed_mutex.hpp>
#include <quill/fiber/waker.hpp>

#endif
