#pragma once
// A drop-down list whose rows are all ItemHeight pixels high and whose list opens below the
// box. Qt's own delegates size rows as the style's menu items (21 pixels for 13 in Fusion) or,
// in a plain list, by the face's line; and a style that lays the list over the box as a menu
// puts the chosen row on it, where a row less high than the box leaves the box's text showing.
// What makes the rows so is built when a list first opens: until then nobody sees them.

#include <QComboBox>

namespace brenmoor::components {

class TComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE setItemHeight)

public:
    explicit TComboBox(QWidget* owner = nullptr);

    // In pixels of the window's layout; 0 leaves the style's rows.
    int ItemHeight() const { return m_itemHeight; }
    void setItemHeight(int height) { m_itemHeight = height; }

    void showPopup() override;

private:
    int m_itemHeight = 0;
    bool m_dressed = false;
};

} // namespace brenmoor::components
