#pragma once
// The program's only window: registers the .gdb file type when it is created, shows the
// database path it was started with, and turns the user's entries into a database alias.

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TPathLabel;
class TShellExt;

namespace Ui {
class TfMain;
}

class TfMain : public QWidget {
    Q_OBJECT

public:
    // arguments: the command line after the program's own name, as the bytes the system
    // gave, so that a name that is not valid text can be told apart from one that is.
    // font: the window's font; the layout is scaled when its text height is not 13 pixels.
    explicit TfMain(const QList<QByteArray>& arguments, const QFont& font = WindowFont(), QWidget* parent = nullptr);
    ~TfMain() override;

    // "MS Sans Serif" at a character height of 11 pixels, or the default sans face at the
    // same size when that face is not installed.
    static QFont WindowFont();

    // Set when FormCreate has asked the application to end before its window was shown.
    bool TerminateRequested() const { return m_terminateRequested; }
    int ExitCode() const { return m_exitCode; }

    // The scale applied to the designed layout: the font's text height over 13.
    double LayoutScale() const { return m_scale; }

    // Places the window in the middle of its screen.
    void CentreOnScreen();

    // The controls, in the order of the window's description.
    TShellExt* ShellExt1 = nullptr;
    TPathLabel* lblDatabase = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboPassThru = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cboQryMode = nullptr;
    QLabel* Label3 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Image1 = nullptr;

public slots:
    void FormCreate();
    void btnCancelClick();
    void btnCreateClick();

private:
    void CreateAlias();
    void applyShellExtSettings();
    void applyLayout();
    // Registers the file type with the store and the desktop; empty when both worked,
    // otherwise why not.
    QString registerFileType(bool setUpRun);
    void endApplication(int exitCode);

    std::unique_ptr<Ui::TfMain> m_ui;
    QList<QByteArray> m_arguments;
    double m_scale = 1.0;
    bool m_terminateRequested = false;
    int m_exitCode = 0;
    // Pending events are handled before "Alias Created." is shown; a second click waiting
    // among them must not start a second creation.
    bool m_creating = false;
};
