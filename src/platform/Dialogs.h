#pragma once
// The beeps and message boxes that the program shows, in one place, so that tests can
// record what the user would have heard and seen instead of opening a modal box.

#include <QString>
#include <QVector>

namespace brenmoor::platform {

// Beep types, with the system's values.
inline constexpr unsigned MB_OK = 0x00u;
inline constexpr unsigned MB_ICONHAND = 0x10u;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30u;
inline constexpr unsigned MB_ICONINFORMATION = 0x40u;

class Dialogs {
public:
    enum class Kind { Information, Warning, Error };

    // One beep or one box, as recorded.
    struct Event {
        enum class Type { Beep, Box };
        Type type = Type::Beep;
        unsigned beep = 0;             // with Beep
        Kind kind = Kind::Information; // with Box
        QString text;                  // with Box
        bool operator==(const Event&) const = default;
    };

    // Starts the desktop's event sound for the beep type (see EventSound) and returns at once.
    static void MessageBeep(unsigned type);
    // A modal box of the kind, titled "Information", "Warning" or "Error", with the kind's
    // icon, the text as plain text and a single "OK" that Enter and Escape also press;
    // centred on the screen, frame included.
    static void ShowMessage(Kind kind, const QString& text);
    // The title of a box of that kind.
    static QString Title(Kind kind);

    // While recording, beeps and boxes are only appended to the list: nothing rings and
    // no box opens. Tests start it and read what happened.
    static void StartRecording();
    static void StopRecording();
    static const QVector<Event>& Recorded();

    static Event Beep(unsigned type) { return {Event::Type::Beep, type, Kind::Information, {}}; }
    static Event Box(Kind kind, const QString& text) { return {Event::Type::Box, 0, kind, text}; }
};

} // namespace brenmoor::platform
