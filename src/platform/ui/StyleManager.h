#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

namespace platform::ui {

class ContainerSkin;
class SkinnableContainer;

// The application's style sheet as far as skins go: which skin a skinnable container wears. A
// selector is a class name ("platform::ui::SkinnableContainer", matching subclasses too) or
// "#name" for the container with that object name; a name rule wins over a class rule.
class StyleManager final
{
public:
    using SkinFactory = std::function<std::unique_ptr<ContainerSkin>()>;

    StyleManager();
    ~StyleManager();
    StyleManager(const StyleManager&) = delete;
    StyleManager& operator=(const StyleManager&) = delete;

    // Sets the rule for a selector, replacing an earlier one for the same selector.
    void setSkinClass(const QString& selector, SkinFactory factory);

    // A new skin for the container, or none when no rule reaches it.
    [[nodiscard]] std::unique_ptr<ContainerSkin> createSkinFor(const SkinnableContainer& container) const;

private:
    std::vector<std::pair<QString, SkinFactory>> m_rules;
};

} // namespace platform::ui
