/*
 * Keeps an ordered list of selector rules and builds a container's skin from the best match.
 */
#include "platform/ui/StyleManager.h"

#include "platform/ui/ContainerSkin.h"
#include "platform/ui/SkinnableContainer.h"

namespace platform::ui {

StyleManager::StyleManager() = default;
StyleManager::~StyleManager() = default;

void StyleManager::setSkinClass(const QString& selector, SkinFactory factory)
{
    for (auto& rule : m_rules) {
        if (rule.first == selector) {
            // Replaced in place, so the rule keeps its rank among the class rules.
            rule.second = std::move(factory);
            return;
        }
    }
    m_rules.emplace_back(selector, std::move(factory));
}

std::unique_ptr<ContainerSkin> StyleManager::createSkinFor(const SkinnableContainer& container) const
{
    const SkinFactory* byClass = nullptr;
    for (const auto& [selector, factory] : m_rules) {
        if (!factory)
            continue;
        if (selector.startsWith(u'#')) {
            // An id such as #menu wins at once, even over a class rule found earlier.
            if (!container.objectName().isEmpty() && QStringView(selector).mid(1) == container.objectName())
                return factory();
        } else if (!byClass && container.inherits(selector.toLatin1().constData())) {
            // The first matching class rule is kept, and base classes match too, so registration
            // order decides between them.
            byClass = &factory;
        }
    }
    return byClass ? (*byClass)() : nullptr;
}

} // namespace platform::ui
