#pragma once
// A non-visual component that registers one file extension with the desktop shell: the
// extension's key names a file-type key, which holds the type's display text, its icon and
// the command that opens such files. It can point the association at the running program
// itself without being told where that is.

#include <QIcon>
#include <QObject>
#include <QString>
#include <optional>

namespace brenmoor::registry {
class RegistryStore;
}

namespace brenmoor::components {

class TShellExt : public QObject {
    Q_OBJECT
    // Declared in the order in which stored values are applied.
    Q_PROPERTY(QIcon Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(int IconIndex READ IconIndex WRITE SetIconIndex)
    Q_PROPERTY(QString ExtDescription READ ExtDescription WRITE SetExtDescription)
    Q_PROPERTY(QString FileDescription READ FileDescription WRITE SetFileDescription)
    Q_PROPERTY(QString Extension READ Extension WRITE SetExtension)
    Q_PROPERTY(QString OpenWith READ OpenWith WRITE SetOpenWith)
    Q_PROPERTY(bool OpenWithMe READ OpenWithMe WRITE SetOpenWithMe)
    Q_PROPERTY(QString ParamString READ ParamString WRITE SetParamString)

public:
    // store: where RegisterExtension writes; the owner hands in its own, which outlives
    // the component.
    explicit TShellExt(registry::RegistryStore& store, QObject* owner = nullptr);
    ~TShellExt() override;

    const QIcon& Icon() const { return m_icon; }
    // The component keeps its own icon: another icon's picture is copied, nullptr empties it,
    // and its own icon changes nothing.
    void SetIcon(const QIcon* icon);
    void SetIcon(const QIcon& icon) { SetIcon(&icon); }

    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int index) { m_iconIndex = index; }
    QString ExtDescription() const { return m_extDescription; }
    void SetExtDescription(const QString& text) { m_extDescription = text; }
    QString FileDescription() const { return m_fileDescription; }
    void SetFileDescription(const QString& text) { m_fileDescription = text; }
    QString Extension() const { return m_extension; }
    void SetExtension(const QString& text) { m_extension = text; }
    QString OpenWith() const { return m_openWith; }
    // Ignored while OpenWithMe is true.
    void SetOpenWith(const QString& path) {
        if (!m_openWithMe) {
            m_openWith = path;
        }
    }
    bool OpenWithMe() const { return m_openWithMe; }
    // true puts the running program's full path into OpenWith ("[Self]" while designing),
    // on every assignment of true.
    void SetOpenWithMe(bool value);
    QString ParamString() const { return m_paramString; }
    void SetParamString(const QString& text) { m_paramString = text; }

    // Whether the component sits in a form designer; there is none on this platform, so it
    // stays false unless a tool sets it.
    void setDesigning(bool designing) { m_designing = designing; }

    // Writes the four default values of the association under HKEY_CLASSES_ROOT; true when
    // all four were written. Shows nothing and raises nothing.
    bool RegisterExtension();
    // Why the last RegisterExtension gave false: the store's reason (the file and the line,
    // or the system's message). None after one that gave true.
    const std::optional<QString>& lastFailure() const { return m_lastFailure; }

    static inline const QString SelfPlaceholder = QStringLiteral("[Self]");

private:
    QIcon m_icon;
    QString m_extension;
    QString m_extDescription;
    QString m_fileDescription;
    QString m_openWith = SelfPlaceholder;
    bool m_openWithMe = true;
    QString m_paramString;
    int m_iconIndex = 0;
    bool m_designing = false;
    registry::RegistryStore* m_store;
    std::optional<QString> m_lastFailure;
};

} // namespace brenmoor::components
