#pragma once

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace hrl {

// What was made of the last few texts asked for, the latest last: a face's hours and minutes
// change once a minute, so a few kept cover it and the faces beside it.
template <typename Value, std::size_t N>
class KeptLatest {
public:
    template <typename Make>
    const Value& get(QStringView text, Make make) {
        const auto known = std::find_if(m_kept.begin(), m_kept.end(), [&text](const auto& k) { return k.first == text; });
        if (known != m_kept.end())
            return known->second;
        if (m_kept.size() == N)
            m_kept.erase(m_kept.begin());
        const QString copy = text.toString();
        return m_kept.emplace_back(copy, make(copy)).second;
    }
    void clear() { m_kept.clear(); }

private:
    std::vector<std::pair<QString, Value>> m_kept;
};

} // namespace hrl
