#include "ActivationPolicy.h"

#include "platform/windows/WindowSystem.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace hrl {

void setActivationPolicy(ActivationPolicy policy) {
    const bool agent = policy == ActivationPolicy::Accessory;
    // Where windows cannot leave the taskbar, the window system says so once, when asked.
    if (windowSystem().applicationSkipsTaskbar() != agent)
        windowSystem().setApplicationSkipsTaskbar(agent);
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QMenuBar* bar : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
            bar->setVisible(!agent);
}

ActivationPolicy activationPolicy() {
    return windowSystem().applicationSkipsTaskbar() ? ActivationPolicy::Accessory
                                                    : ActivationPolicy::Regular;
}

} // namespace hrl
