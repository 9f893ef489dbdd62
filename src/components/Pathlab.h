#pragma once
// A label that shows a file path in a fixed width: leading folder names give way to
// "\..." (or ".../") after the drive or root, so that the file name and the folders
// nearest to it stay readable, while Caption keeps the full path as assigned. The marks of
// accented capitals stay whole in faces where they rise above the line (Tahoma).

#include <QLabel>
#include <QString>

namespace brenmoor::components {

class TPathLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)

public:
    // With a window as owner, the label takes the line height of "Aj|" in the window's font.
    // It never resizes itself to its text.
    explicit TPathLabel(QWidget* owner = nullptr);

    // The full text, exactly as last assigned.
    QString Caption() const { return m_caption; }
    // Stores the full text and shows it shortened to the label's present width, control
    // characters by their symbols ("\n" as U+240A), so that the whole path stays on one line;
    // the full text is also the label's tooltip and accessible description.
    void SetCaption(const QString& caption);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Leaves room above the first line for the marks of accented capitals.
    void keepMarksWhole();

    QString m_caption;
};

} // namespace brenmoor::components
