/*
 * Keeps a table from control to the way it should be read, and builds Qt accessible interfaces
 * from it. The three registering functions pass through `enter`, which installs the factory once,
 * stores the entry and drops an interface made earlier. When Qt next asks for the control,
 * `factory` looks it up and picks the class for its kind. Those classes read the widget at each
 * query, so the texts follow its current state.
 */
#include "accessible_controls.h"

#include <QAbstractSlider>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>

namespace {
// `kind` decides which other field counts: `name` for the two label kinds, `describe` for `value`.
// It also fixes the type `factory` casts the object to, so kind and control type must be chosen
// together.
struct Reading {
    enum Kind { textLine, button, value } kind;
    QString name;
    std::function<QString(int)> describe;
};

QHash<const QObject*, Reading>& readings()
{
    static QHash<const QObject*, Reading> table;
    return table;
}

class TextLineAccessible : public QAccessibleWidget {
public:
    TextLineAccessible(QLabel* label, QString nameWhenEmpty)
        : QAccessibleWidget(label, QAccessible::StaticText), nameWhenEmpty_(std::move(nameWhenEmpty))
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // Only the name is replaced; the description still comes from the widget's own property
        // through the base class.
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString shown = static_cast<QLabel*>(widget())->text();
        // Trimming serves the test only: "   " gives `nameWhenEmpty_`, while " abc " is returned
        // with its spaces.
        return shown.trimmed().isEmpty() ? nameWhenEmpty_ : shown;
    }

private:
    QString nameWhenEmpty_;
};

class LabelButtonAccessible : public QAccessibleWidget {
public:
    LabelButtonAccessible(QLabel* label, const QString& name) : QAccessibleWidget(label, QAccessible::Button, name) {}

    // This replaces the base class's list, so press is the one action offered, and `doAction`
    // ignores any other.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action == pressAction())
            clickLabel(static_cast<QLabel*>(widget()));
    }
};

class ValueAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ValueAccessible(QAbstractSlider* slider, std::function<QString(int)> describe)
        : QAccessibleWidget(slider, QAccessible::Slider), describe_(std::move(describe))
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast must be explicit because the result is a `void*`: with two base classes, the
        // value interface lies at another address than the object's first base.
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // The description is answered from `describe_` too, so a description set on the slider
        // widget itself is not read. `describe_` is called unchecked and must hold a function.
        if (t == QAccessible::Description || t == QAccessible::Value)
            return describe_(slider()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return slider()->value(); }
    // `setValue` keeps the number within the slider's range: on a slider from 0 to 100, a request
    // for 150 sets 100.
    void setCurrentValue(const QVariant& value) override { slider()->setValue(value.toInt()); }
    QVariant maximumValue() const override { return slider()->maximum(); }
    QVariant minimumValue() const override { return slider()->minimum(); }
    QVariant minimumStepSize() const override { return slider()->singleStep(); }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    std::function<QString(int)> describe_;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    const auto found = readings().constFind(object);
    // Null lets Qt go on to its other factories, so unregistered controls keep their usual
    // interface.
    if (found == readings().cend())
        return nullptr;
    switch (found->kind) {
    case Reading::textLine:
        return new TextLineAccessible(static_cast<QLabel*>(object), found->name);
    case Reading::button:
        return new LabelButtonAccessible(static_cast<QLabel*>(object), found->name);
    case Reading::value:
        return new ValueAccessible(static_cast<QAbstractSlider*>(object), found->describe);
    }
    return nullptr;
}

// The object is read through `reading` from now on, also when Qt made its interface before.
void enter(QObject* object, Reading reading)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    // Tested before the insert, so registering a control again replaces its entry without a second
    // connection. The handler uses the pointer only as a key, since the object is already being
    // destroyed; removal keeps a later object at the same address from inheriting the entry.
    if (!readings().contains(object))
        QObject::connect(object, &QObject::destroyed, [object] { readings().remove(object); });
    readings().insert(object, std::move(reading));
    // The query returns the cached interface or makes one. Deleting it clears Qt's cache, so the
    // next query goes through `factory` with the entry just stored.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
}  // namespace

void readAsTextLine(QLabel* label, const QString& nameWhenEmpty)
{
    enter(label, {Reading::textLine, nameWhenEmpty, {}});
}

void readAsButton(QLabel* label, const QString& name) { enter(label, {Reading::button, name, {}}); }

void readValueAs(QAbstractSlider* slider, std::function<QString(int)> describe)
{
    enter(slider, {Reading::value, QString(), std::move(describe)});
}

void clickLabel(QLabel* label)
{
    // The floating-point rectangle gives the true middle: a label of 101 by 21 gives 50.5, 10.5.
    const QPointF middle = QRectF(label->rect()).center();
    const QPointF global = label->mapToGlobal(middle);
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &press);
    // The held buttons are now `NoButton`, because after the release none is down. `sendEvent`
    // delivers at once, so the label has handled both events on return and they can live on the
    // stack.
    QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
}
