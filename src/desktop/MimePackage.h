#pragma once
// A package for the shared MIME database (mime/packages/*.xml) that declares our types.

#include <QByteArray>
#include <QString>
#include <vector>

namespace brenmoor::desktop {

class MimePackage {
public:
    struct Type {
        QString mimeType;
        QString comment;
        QString iconName; // empty for none
        QString glob;
    };

    void add(Type type) { m_types.push_back(std::move(type)); }
    bool isEmpty() const { return m_types.empty(); }
    QByteArray bytes() const;

private:
    std::vector<Type> m_types;
};

} // namespace brenmoor::desktop
