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

// Declares `Type`, a table of the functions `LIST(X)` names (each a pointer named as the
// function, from the library's own header) and `error`, empty when all were found; and
// `accessor()`, which opens `soname` and fills the table at its first call:
//   #define HRL_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
//   HRL_LIBRARY_FUNCTIONS(ZlibApi, zlib, "libz.so.1", HRL_ZLIB_FUNCTIONS)
#define HRL_LIBRARY_SLOT(f) decltype(&::f) f = nullptr;
#define HRL_LIBRARY_RESOLVE(f) library.resolve(loaded.f, #f);
#define HRL_LIBRARY_FUNCTIONS(Type, accessor, soname, LIST)                                        \
    struct Type {                                                                                  \
        LIST(HRL_LIBRARY_SLOT)                                                                     \
        QString error;                                                                             \
    };                                                                                             \
    const Type& accessor() {                                                                       \
        static const Type api = [] {                                                               \
            Type loaded;                                                                           \
            ::hrl::SharedLibrary library(soname);                                                  \
            LIST(HRL_LIBRARY_RESOLVE)                                                              \
            loaded.error = library.error();                                                        \
            return loaded;                                                                         \
        }();                                                                                       \
        return api;                                                                                \
    }
