// Text from outside (titles, station names, file names) as it is shown: without the
// characters that change the direction of the text around them, so that a title cannot
// make itself read as something else. What is stored keeps them.
#pragma once

#include <QString>
#include <QStyledItemDelegate>

QString withoutBidiControls(QString text);

// Shows the items of a list or tree through withoutBidiControls; the items keep their text.
class ShownTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};
