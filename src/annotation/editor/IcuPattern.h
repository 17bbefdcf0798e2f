#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include <QString>

namespace annotation {

// A regular expression in ICU's syntax, matched without regard to case on UTF-16 text, so
// match places count what QString counts. Compiled once; matching from several threads at once
// is safe (each match makes its own matcher).
class IcuPattern {
public:
    // A pattern that doesn't compile finds nothing.
    explicit IcuPattern(std::string_view pattern);
    ~IcuPattern();
    IcuPattern(IcuPattern&&) noexcept;
    IcuPattern& operator=(IcuPattern&&) noexcept;

    bool isValid() const { return m_pattern != nullptr; }
    // Calls `found(start, end)` (UTF-16 offsets, end exclusive) for each match in order until
    // it answers false.
    void forEachMatch(const QString& text, const std::function<bool(int start, int end)>& found) const;

private:
    struct Compiled;  // ICU's pattern: its namespace is an alias, so it can't be declared here
    std::unique_ptr<Compiled> m_pattern;
};

}  // namespace annotation
