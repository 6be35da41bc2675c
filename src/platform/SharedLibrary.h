#pragma once

#include <QString>

namespace hrl {

// A system library opened when first needed rather than at every start: what the program
// does only now and then (unpacking and checking an update) need not load and relocate its
// libraries before the first window. The library stays loaded for the program's life.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);

    // Sets `slot` to the library's function `name`; false (and the reason in error()) when
    // the library or the function is missing.
    template <class Function> bool resolve(Function*& slot, const char* name) {
        slot = reinterpret_cast<Function*>(symbol(name));
        return slot != nullptr;
    }
    // Empty while the library and every function asked for were found.
    const QString& error() const { return m_error; }

private:
    void* symbol(const char* name);

    QString m_soname;
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace hrl
