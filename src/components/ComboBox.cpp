#include "components/ComboBox.h"

#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace brenmoor::components {

namespace {

class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), m_height(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

// The application's style, but a list drops below its box. A proxy without a base makes an
// instance of the application's style of its own: the window's boxes share one.
class ListBelowStyle : public QProxyStyle {
public:
    // Found among the window's children by this name (a class without Q_OBJECT of its own
    // cannot be looked for by type).
    static constexpr QLatin1StringView Name{"brenmoor-list-below-style"};
    ListBelowStyle() { setObjectName(Name); }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        return hint == SH_ComboBox_Popup ? 0 : QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

TComboBox::TComboBox(QWidget* owner) : QComboBox(owner) {}

void TComboBox::showPopup() {
    if (!m_dressed && m_itemHeight > 0) {
        m_dressed = true;
        // A widget does not own its style: the window does, for all of its boxes.
        QWidget* owner = window();
        QStyle* style = owner->findChild<QProxyStyle*>(ListBelowStyle::Name, Qt::FindDirectChildrenOnly);
        if (style == nullptr) {
            style = new ListBelowStyle;
            style->setParent(owner);
        }
        setStyle(style);
        setItemDelegate(new RowHeightDelegate(m_itemHeight, this));
    }
    QComboBox::showPopup();
}

} // namespace brenmoor::components
