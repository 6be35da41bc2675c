#include "ActivationPolicy.h"

#include "platform/WindowSystem.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

namespace hrl {

void setActivationPolicy(ActivationPolicy policy) {
    const bool agent = policy == ActivationPolicy::Accessory;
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
