#include "Unit1.h"

#include "app/ShellExtSettings.h"
#include "components/ComboBox.h"
#include "components/Pathlab.h"
#include "components/ShellExt.h"
#include "core/DatabasePath.h"
#include "core/ExecutablePath.h"
#include "desktop/DesktopRegistration.h"
#include "engine/EngineStatus.h"
#include "engine/InterbaseAlias.h"
#include "engine/TSession.h"
#include "platform/WindowPlacement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

// Resources of a static library are registered by name, outside any namespace.
static void initResources() {
    Q_INIT_RESOURCE(brenmoor);
}

namespace brenmoor::app {

namespace {

// The layout is designed for a text height of 13 pixels, in a face 11 pixels high.
constexpr int DesignTextHeight = 13;
constexpr int DesignCharacterHeight = 11;

// True where Qt scales the window: a screen's device pixels are not the window's pixels. Qt
// gives the highest ratio of all screens, so that a window is drawn for the sharpest.
bool onScaledScreen() {
    return qGuiApp != nullptr && !qFuzzyCompare(qGuiApp->devicePixelRatio(), 1.0);
}

// Qt scales the whole window by the screen's pixel ratio; on top of that the layout follows the
// font: a face whose text is not 13 pixels high scales every position and size, the window's
// own included. On a scaled screen the window draws Tahoma (see windowFont), whose cell at 11
// pixels is 13 pixels high like the design face's, though Qt measures its line by the face's
// tighter typographic metrics: there the layout keeps its scale.
double layoutScale(const QFont& font) {
    const int textHeight = QFontMetrics(font).height();
    if (onScaledScreen() || textHeight == DesignTextHeight) {
        return 1.0;
    }
    return double(textHeight) / DesignTextHeight;
}

// Qt smooths a picture to the screen's pixel ratio, which blurs one of a few pixels: it is
// enlarged by the whole part of the ratio instead, pixel by pixel, and drawn one to one on the
// screen (so at 1.25 and 1.5 it keeps its own pixels).
QPixmap sharpPicture(const QPixmap& picture) {
    const qreal ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1.0;
    const int factor = std::max(1, int(ratio));
    QPixmap sharp =
        factor == 1 ? picture : picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    sharp.setDevicePixelRatio(ratio);
    return sharp;
}

// The window icon also at the sizes that desktops ask for on scaled screens, each one of its
// own pictures enlarged by a whole factor, so that no desktop has to smooth it.
QIcon sharpIcon(const QIcon& icon) {
    QList<QSize> designed = icon.availableSizes();
    std::sort(designed.begin(), designed.end(), [](QSize a, QSize b) { return a.width() > b.width(); });
    QIcon sharp = icon;
    for (const int side : {48, 64, 96, 128}) {
        // The largest picture whose side divides the size, for the most detail.
        const auto source = std::find_if(designed.cbegin(), designed.cend(), [side](QSize size) {
            return size.width() == size.height() && side % size.width() == 0;
        });
        if (source != designed.cend() && *source != QSize(side, side)) {
            sharp.addPixmap(
                icon.pixmap(*source, 1.0).scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
    return sharp;
}

// Adds a face from Wine's fonts to the application; its family, or empty when the file is missing.
QString addWineFace(const QString& file) {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + file);
    return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
}

} // namespace

QFont TfMain::windowFont() {
    // "MS Sans Serif" holds bitmaps only, 13, 16 and 20 pixels high. Qt places letters by the
    // screen's pixel ratio but draws a bitmap at its own size, so a scaled screen gets Tahoma,
    // the scalable face made to replace it: at the same size its letters advance as far, and
    // the layout keeps its proportions while Qt scales the whole.
    QString family;
    if (onScaledScreen()) {
        static const QString scalable = addWineFace(QStringLiteral("tahoma.ttf"));
        family = scalable;
    } else {
        static const QString bitmap = addWineFace(QStringLiteral("ms_sans_serif.ttf"));
        family = bitmap;
    }
    QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    font.setPixelSize(DesignCharacterHeight);
    font.setStyle(QFont::StyleNormal);
    font.setWeight(QFont::Normal);
    return font;
}

TfMain::TfMain(const QList<QByteArray>& arguments, const Services& services, const QFont& font, QWidget* parent)
    : QWidget(parent), m_arguments(arguments), m_services(services) {
    initResources();
    // Minimise and close, no maximise: the layout is fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Before the controls exist, so that they all take it (the path label measures its
    // line height in it).
    setFont(font);
    setupUi(this);
    fillChoices(*this);

    ShellExt1 = new components::TShellExt(m_services.store, this);
    ShellExt1->setObjectName(QStringLiteral("ShellExt1"));
    setUpShellExt(*ShellExt1);
    applyLayout();
    Image1->setPixmap(sharpPicture(Image1->pixmap()));
    // Only where it is needed: every size goes to the window manager with the window, and the
    // four larger ones cost a few milliseconds of the start.
    if (onScaledScreen()) {
        setWindowIcon(sharpIcon(windowIcon()));
    }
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

void TfMain::applyLayout() {
    const double scale = layoutScale(font());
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
        if (auto* box = qobject_cast<components::TComboBox*>(control)) {
            box->setItemHeight(scaled(box->ItemHeight()));
        }
    }
    setFixedSize(scaled(client.width()), scaled(client.height()));
}

void TfMain::centreOnScreen() {
    platform::windowplacement::centreOnScreen(*this);
}

brenmoor::core::Result<> TfMain::registerFileType(bool setUpRun) {
    const bool stored = ShellExt1->RegisterExtension();
    // The desktop's files come from the program, not from the store: they are checked and
    // mended whatever the store did.
    namespace registration = brenmoor::desktop::registration;
    const auto mode = setUpRun ? registration::Mode::SetUp : registration::Mode::Open;
    const auto synced = registration::sync(mode, brenmoor::core::executablepath::current());
    if (!stored) {
        return brenmoor::core::fail(*ShellExt1->lastFailure());
    }
    return synced;
}

void TfMain::endApplication(int exitCode) {
    close();
    // The event loop has not started yet and would ignore a request to quit: the entry
    // reads these before showing the window.
    m_terminateRequested = true;
    m_exitCode = exitCode;
}

void TfMain::tell(unsigned beep, platform::Dialogs::Kind kind, const QString& text) {
    m_services.dialogs.MessageBeep(beep);
    m_services.dialogs.showMessage(kind, text);
}

void TfMain::FormCreate() {
    const bool setUpRun = m_arguments.isEmpty();
    const brenmoor::core::Result<> registered = registerFileType(setUpRun);

    if (setUpRun) {
        // Registering is the whole job of this run, so a failure must not read as success.
        if (!registered) {
            tell(platform::MB_ICONEXCLAMATION, platform::Dialogs::Kind::Warning,
                 QStringLiteral("The \".gdb\" file type could not be registered.\n") + registered.error().message());
            endApplication(1);
            return;
        }
        tell(platform::MB_ICONINFORMATION, platform::Dialogs::Kind::Information,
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
        tell(platform::MB_ICONHAND, platform::Dialogs::Kind::Error,
             QStringLiteral("The database path is not valid UTF-8 text, so Brenmoor cannot pass it "
                            "on unchanged (unreadable bytes are shown as \uFFFD):\n") +
                 argument);
        endApplication(1);
        return;
    }

    // The engine may run from another folder: a path relative to this one is made whole.
    lblDatabase->SetCaption(brenmoor::core::databasepath::resolved(argument, QDir::currentPath()));
    cboPassThru->setCurrentIndex(brenmoor::engine::interbasealias::DefaultPassThruMode);
    cboQryMode->setCurrentIndex(brenmoor::engine::interbasealias::DefaultQueryMode);
}

void TfMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_painted) {
        return;
    }
    m_painted = true;
    // Once the first frame is out, what Alt+A would load first is loaded while the user types:
    // the hourglass's picture (the cursor theme's file is several megabytes; set and taken back
    // in one go, it is never seen), and the engine's configuration, read and parsed. A failure
    // to open is left for Alt+A, which opens the session again and reports it; nothing may
    // leave an event handler.
    QTimer::singleShot(0, this, [this] {
        setCursor(Qt::WaitCursor);
        unsetCursor();
        try {
            m_services.session.Open();
        } catch (...) {
        }
    });
}

void fillChoices(Ui::TfMain& form) {
    namespace interbasealias = brenmoor::engine::interbasealias;
    form.cboPassThru->addItems(interbasealias::passThruModes());
    form.cboQryMode->addItems(interbasealias::queryModes());
    form.txtUsername->setText(interbasealias::defaultUserName());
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
        namespace interbasealias = brenmoor::engine::interbasealias;
        const QStringList parameters = interbasealias::parameters(
            lblDatabase->Caption(), txtUsername->text(), cboPassThru->currentText(), cboQryMode->currentText());
        const QString aliasName = txtName->text();

        m_services.session.AddAlias(aliasName, interbasealias::driverType(), parameters);
        m_services.session.SaveConfigFile();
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
            tell(platform::MB_OK, platform::Dialogs::Kind::Warning, QStringLiteral("The alias name already exists."));
        } else {
            tell(platform::MB_ICONHAND, platform::Dialogs::Kind::Error,
                 QStringLiteral("The alias could not be created.\n") + *failure);
        }
        return;
    }

    // Input that arrived during the work is handled before the outcome is shown.
    QCoreApplication::processEvents();
    unsetCursor();
    tell(platform::MB_ICONINFORMATION, platform::Dialogs::Kind::Information, QStringLiteral("Alias Created."));
}

} // namespace brenmoor::app
