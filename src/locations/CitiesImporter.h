#pragma once

namespace hrl {

// What the application's import command asks of the cities import (made once, kept).
class CitiesImporter {
public:
    virtual ~CitiesImporter() = default;
    virtual void importCities() = 0;
};

} // namespace hrl
