/*
 * Opens a library with dlopen() and looks functions up in it, keeping the first failure as the
 * error text.
 */
#include "platform/process/SharedLibrary.h"

#include <dlfcn.h>

namespace hrl {

SharedLibrary::SharedLibrary(const char* soname) : m_soname(QString::fromUtf8(soname)) {
    m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        m_error =
            QStringLiteral("cannot load %1: %2").arg(m_soname, QString::fromLocal8Bit(dlerror()));
}

void* SharedLibrary::symbol(const char* name) {
    // With glibc, dlsym() takes a null handle as the default search scope and could find the name
    // in another library.
    if (!m_handle)
        return nullptr;
    void* found = dlsym(m_handle, name);
    if (!found && m_error.isEmpty())
        m_error = QStringLiteral("%1 has no %2").arg(m_soname, QString::fromUtf8(name));
    return found;
}

} // namespace hrl
