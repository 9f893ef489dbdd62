#include "components/ShellExt.h"

#include "core/ExecutablePath.h"
#include "registry/TRegistry.h"

namespace brenmoor::components {

TShellExt::TShellExt(registry::RegistryStore& store, QObject* owner) : QObject(owner), m_store(&store) {}

TShellExt::~TShellExt() = default;

void TShellExt::SetIcon(const QIcon* icon) {
    if (icon == &m_icon) {
        return;
    }
    // QIcon is shared on copy and detaches when either side changes, so the caller's
    // object and ours never affect each other.
    m_icon = icon != nullptr ? *icon : QIcon();
}

void TShellExt::SetOpenWithMe(bool value) {
    m_openWithMe = value;
    if (value) {
        m_openWith = m_designing ? SelfPlaceholder : brenmoor::core::executablepath::current();
    }
}

bool TShellExt::RegisterExtension() {
    m_lastFailure.reset();
    registry::TRegistry reg(*m_store);
    reg.SetRootKey(registry::HKEY_CLASSES_ROOT);
    // Opens the key, creating what is missing, and writes its default value.
    const auto put = [&reg](const QString& key, const QString& value) {
        if (!reg.OpenKey(key, true)) {
            return false;
        }
        reg.WriteString(QString(), value);
        return true;
    };
    try {
        if (put(m_extension, m_extDescription) && put(u'\\' + m_extDescription, m_fileDescription) &&
            put(QStringLiteral("DefaultIcon"), m_openWith + u',' + QString::number(m_iconIndex)) &&
            put(u'\\' + m_extDescription + QStringLiteral("\\Shell\\Open\\Command"),
                u'"' + m_openWith + QStringLiteral("\" \"") + m_paramString + u'"')) {
            return true;
        }
    } catch (...) {
        // Any failure gives false; what was written before it stays.
    }
    m_lastFailure = reg.lastFailure().value_or(QStringLiteral("The registry store could not be written."));
    return false;
}

} // namespace brenmoor::components
