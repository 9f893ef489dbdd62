// Qt's notice that it switched to a UTF-8 locale is dropped; every other message, one that
// shares only a part of the notice's words among them, still reaches the handler before.

#include "core/LocaleNotice.h"

#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

namespace {

QStringList seen;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) {
    seen << message;
}

TEST(LocaleNoticeTest, DropsQtsLocaleSwitchNoticeAndPassesEveryOtherMessage) {
    qInstallMessageHandler(capture);
    brenmoor::core::localenotice::hush();
    // A second call does not put the filter behind itself.
    brenmoor::core::localenotice::hush();

    // Qt 6.8's words, with a switch made and with none possible.
    qWarning("Detected locale \"C\" with character encoding \"ANSI_X3.4-1968\", which is not UTF-8.\n"
             "Qt depends on a UTF-8 locale, and has switched to \"C.UTF-8\" instead.\n"
             "If this causes problems, reconfigure your locale. See the locale(1) manual\n"
             "for more information.");
    qWarning("Detected locale \"POSIX\" with character encoding \"ANSI_X3.4-1968\", which is not UTF-8.\n"
             "Qt depends on a UTF-8 locale, but has failed to switch to one.");
    qWarning("Detected locale \"de_DE\" in the settings");
    qWarning("The name is not UTF-8, which is not UTF-8 text");
    qCritical("QSqlDatabase requires a QCoreApplication");
    qDebug("Note: Detected locale \"C\", which is not UTF-8");

    EXPECT_EQ(seen, (QStringList{QStringLiteral("Detected locale \"de_DE\" in the settings"),
                                 QStringLiteral("The name is not UTF-8, which is not UTF-8 text"),
                                 QStringLiteral("QSqlDatabase requires a QCoreApplication"),
                                 QStringLiteral("Note: Detected locale \"C\", which is not UTF-8")}));
}

} // namespace
