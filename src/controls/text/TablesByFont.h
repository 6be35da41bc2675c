#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <unordered_map>

namespace hrl {

// The table of `Table` kept for one font, shared by everything drawn in that font for as long
// as anything holds it: the faces of a palette show the same texts, so they fill one table.
template <typename Table>
std::shared_ptr<Table> tableForFont(const QFont& font) {
    static std::unordered_map<QString, std::weak_ptr<Table>> tables;
    const QString key = font.key();
    if (std::shared_ptr<Table> table = tables[key].lock())
        return table;
    // Tables nothing uses any more go, this font's empty slot with them.
    std::erase_if(tables, [](const auto& entry) { return entry.second.expired(); });
    auto table = std::make_shared<Table>();
    tables[key] = table;
    return table;
}

} // namespace hrl
