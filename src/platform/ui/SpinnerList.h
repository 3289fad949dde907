#pragma once

#include <functional>
#include <memory>

#include <QListWidget>

#include "platform/model/EventSource.h"
#include "platform/model/ObservableList.h"
#include "platform/model/Value.h"

namespace platform::ui {

// A list of items to pick one from, fed by an observable list that it follows as it changes. While
// its list is not empty it always holds a selection (the first item until another is chosen), so
// that a screen can read the selected item without a check.
class SpinnerList final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpinnerList)

public:
    using LabelFunction = std::function<QString(const model::Value&)>;

    explicit SpinnerList(QWidget* parent = nullptr);
    ~SpinnerList() override;

    void setDataProvider(std::shared_ptr<model::ObservableList> items, LabelFunction label);
    [[nodiscard]] const std::shared_ptr<model::ObservableList>& dataProvider() const { return m_items; }

    // -1 only while the list is empty.
    [[nodiscard]] int selectedIndex() const { return currentRow(); }
    // An index outside the list is ignored.
    void setSelectedIndex(int index);
    // Undefined while the list is empty.
    [[nodiscard]] model::Value selectedItem() const;

    // Every row this many pixels high at least, so that a finger can pick it; 0 leaves the style's.
    void setRowHeight(int pixels);
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }

signals:
    void selectedIndexChanged(int index);

private:
    void rebuild();
    void keepSelection();

    std::shared_ptr<model::ObservableList> m_items;
    model::Listeners<model::CollectionChangeEvent>::Id m_subscription = 0;
    LabelFunction m_label;
    int m_lastRow = -1;
    int m_rowHeight = 0;
};

} // namespace platform::ui
