/*
 * Turns a request into the value of one environment variable and back, so that a parent can tell a
 * child process which cases to run. The parent calls encode; the child calls this_child, which
 * reads the variable through read_request, splits it at semicolons and hands each name and value
 * to parse_field. The two directions must stay in step, since a field that parse_field does not
 * know makes the whole value invalid.
 */
#include "test/isolation/child_request.hpp"

#include <quill/test/framework.hpp>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace quill::unit_test::isolation {

namespace {

// "name=value;name=value"; numbers are decimal, lists comma-separated.
bool parse_number(std::string_view text, std::uint32_t& value) {
    // Ten digits at most keep the sum below 10,000,000,000, which fits 64 bits, so the range test
    // after the loop sees the true value.
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFu)
        return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

bool parse_field(child_request& r, std::string_view name, std::string_view value) {
    std::uint32_t n = 0;
    if (name == "level") {
        if (!parse_number(value, n) || n > level_nothing)
            return false;
        r.threshold = static_cast<log_level>(n);
        return true;
    }
    if (name == "log_passes" || name == "observe_passes") {
        if (!parse_number(value, n) || n > 1)
            return false;
        (name == "log_passes" ? r.log_passes : r.observe_passes) = n == 1;
        return true;
    }
    // Ids are appended in the order written, so "7,9-12" gives 7, 9, 10, 11, 12.
    if (name == "cases") {
        // Ids and runs of consecutive ids: "7,9-12".
        while (!value.empty()) {
            std::size_t const comma = value.find(',');
            std::string_view const item = value.substr(0, comma);
            std::size_t const dash = item.find('-');
            std::uint32_t last = 0;
            if (!parse_number(item.substr(0, dash), n))
                return false;
            if (dash == std::string_view::npos)
                last = n;
            else if (!parse_number(item.substr(dash + 1), last) || last < n ||
                     last - n > (1u << 24))
                return false;
            // The loop stops by equality after the push: with a last id of 0xFFFFFFFF, a test for
            // id <= last would hold for ever because ++id wraps to 0.
            for (std::uint32_t id = n;; ++id) {
                r.cases.push_back(id);
                if (id == last)
                    break;
            }
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        }
        return true;
    }
    if (name == "death") {
        std::size_t const colon = value.find(':');
        if (colon == std::string_view::npos || !parse_number(value.substr(0, colon), n) ||
            !parse_number(value.substr(colon + 1), r.death_index))
            return false;
        r.death_case = n;
        // A death check runs one case, so the list is replaced by that case and encode need not
        // write it.
        r.cases.assign(1, n);
        return true;
    }
    return false;
}

// An unset or empty variable gives null; a field without '=' throws, while one semicolon at the
// end is accepted.
std::unique_ptr<child_request> read_request() {
    char const* const text = std::getenv(child_variable);
    if (text == nullptr || *text == '\0')
        return nullptr;
    auto request = std::make_unique<child_request>();
    std::string_view rest(text);
    while (!rest.empty()) {
        std::size_t const end = rest.find(';');
        std::string_view const field = rest.substr(0, end);
        std::size_t const equal = field.find('=');
        if (equal == std::string_view::npos ||
            !parse_field(*request, field.substr(0, equal), field.substr(equal + 1)))
            throw framework::setup_error(std::string("Invalid ") + child_variable + "=" + text);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return request;
}

} // namespace

std::string child_request::encode() const {
    std::string text;
    if (for_death_check()) {
        text = "death=" + std::to_string(death_case) + ":" + std::to_string(death_index);
    } else {
        text = "cases=";
        for (std::size_t i = 0; i < cases.size();) {
            std::size_t j = i;
            // Extends the run while the next id is one higher: 7, 9, 10, 11, 12 becomes "7,9-12".
            // Order and duplicates survive, as 5, 5 stays "5,5".
            while (j + 1 < cases.size() && cases[j + 1] == cases[j] + 1)
                ++j;
            if (i != 0)
                text += ',';
            text += std::to_string(cases[i]);
            if (j != i)
                text += '-' + std::to_string(cases[j]);
            i = j + 1;
        }
    }
    text += ";level=" + std::to_string(static_cast<int>(threshold));
    text += ";log_passes=" + std::string(log_passes ? "1" : "0");
    text += ";observe_passes=" + std::string(observe_passes ? "1" : "0");
    return text;
}

child_request const* this_child() {
    // If read_request throws, the static stays uninitialised and the next call reads the variable
    // again.
    static std::unique_ptr<child_request> const request = read_request();
    return request.get();
}

} // namespace quill::unit_test::isolation
