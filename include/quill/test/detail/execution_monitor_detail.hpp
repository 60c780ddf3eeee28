// The chain of exception translators an execution_monitor runs its callable
// through. Each link handles one exception type and calls the rest of the
// chain (or the callable, at the end) inside its own try block.
#ifndef QUILL_TEST_DETAIL_EXECUTION_MONITOR_DETAIL_HPP
#define QUILL_TEST_DETAIL_EXECUTION_MONITOR_DETAIL_HPP

#include <quill/detail/config.hpp>
#include <quill/function.hpp>
#include <quill/utils/basic_cstring.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace quill::detail {

class translator_holder_base;
using translator_holder_base_ptr = std::shared_ptr<translator_holder_base>;

class QUILL_SYMBOL_VISIBLE translator_holder_base {
public:
    translator_holder_base(translator_holder_base const&) = default;
    translator_holder_base(translator_holder_base_ptr next, cstring tag)
        : m_next(std::move(next)), m_tag(tag.begin(), tag.end()) {}
    translator_holder_base& operator=(translator_holder_base const&) = default;

    virtual ~translator_holder_base() = default;
    // Runs the rest of the chain, or F at its end, handling this link's type.
    virtual int invoke(function<int()> const& F) = 0;
    // Drops the links that handle the given exception type; returns what
    // should replace self in its predecessor.
    virtual translator_holder_base_ptr erase(translator_holder_base_ptr self,
                                             std::type_info const& exception_type) = 0;

    // Drops the links registered with this tag, anywhere after and including
    // self; returns what should replace self in its predecessor.
    translator_holder_base_ptr erase(translator_holder_base_ptr self, cstring tag) {
        if (m_next)
            m_next = m_next->erase(m_next, tag);
        return cstring(m_tag) == tag ? m_next : self;
    }

protected:
    int invoke_next(function<int()> const& F) { return m_next ? m_next->invoke(F) : F(); }
    translator_holder_base_ptr erase_next(std::type_info const& exception_type) {
        if (m_next)
            m_next = m_next->erase(m_next, exception_type);
        return m_next;
    }

private:
    translator_holder_base_ptr m_next;
    std::string m_tag;
};

template <class ExceptionType, class Translator>
class translator_holder final : public translator_holder_base {
public:
    translator_holder(Translator translator, translator_holder_base_ptr next, cstring tag)
        : translator_holder_base(std::move(next), tag), m_translator(std::move(translator)) {}

    // A translator that returns a number decides the call's result; one that
    // returns nothing (it usually throws something else) makes it 0.
    int invoke(function<int()> const& F) override {
        try {
            return invoke_next(F);
        } catch (ExceptionType const& e) {
            if constexpr (std::is_convertible_v<
                              std::invoke_result_t<Translator&, ExceptionType const&>, int>) {
                return static_cast<int>(m_translator(e));
            } else {
                m_translator(e);
                return 0;
            }
        }
    }

    using translator_holder_base::erase;
    translator_holder_base_ptr erase(translator_holder_base_ptr self,
                                     std::type_info const& exception_type) override {
        translator_holder_base_ptr next = erase_next(exception_type);
        return exception_type == typeid(ExceptionType) ? next : self;
    }

private:
    Translator m_translator;
};

} // namespace quill::detail

#endif
