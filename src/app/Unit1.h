#pragma once
// The program's only window: registers the .gdb file type when it is created, shows the
// database path it was started with, and turns the user's entries into a database alias.

#include "app/Services.h"
#include "core/Result.h"
#include "platform/Dialogs.h"
#include "ui_Unit1.h"

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QWidget>

namespace brenmoor::components {
class TShellExt;
}

namespace brenmoor::app {

using components::TShellExt;

// The choices of the two lists and the user name the window starts with: they come from the
// engine layer, where brenmoor-aliases add takes the same ones.
void fillChoices(Ui::TfMain& form);

// The generated form class is a base as well, so that its controls are members of the
// window under their own names: lblDatabase, Label1, cboPassThru, Label2, cboQryMode,
// Label3, Panel1, Panel2, txtUsername, Label4, btnCreate, btnCancel, txtName, Label5,
// Label6 and Image1, in the order of the window's description.
class TfMain : public QWidget, public Ui::TfMain {
    Q_OBJECT

public:
    // arguments: the command line after the program's own name, as the bytes the system
    // gave, so that a name that is not valid text can be told apart from one that is.
    // services: the store, session, beeps and boxes that the window uses; they outlive it.
    // font: the window's font; the layout is scaled when its text height is not 13 pixels.
    TfMain(const QList<QByteArray>& arguments, const Services& services, const QFont& font = windowFont(),
           QWidget* parent = nullptr);
    ~TfMain() override;

    // "MS Sans Serif" at a character height of 11 pixels, or the default sans face at the
    // same size when that face is not installed; on a scaled screen Tahoma at that size.
    static QFont windowFont();

    // Set when FormCreate has asked the application to end before its window was shown.
    bool terminateRequested() const { return m_terminateRequested; }
    int exitCode() const { return m_exitCode; }

    // Places the window, frame included, in the middle of its screen; before show().
    void centreOnScreen();

    // The component that registers the file type; it is no control, so the form file
    // does not hold it.
    components::TShellExt* ShellExt1 = nullptr;

public slots:
    void FormCreate();
    void btnCancelClick();
    void btnCreateClick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateAlias();
    void applyLayout();
    // Registers the file type with the store and the desktop; a failure says why.
    brenmoor::core::Result<> registerFileType(bool setUpRun);
    void endApplication(int exitCode);
    // Every box is preceded by its beep.
    void tell(unsigned beep, platform::Dialogs::Kind kind, const QString& text);

    QList<QByteArray> m_arguments;
    Services m_services;
    bool m_terminateRequested = false;
    int m_exitCode = 0;
    // Pending events are handled before "Alias Created." is shown; a second click waiting
    // among them must not start a second creation.
    bool m_creating = false;
    bool m_painted = false;
};

} // namespace brenmoor::app
