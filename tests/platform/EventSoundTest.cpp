// The desktop's event sounds for the program's beeps: the theme name for each beep type,
// the desktop's setting that turns them off, and the whole path in a fresh process each time
// (event_sound_tool): every sound played through libcanberra into ALSA once the box that
// follows the beep is drawn, nothing loaded when the desktop turned sounds off, and not a word
// from ALSA where there is no sound device.

#include "platform/EventSound.h"
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "ScratchHome.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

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
        EXPECT_EQ(eventsound::nameFor(c.beep), QString::fromLatin1(c.sound)) << "beep type " << c.beep;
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
    EXPECT_FALSE(eventsound::enabled());
}

// GLib's key-file back end reads the desktop's settings from a file in the scratch home.
void setEventSounds(ScratchHome& home, bool on) {
    ScratchHome::writeFile(home.configHome() + QStringLiteral("/glib-2.0/settings/keyfile"),
                           QByteArray("[org/gnome/desktop/sound]\nevent-sounds=") + (on ? "true" : "false") + "\n");
    home.setEnv("GSETTINGS_BACKEND", "keyfile");
}

TEST(EventSoundTest, PlaysInAFreshProcess) {
    // ALSA devices in the scratch home's configuration: the file plugin keeps what is played.
    const QByteArray intoFile = "pcm.!default { type file slave.pcm \"null\" file \"PLAYED\" format \"raw\" }\n";
    const QByteArray noDevice = "pcm.!default { type hw card NoSuchCard }\n";
    struct Case {
        const char* name;
        unsigned beep;
        QByteArray alsa;
        bool soundsOn;
        bool loadsSounds; // libcanberra and ALSA
        bool played;      // bytes reached the file
    };
    const Case cases[] = {
        {"information", MB_ICONINFORMATION, intoFile, true, true, true},
        {"warning", MB_ICONEXCLAMATION, intoFile, true, true, true},
        {"error", MB_ICONHAND, intoFile, true, true, true},
        {"plain beep", MB_OK, intoFile, true, true, true},
        {"no sound device, not a word", MB_ICONINFORMATION, noDevice, true, true, false},
        {"sounds turned off, nothing loaded", MB_ICONINFORMATION, intoFile, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchHome home;
        const QString played = home.path(QStringLiteral("played.raw"));
        ScratchHome::writeFile(home.path(QStringLiteral("home/.asoundrc")),
                               QByteArray(c.alsa).replace("PLAYED", QFile::encodeName(played)));
        home.setEnv("CANBERRA_DRIVER", "alsa");
        setEventSounds(home, c.soundsOn);

        QProcess tool;
        tool.start(QStringLiteral(EVENT_SOUND_TOOL), {QStringLiteral("0x%1").arg(c.beep, 0, 16)});
        ASSERT_TRUE(tool.waitForStarted());
        QByteArray report;
        while (!report.contains("done\n") && tool.waitForReadyRead(30000)) {
            report += tool.readAllStandardOutput();
        }
        ASSERT_TRUE(report.contains("done\n")) << report.constData();
        const QByteArrayList lines = report.split('\n');
        // Nothing is loaded before the box that follows the beep is drawn.
        EXPECT_TRUE(lines.contains("painted:")) << report.constData();
        // GIO is loaded to read the setting in every case.
        EXPECT_TRUE(lines.contains("libgio-2.0.so")) << report.constData();
        EXPECT_EQ(lines.contains("libcanberra.so"), c.loadsSounds) << report.constData();
        EXPECT_EQ(lines.contains("libasound.so"), c.loadsSounds) << report.constData();
        if (c.played) {
            const QDeadlineTimer deadline(10000);
            while (QFileInfo(played).size() == 0 && !deadline.hasExpired()) {
                QThread::msleep(20);
            }
            EXPECT_GT(QFileInfo(played).size(), 0) << "nothing reached ALSA";
        } else {
            EXPECT_FALSE(QFileInfo::exists(played)) << "a sound reached ALSA";
        }
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_EQ(tool.readAllStandardError(), QByteArray());
    }
}

} // namespace
