#include "Unit1.h"

#include "components/Pathlab.h"
#include "components/ShellExt.h"
#include "core/DatabasePath.h"
#include "core/ExecutablePath.h"
#include "desktop/DesktopRegistration.h"
#include "engine/EngineStatus.h"
#include "platform/Dialogs.h"
#include "platform/TSession.h"
#include "platform/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QStringDecoder>
#include <exception>
#include <limits>
#include <optional>

// Resources of a static library are registered by name, outside any namespace.
static void initResources() {
    Q_INIT_RESOURCE(brenmoor);
}

namespace brenmoor::app {

namespace {

// The layout is designed for a text height of 13 pixels.
constexpr int DesignTextHeight = 13;

} // namespace

QFont TfMain::WindowFont() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.value(0);
    }();
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    font.setPixelSize(11);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    return font;
}

TfMain::TfMain(const QList<QByteArray>& arguments, const QFont& font, QWidget* parent)
    : QWidget(parent), m_arguments(arguments) {
    initResources();
    // Minimise and close, no maximise: the layout is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Before the controls exist, so that they all take it (the path label measures its
    // line height in it).
    setFont(font);
    setupUi(this);

    applyShellExtSettings();
    applyLayout();
    // Qt's default of 32,767 characters would cut a longer pasted text without a word, and
    // the alias would get another name: the engine's rules decide what is too long.
    for (QLineEdit* edit : {txtName, txtUsername}) {
        edit->setMaxLength(std::numeric_limits<int>::max());
    }

    connect(btnCancel, &QPushButton::clicked, this, &TfMain::btnCancelClick);
    connect(btnCreate, &QPushButton::clicked, this, &TfMain::btnCreateClick);

    // Taken when the window first becomes active.
    txtName->setFocus();
}

TfMain::~TfMain() = default;

void TfMain::applyShellExtSettings() {
    ShellExt1 = new components::TShellExt(this);
    ShellExt1->setObjectName(QStringLiteral("ShellExt1"));
    // In this order: OpenWith is ignored while OpenWithMe is true, and assigning
    // OpenWithMe true is what puts this program's path into OpenWith.
    ShellExt1->SetIcon(QIcon(QStringLiteral(":/icons/shellext.ico")));
    ShellExt1->SetIconIndex(0);
    ShellExt1->SetExtDescription(QStringLiteral("InterBase Database File"));
    ShellExt1->SetFileDescription(QStringLiteral("InterBase Database"));
    ShellExt1->SetExtension(QStringLiteral(".gdb"));
    ShellExt1->SetOpenWith(components::TShellExt::SelfPlaceholder);
    ShellExt1->SetOpenWithMe(true);
    ShellExt1->SetParamString(QStringLiteral("%1"));
}

void TfMain::applyLayout() {
    // Qt already scales the whole window by the screen's pixel ratio, so the layout only
    // follows the font: a face whose text is not 13 pixels high scales every position and
    // size, the window's own included.
    const int textHeight = QFontMetrics(font()).height();
    const double scale = textHeight == DesignTextHeight ? 1.0 : double(textHeight) / DesignTextHeight;
    const auto scaled = [scale](int value) { return qRound(value * scale); };

    const QSize client = size();
    for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect designed = control->geometry();
        control->setGeometry(scaled(designed.x()), scaled(designed.y()), scaled(designed.width()),
                             scaled(designed.height()));
        if (auto* label = qobject_cast<QLabel*>(control); label && label->property("AutoSize").toBool()) {
            const QFontMetrics metrics(label->font());
            label->resize(metrics.horizontalAdvance(label->text()), metrics.height());
        }
    }
    setFixedSize(scaled(client.width()), scaled(client.height()));
}

void TfMain::CentreOnScreen() {
    platform::WindowPlacement::CentreOnScreen(*this);
}

brenmoor::core::Result<> TfMain::registerFileType(bool setUpRun) {
    if (!ShellExt1->RegisterExtension()) {
        return brenmoor::core::fail(*ShellExt1->LastFailure());
    }
    // After a failed write the store does not hold what this start meant to register, so the
    // desktop is left alone.
    using brenmoor::desktop::DesktopRegistration;
    const auto mode = setUpRun ? DesktopRegistration::Mode::SetUp : DesktopRegistration::Mode::Open;
    if (const auto synced = DesktopRegistration::Sync(mode, brenmoor::core::ExecutablePath::current()); !synced) {
        return synced.error();
    }
    return {};
}

void TfMain::endApplication(int exitCode) {
    close();
    // The event loop has not started yet and would ignore a request to quit: the entry
    // reads these before showing the window.
    m_terminateRequested = true;
    m_exitCode = exitCode;
}

void TfMain::FormCreate() {
    const bool setUpRun = m_arguments.isEmpty();
    const brenmoor::core::Result<> registered = registerFileType(setUpRun);

    if (setUpRun) {
        // Registering is the whole job of this run, so a failure must not read as success.
        if (!registered) {
            platform::Dialogs::MessageBeep(platform::MB_ICONEXCLAMATION);
            platform::Dialogs::ShowMessage(platform::Dialogs::Kind::Warning,
                                           QStringLiteral("The \".gdb\" file type could not be registered.\n") +
                                               registered.error().message());
            endApplication(1);
            return;
        }
        platform::Dialogs::MessageBeep(platform::MB_ICONINFORMATION);
        platform::Dialogs::ShowMessage(platform::Dialogs::Kind::Information,
                                       QStringLiteral("Brenmoor has been successfully setup."));
        endApplication(0);
        return;
    }

    // A terminal can pass bytes that are no text; decoding them with replacements would
    // make the alias name another file.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString argument = decoder.decode(m_arguments.first());
    if (decoder.hasError()) {
        platform::Dialogs::MessageBeep(platform::MB_ICONHAND);
        platform::Dialogs::ShowMessage(
            platform::Dialogs::Kind::Error,
            QStringLiteral("The database path is not valid UTF-8 text, so Brenmoor cannot pass it "
                           "on unchanged (unreadable bytes are shown as \uFFFD):\n") +
                argument);
        endApplication(1);
        return;
    }

    // The engine may run from another folder: a path relative to this one is made whole.
    lblDatabase->SetCaption(brenmoor::core::DatabasePath::resolved(argument, QDir::currentPath()));
    cboPassThru->setCurrentIndex(2);
    cboQryMode->setCurrentIndex(1);
}

void TfMain::btnCancelClick() {
    close();
}

void TfMain::btnCreateClick() {
    if (m_creating) {
        return;
    }
    // Left set: the window closes below and one attempt is all a run makes.
    m_creating = true;
    CreateAlias();
    close();
}

void TfMain::CreateAlias() {
    setCursor(Qt::WaitCursor);
    // No exception may leave a handler: Qt's event loop would end the program.
    std::optional<QString> failure;
    bool duplicate = false;
    try {
        QStringList parameters;
        parameters << QStringLiteral("SERVER NAME=") + lblDatabase->Caption();
        parameters << QStringLiteral("USER NAME=") + txtUsername->text();
        parameters << QStringLiteral("SQLPASSTHRU MODE=") + cboPassThru->currentText();
        parameters << QStringLiteral("SQLQRYMODE=") + cboQryMode->currentText();
        const QString aliasName = txtName->text();

        platform::Session().AddAlias(aliasName, QStringLiteral("INTRBASE"), parameters);
        platform::Session().SaveConfigFile();
    } catch (const core::Exception& error) {
        failure = error.Message();
        duplicate = error.Message() == brenmoor::engine::status::nameNotUniqueText();
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    } catch (...) {
        failure = QStringLiteral("An unexpected failure occurred.");
    }

    if (failure) {
        unsetCursor();
        if (duplicate) {
            platform::Dialogs::MessageBeep(platform::MB_OK);
            platform::Dialogs::ShowMessage(platform::Dialogs::Kind::Warning,
                                           QStringLiteral("The alias name already exists."));
        } else {
            platform::Dialogs::MessageBeep(platform::MB_ICONHAND);
            platform::Dialogs::ShowMessage(platform::Dialogs::Kind::Error,
                                           QStringLiteral("The alias could not be created.\n") + *failure);
        }
        return;
    }

    // Input that arrived during the work is handled before the outcome is shown.
    QCoreApplication::processEvents();
    unsetCursor();
    platform::Dialogs::MessageBeep(platform::MB_ICONINFORMATION);
    platform::Dialogs::ShowMessage(platform::Dialogs::Kind::Information, QStringLiteral("Alias Created."));
}

} // namespace brenmoor::app
