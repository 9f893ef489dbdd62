#include "platform/EventSound.h"

#include "platform/BeepTypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLibrary>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

// The headers give the libraries' function types only: the libraries themselves are loaded
// when the first sound plays, on a worker, so that a start that plays none loads none of them.
#include <alsa/asoundlib.h>
#include <canberra.h>
// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace brenmoor::platform {

namespace {

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

// GIO's settings, for the desktop's setting that turns event sounds off.
struct Settings {
    decltype(&g_settings_schema_source_get_default) defaultSource = nullptr;
    decltype(&g_settings_schema_source_lookup) lookup = nullptr;
    decltype(&g_settings_schema_has_key) hasKey = nullptr;
    decltype(&g_settings_schema_unref) unrefSchema = nullptr;
    decltype(&g_settings_new_full) open = nullptr;
    decltype(&g_settings_get_boolean) boolean = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    bool loaded = false;

    Settings() {
        QLibrary gio(QStringLiteral("gio-2.0"), 0);
        loaded = resolve(gio, "g_settings_schema_source_get_default", defaultSource) &&
                 resolve(gio, "g_settings_schema_source_lookup", lookup) &&
                 resolve(gio, "g_settings_schema_has_key", hasKey) &&
                 resolve(gio, "g_settings_schema_unref", unrefSchema) && resolve(gio, "g_settings_new_full", open) &&
                 resolve(gio, "g_settings_get_boolean", boolean) && resolve(gio, "g_object_unref", unref);
    }
};

// ALSA prints every failure to open a device, eight lines a beep where there is no sound
// hardware (a virtual machine, a remote session); the bell rings there instead, and the user
// has nothing to act on.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libcanberra and one context for the process: opening the sound system once keeps later
// beeps quick. Its calls are thread-safe. The context lives to the process's end: destroying
// it while a sound plays (the user may dismiss the box first) unloads the sound driver under
// the thread that is playing.
struct Sounds {
    decltype(&ca_context_play) contextPlay = nullptr;
    ca_context* context = nullptr;

    Sounds() {
        QLibrary alsa(QStringLiteral("asound"), 2);
        decltype(&snd_lib_error_set_handler) setAlsaErrorHandler = nullptr;
        if (resolve(alsa, "snd_lib_error_set_handler", setAlsaErrorHandler)) {
            setAlsaErrorHandler(&ignoreAlsaError);
        }
        QLibrary canberra(QStringLiteral("canberra"), 0);
        decltype(&ca_context_create) create = nullptr;
        decltype(&ca_context_change_props) changeProps = nullptr;
        if (!resolve(canberra, "ca_context_create", create) ||
            !resolve(canberra, "ca_context_change_props", changeProps) ||
            !resolve(canberra, "ca_context_play", contextPlay) || create(&context) != CA_SUCCESS) {
            context = nullptr;
            return;
        }
        changeProps(context, CA_PROP_APPLICATION_NAME, "Brenmoor", CA_PROP_APPLICATION_ICON_NAME, "brenmoor", nullptr);
    }
    bool play(unsigned beepType) const {
        const QByteArray name = eventsound::nameFor(beepType).toUtf8();
        return context != nullptr && contextPlay(context, 0, CA_PROP_EVENT_ID, name.constData(),
                                                 CA_PROP_EVENT_DESCRIPTION, "Message box", nullptr) == CA_SUCCESS;
    }
};

void ringBell() {
    // The bell belongs to the window system connection of the main thread.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}

// Runs a task once the next window is on the screen and drawn (the box that follows a beep),
// so that loading the sound's libraries never shares the processor with putting it up; or
// after a moment when no window shows.
class AfterNextWindow : public QObject {
public:
    AfterNextWindow(std::function<void()> task, QCoreApplication* app) : QObject(app), m_task(std::move(task)) {
        app->installEventFilter(this);
        QTimer::singleShot(250, this, &AfterNextWindow::run);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() && static_cast<QWindow*>(watched)->isExposed()) {
            // The window draws itself when this event reaches it; the task follows.
            QTimer::singleShot(0, this, &AfterNextWindow::run);
        }
        return false;
    }

private:
    void run() {
        if (m_task) {
            std::exchange(m_task, nullptr)();
            deleteLater();
        }
    }
    std::function<void()> m_task;
};

} // namespace

QString eventsound::nameFor(unsigned beepType) {
    switch (beepType) {
    case MB_ICONINFORMATION:
        return QStringLiteral("dialog-information");
    case MB_ICONEXCLAMATION:
        return QStringLiteral("dialog-warning");
    case MB_ICONHAND:
        return QStringLiteral("dialog-error");
    default:
        return QStringLiteral("bell");
    }
}

bool eventsound::enabled() {
    static const Settings gio;
    if (!gio.loaded) {
        return true;
    }
    // g_settings_new aborts on a schema that is not installed, so look it up first.
    GSettingsSchemaSource* source = gio.defaultSource();
    GSettingsSchema* schema = source != nullptr ? gio.lookup(source, "org.gnome.desktop.sound", TRUE) : nullptr;
    if (schema == nullptr) {
        return true;
    }
    bool enabled = true;
    if (gio.hasKey(schema, "event-sounds")) {
        GSettings* settings = gio.open(schema, nullptr, nullptr);
        enabled = gio.boolean(settings, "event-sounds");
        gio.unref(settings);
    }
    gio.unrefSchema(schema);
    return enabled;
}

void eventsound::play(unsigned beepType) {
    // Reading the setting, loading the libraries and opening the sound system can each take a
    // moment (a settings daemon, a sound server that does not answer); the box must not wait.
    const auto start = [beepType] {
        QThreadPool::globalInstance()->start([beepType] {
            if (!enabled()) {
                return;
            }
            static const Sounds sounds;
            if (!sounds.play(beepType)) {
                ringBell();
            }
        });
    };
    detail::afterNextWindow(start);
}

void eventsound::detail::afterNextWindow(std::function<void()> task) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        new AfterNextWindow(std::move(task), app);
    } else {
        task();
    }
}

} // namespace brenmoor::platform
