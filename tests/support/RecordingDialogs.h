#pragma once
// Beeps and boxes noted instead of rung and shown, in the order the user would have met
// them: what a test hands the window so that no modal box stops it.

#include "platform/Dialogs.h"

#include <QDebug>
#include <QString>
#include <QVector>

namespace brenmoor::test {

class RecordingDialogs : public platform::Dialogs {
public:
    struct Event {
        enum class Type { Beep, Box };
        Type type = Type::Beep;
        unsigned beep = 0;             // with Beep
        Kind kind = Kind::Information; // with Box
        QString text;                  // with Box
        bool operator==(const Event&) const = default;
    };

    static Event Beep(unsigned type) { return {Event::Type::Beep, type, Kind::Information, {}}; }
    static Event Box(Kind kind, const QString& text) { return {Event::Type::Box, 0, kind, text}; }

    void MessageBeep(unsigned type) override { events.append(Beep(type)); }
    void showMessage(Kind kind, const QString& text) override { events.append(Box(kind, text)); }

    QVector<Event> events;
};

// How a failed comparison shows an event.
inline QDebug operator<<(QDebug debug, const RecordingDialogs::Event& event) {
    const QDebugStateSaver saver(debug);
    if (event.type == RecordingDialogs::Event::Type::Beep) {
        debug.nospace() << "beep 0x" << Qt::hex << event.beep;
    } else {
        const char* kinds[] = {"information", "warning", "error"};
        debug.nospace() << kinds[static_cast<int>(event.kind)] << " box " << event.text;
    }
    return debug;
}

} // namespace brenmoor::test
