// What a screen reader is told of controls whose own accessible interface says too little:
// a label that shows changing text, a label that acts as a button, a slider whose value
// means a time or a share. Qt's own interfaces serve every other control.
#pragma once

#include <QString>
#include <functional>

class QAbstractSlider;
class QLabel;

// The label is read by its text, or by `nameWhenEmpty` while it shows none; a new text is
// announced as a change of its name.
void readAsTextLine(QLabel* label, const QString& nameWhenEmpty);
// The label is read as a button named `name`; its press action clicks it.
void readAsButton(QLabel* label, const QString& name);
// The slider's value is read as the text `describe` makes of it (its description).
void readValueAs(QAbstractSlider* slider, std::function<QString(int)> describe);

// A left-button click on the label's middle, as the mouse gives it.
void clickLabel(QLabel* label);
