#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace hrl {

class VLTableView;

// The text typed to select a row by name: a key more than one second after the previous
// one starts it afresh, a quicker one extends it.
class TypeSelect {
public:
    static constexpr double kPause = 1.0;

    // Adds the character typed at `timestamp` (seconds) and returns the whole text.
    const QString& add(QChar character, double timestamp);
    const QString& string() const { return m_string; }
    // The next key starts a new text whenever it comes.
    void restart() { m_string.clear(); m_lastKeyDown = 0; }
    double lastKeyDown() const { return m_lastKeyDown; }

private:
    QString m_string;
    double m_lastKeyDown = 0;
};

// The row a typed text selects among `rowCount` names in their shown order: the first whose
// name is not ordered before the text (finderCompare), else the last; none without rows.
std::optional<int> rowForTypedString(const QString& typed, int rowCount,
                                     const std::function<QString(int row)>& nameAtRow);

// Selects and shows that row of the table; false (nothing selected) for an empty table.
bool selectTypedString(VLTableView& table, const QString& typed,
                       const std::function<QString(int row)>& nameAtRow);

} // namespace hrl
