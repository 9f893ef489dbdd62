#include "platform/EventSound.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <canberra.h>
// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <condition_variable>
#include <memory>
#include <mutex>

namespace brenmoor::platform {

namespace {

struct ContextDeleter {
    void operator()(ca_context* c) const { ca_context_destroy(c); }
};

// One context for the process: opening the sound system once keeps later beeps quick.
// Its calls are thread-safe; only the creation is guarded here.
ca_context* context() {
    static std::mutex guard;
    static std::unique_ptr<ca_context, ContextDeleter> shared;
    const std::lock_guard lock(guard);
    if (!shared) {
        ca_context* c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS) {
            return nullptr;
        }
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Brenmoor", CA_PROP_APPLICATION_ICON_NAME, "brenmoor",
                                nullptr);
        shared.reset(c);
    }
    return shared.get();
}

int playWith(unsigned beepType, ca_finish_callback_t done, void* userData) {
    ca_context* c = context();
    if (c == nullptr) {
        return CA_ERROR_NOTAVAILABLE;
    }
    ca_proplist* props = nullptr;
    if (ca_proplist_create(&props) != CA_SUCCESS) {
        return CA_ERROR_OOM;
    }
    const QByteArray name = EventSound::NameFor(beepType).toUtf8();
    ca_proplist_sets(props, CA_PROP_EVENT_ID, name.constData());
    ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, "Message box");
    const int result = ca_context_play_full(c, 0, props, done, userData);
    ca_proplist_destroy(props);
    return result;
}

void ringBell() {
    // The bell belongs to the window system connection of the main thread.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QApplication::beep(); }, Qt::QueuedConnection);
    }
}

} // namespace

QString EventSound::NameFor(unsigned beepType) {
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

bool EventSound::Enabled() {
    // g_settings_new aborts on a schema that is not installed, so look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) {
        return true;
    }
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.sound", TRUE);
    if (schema == nullptr) {
        return true;
    }
    const bool hasKey = g_settings_schema_has_key(schema, "event-sounds");
    g_settings_schema_unref(schema);
    if (!hasKey) {
        return true;
    }
    GSettings* settings = g_settings_new("org.gnome.desktop.sound");
    const bool enabled = g_settings_get_boolean(settings, "event-sounds");
    g_object_unref(settings);
    return enabled;
}

void EventSound::Play(unsigned beepType) {
    // Reading the setting and opening the sound system can each take a moment (a settings
    // daemon, a sound server that does not answer); the box must not wait for them.
    const auto start = [beepType] {
        QThreadPool::globalInstance()->start([beepType] {
            if (!Enabled()) {
                return;
            }
            if (playWith(beepType, nullptr, nullptr) != CA_SUCCESS) {
                ringBell();
            }
        });
    };
    // Nor share the processor with it: the work starts once the event loop runs, which is
    // when the box that follows a beep is up.
    if (QCoreApplication::instance() != nullptr) {
        QTimer::singleShot(0, QCoreApplication::instance(), start);
    } else {
        start();
    }
}

core::Result<> EventSound::PlayAndWait(unsigned beepType) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        int result = CA_SUCCESS;
    } wait;
    const auto onFinished = [](ca_context*, uint32_t, int errorCode, void* userData) {
        auto* w = static_cast<Wait*>(userData);
        const std::lock_guard lock(w->mutex);
        w->result = errorCode;
        w->done = true;
        w->finished.notify_all();
    };
    const int started = playWith(beepType, onFinished, &wait);
    if (started != CA_SUCCESS) {
        return core::fail(QStringLiteral("The sound \"%1\" cannot be played: %2")
                              .arg(NameFor(beepType), QString::fromUtf8(ca_strerror(started))));
    }
    std::unique_lock lock(wait.mutex);
    wait.finished.wait(lock, [&] { return wait.done; });
    if (wait.result != CA_SUCCESS) {
        return core::fail(QStringLiteral("The sound \"%1\" stopped: %2")
                              .arg(NameFor(beepType), QString::fromUtf8(ca_strerror(wait.result))));
    }
    return {};
}

} // namespace brenmoor::platform
