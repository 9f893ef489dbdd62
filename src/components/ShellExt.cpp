#include "components/ShellExt.h"

#include "core/ExecutablePath.h"
#include "registry/TRegistry.h"

#include <memory>

TShellExt::TShellExt(QObject* owner) : QObject(owner) {}

TShellExt::~TShellExt() = default;

void TShellExt::SetIcon(const QIcon* icon) {
    if (icon == &m_icon) {
        return;
    }
    // QIcon is shared on copy and detaches when either side changes, so the caller's
    // object and ours never affect each other.
    m_icon = icon != nullptr ? *icon : QIcon();
}

void TShellExt::SetExtension(const QString& text) {
    if (text != m_extension) {
        m_extension = text;
    }
}

void TShellExt::SetOpenWith(const QString& path) {
    if (!m_openWithMe && path != m_openWith) {
        m_openWith = path;
    }
}

void TShellExt::SetOpenWithMe(bool value) {
    m_openWithMe = value;
    if (value) {
        m_openWith = m_designing ? SelfPlaceholder : brenmoor::core::ExecutablePath::current();
    }
}

bool TShellExt::RegisterExtension() {
    const auto reg = std::make_unique<TRegistry>();
    try {
        reg->SetRootKey(HKEY_CLASSES_ROOT);
        if (!reg->OpenKey(m_extension, true)) {
            return false;
        }
        reg->WriteString(QString(), m_extDescription);
        if (!reg->OpenKey(u'\\' + m_extDescription, true)) {
            return false;
        }
        reg->WriteString(QString(), m_fileDescription);
        if (!reg->OpenKey(QStringLiteral("DefaultIcon"), true)) {
            return false;
        }
        reg->WriteString(QString(), m_openWith + u',' + QString::number(m_iconIndex));
        if (!reg->OpenKey(u'\\' + m_extDescription + QStringLiteral("\\Shell\\Open\\Command"), true)) {
            return false;
        }
        reg->WriteString(QString(), u'"' + m_openWith + QStringLiteral("\" \"") + m_paramString + u'"');
        return true;
    } catch (...) {
        // Any failure gives false; what was written before it stays.
        return false;
    }
}
