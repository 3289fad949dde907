/*
 * Mirrors an observable list as rows: a change event from the list rebuilds them all, and the
 * remembered row is then selected again, held within the new count. The handlers connected in the
 * constructor keep a non-empty list from losing its selection through user input.
 */
#include "platform/ui/SpinnerList.h"

#include <algorithm>

namespace platform::ui {

SpinnerList::SpinnerList(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0 && count() > 0) {
            keepSelection(); // the user cleared it, or the row it held went away
            return;
        }
        m_lastRow = row;
        emit selectedIndexChanged(row);
    });
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedItems().isEmpty() && currentRow() >= 0)
            currentItem()->setSelected(true); // a ctrl-click must not leave the current row unmarked
    });
}

SpinnerList::~SpinnerList()
{
    // The list is shared and can outlive this widget, while its subscription captures this.
    if (m_items)
        m_items->collectionChange().unsubscribe(m_subscription);
}

void SpinnerList::setDataProvider(std::shared_ptr<model::ObservableList> items, LabelFunction label)
{
    // The subscription id belongs to the old list, so it is given back before m_items is replaced.
    if (m_items)
        m_items->collectionChange().unsubscribe(m_subscription);
    m_items = std::move(items);
    m_label = std::move(label);
    if (m_items)
        m_subscription
            = m_items->collectionChange().subscribe([this](const model::CollectionChangeEvent&) { rebuild(); });
    // Forgetting the row makes a new list start at its first item.
    m_lastRow = -1;
    rebuild();
}

void SpinnerList::setRowHeight(int pixels)
{
    m_rowHeight = pixels;
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(pixels > 0 ? QSize(0, pixels) : QSize());
}

void SpinnerList::setSelectedIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentRow(index);
}

model::Value SpinnerList::selectedItem() const
{
    const int row = currentRow();
    if (!m_items || row < 0 || static_cast<std::size_t>(row) >= m_items->size())
        return {};
    return m_items->at(static_cast<std::size_t>(row));
}

void SpinnerList::rebuild()
{
    const int keep = m_lastRow;
    // Otherwise clear() would run the row handler, which records rows and emits; a rebuild
    // therefore sends no selectedIndexChanged.
    const QSignalBlocker blocker(this);
    clear();
    if (m_items) {
        for (const model::Value& item : m_items->items()) {
            auto* row = new QListWidgetItem(m_label ? m_label(item) : item.describe(), this);
            if (m_rowHeight > 0)
                row->setSizeHint(QSize(0, m_rowHeight));
        }
    }
    m_lastRow = keep;
    keepSelection();
}

void SpinnerList::keepSelection()
{
    if (count() == 0) {
        m_lastRow = -1;
        return;
    }
    // With three rows left, a remembered 4 becomes 2, and -1 becomes 0.
    const int row = std::clamp(m_lastRow, 0, count() - 1);
    setCurrentRow(row);
    // Set here too, because the row handler does not run while rebuild() blocks signals.
    m_lastRow = row;
}

} // namespace platform::ui
