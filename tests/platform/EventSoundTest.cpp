// The desktop's event sounds for the program's beeps: the theme name for each beep type,
// the desktop's setting that turns them off, and one sound played all the way through
// libcanberra into ALSA, so that a machine without sound hardware still proves the path.

#include "platform/EventSound.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ScratchHome.h"

#include <QFile>
#include <QStandardPaths>

using namespace brenmoor::platform;

namespace {

TEST(EventSoundTest, ThemeNameForEachBeepType) {
    struct Case {
        unsigned beep;
        const char* sound;
    };
    const Case cases[] = {
        {.beep = MB_ICONINFORMATION, .sound = "dialog-information"},
        {.beep = MB_ICONEXCLAMATION, .sound = "dialog-warning"},
        {.beep = MB_ICONHAND, .sound = "dialog-error"},
        {.beep = MB_OK, .sound = "bell"},
        {.beep = 0x20u, .sound = "bell"}, // a type without a sound of its own
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventSound::NameFor(c.beep), QString::fromLatin1(c.sound)) << "beep type " << c.beep;
    }
}

TEST(EventSoundTest, DesktopSettingTurnsSoundsOff) {
    ScratchHome home;
    // GLib's key-file back end reads the settings from a file in the scratch home.
    ScratchHome::writeFile(home.configHome() + QStringLiteral("/glib-2.0/settings/keyfile"),
                           "[org/gnome/desktop/sound]\nevent-sounds=false\n");
    home.setEnv("GSETTINGS_BACKEND", "keyfile");
    // Without the schema the setting cannot be read and sounds are always on; scripts/bootstrap
    // installs it, so its absence is a broken machine, not a reason to pass.
    ASSERT_FALSE(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("glib-2.0/schemas/org.gnome.desktop.sound.gschema.xml"))
                     .isEmpty())
        << "gsettings-desktop-schemas is not installed (scripts/bootstrap installs it)";
    EXPECT_FALSE(EventSound::Enabled());
}

TEST(EventSoundTest, PlaysEverySoundIntoAlsasNullDevice) {
    ScratchHome home;
    // libcanberra has no silent driver of its own: ALSA with a null default device is one.
    ScratchHome::writeFile(home.path(QStringLiteral("home/.asoundrc")), "pcm.!default { type null }\n");
    home.setEnv("CANBERRA_DRIVER", "alsa");
    for (const unsigned beep : {MB_ICONINFORMATION, MB_ICONEXCLAMATION, MB_ICONHAND, MB_OK}) {
        const brenmoor::core::Result<> played = EventSound::PlayAndWait(beep);
        EXPECT_TRUE(played) << (played ? "" : qPrintable(played.error().message()));
    }
}

} // namespace
