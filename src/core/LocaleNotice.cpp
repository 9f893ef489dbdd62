/*
 * Puts a filter before Qt's message handler and passes the rest to the handler it replaced.
 */
#include "core/LocaleNotice.h"

#include <QString>
#include <QtGlobal>

namespace brenmoor::core::localenotice {

namespace {

QtMessageHandler next = nullptr;

bool isLocaleSwitchNotice(const QString& message) {
    return message.startsWith(QLatin1String("Detected locale \"")) &&
           message.contains(QLatin1String("which is not UTF-8"));
}

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!isLocaleSwitchNotice(message)) {
        next(type, context, message);
    }
}

} // namespace

void hush() {
    // Installing twice would store filter itself in next, and filter would then call itself
    // without end.
    if (next == nullptr) {
        next = qInstallMessageHandler(filter);
    }
}

} // namespace brenmoor::core::localenotice
