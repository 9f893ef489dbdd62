/*
 * Turns the collected types into one mime-info XML document, in the order they were added. The
 * stream writer escapes text and attribute values, so the fields go in as plain strings.
 */
#include "desktop/MimePackage.h"

#include <QXmlStreamWriter>

namespace brenmoor::desktop {

QByteArray MimePackage::bytes() const {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeComment(QStringLiteral(" Written by Brenmoor from its file-type registration; rewritten on change. "));
    xml.writeStartElement(QStringLiteral("mime-info"));
    // Declared on the root element, so that the elements inside it belong to the namespace too.
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    for (const Type& type : m_types) {
        xml.writeStartElement(QStringLiteral("mime-type"));
        xml.writeAttribute(QStringLiteral("type"), type.mimeType);
        xml.writeTextElement(QStringLiteral("comment"), type.comment);
        if (!type.iconName.isEmpty()) {
            // An empty element takes attributes until the next element is written and needs no
            // writeEndElement(); the one below closes mime-type.
            xml.writeEmptyElement(QStringLiteral("icon"));
            xml.writeAttribute(QStringLiteral("name"), type.iconName);
        }
        xml.writeEmptyElement(QStringLiteral("glob"));
        xml.writeAttribute(QStringLiteral("pattern"), type.glob);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace brenmoor::desktop
