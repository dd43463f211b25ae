// The controls' connections to the form's operations and the event filter the subsystems
// hand events through.
#include "error.h"
#include "state/event_filter.h"
#include "state/wiring.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSlider>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {
// One operation of each kind the tests wire up: with the signal's argument, without it, failing,
// and with a result.
struct Operations : QObject {
    QStringList calls;
    void changed(int value) { calls.append(QStringLiteral("changed %1").arg(value)); }
    void moved() { calls.append(QStringLiteral("moved")); }
    void fail() { throw PlayerError(QStringLiteral("kaputt")); }
    bool accept(int key)
    {
        if (key < 0)
            throw PlayerError(QStringLiteral("negativ"));
        return true;
    }
};

// Collects the error texts instead of showing them. The presenter holds this, so the destructor
// has to take it out again before the object is gone.
struct ShownErrors {
    QStringList texts;
    ShownErrors() { setErrorPresenter([this](const QString& text) { texts.append(text); }); }
    ~ShownErrors() { setErrorPresenter(nullptr); }
};

constexpr auto kFirst = QEvent::Type(QEvent::User + 1);
constexpr auto kSecond = QEvent::Type(QEvent::User + 2);

// Records the events of the two test types that reach it.
struct Watched : QObject {
    QList<int> handled;
    bool event(QEvent* e) override
    {
        if (e->type() != kFirst && e->type() != kSecond)
            return QObject::event(e);
        handled.append(e->type());
        return true;
    }
};

// sendEvent delivers before it returns, so the event may live on the stack.
void send(QObject* to, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(to, &event);
}
}  // namespace

TEST(Wiring, OperationsTakeTheSignalsArgumentsTheyHaveAndAnErrorIsShownNotThrown)
{
    ShownErrors shown;
    QSlider slider;
    slider.setRange(0, 10);
    Operations ops;
    // Receivers run in the order they were connected. moved comes after fail to show that an error
    // in one does not keep the later ones from running.
    wire(&slider, &QSlider::valueChanged, &ops, &Operations::changed);
    wire(&slider, &QSlider::valueChanged, &ops, &Operations::fail);
    wire(&slider, &QSlider::valueChanged, &ops, &Operations::moved);
    // The call is noted before the throw, so the test sees both that the function ran and that its
    // error was caught.
    wire(&slider, &QSlider::valueChanged, &ops, [&ops](int value) {
        ops.calls.append(QStringLiteral("function %1").arg(value));
        throw PlayerError(QStringLiteral("auch kaputt"));
    });

    slider.setValue(7);

    EXPECT_EQ(ops.calls, (QStringList{"changed 7", "moved", "function 7"}));
    EXPECT_EQ(shown.texts, (QStringList{"kaputt", "auch kaputt"}));
}

TEST(Wiring, AFunctionIsNoLongerCalledOnceItsContextIsGone)
{
    QSlider slider;
    slider.setRange(0, 10);
    auto context = std::make_unique<QObject>();
    int calls = 0;
    wire(&slider, &QSlider::valueChanged, context.get(), [&calls] { ++calls; });
    slider.setValue(1);
    context.reset();
    // 2 differs from the value before, so the slider does emit; the count stays 1 because the
    // connection went with its context.
    slider.setValue(2);
    EXPECT_EQ(calls, 1);
}

TEST(Wiring, AnOperationsResultIsItsDefaultWhenItFails)
{
    ShownErrors shown;
    Operations ops;
    // accept(-1) throws inside the guard, which shows the text and returns a bool's default,
    // false.
    const auto accept = underGuard(&ops, &Operations::accept);
    EXPECT_TRUE(accept(1));
    EXPECT_FALSE(accept(-1));
    EXPECT_EQ(shown.texts, QStringList{"negativ"});
}

TEST(EventFilter, AnEventTheFunctionConsumesDoesNotReachTheWatchedObject)
{
    Watched watched;
    QList<int> seen;
    auto* filter = new EventFilter(&watched, [&](QObject* object, QEvent* event) {
        if (object == &watched && (event->type() == kFirst || event->type() == kSecond))
            seen.append(event->type());
        // True consumes the event: kFirst is seen here but not handled, kSecond is both.
        return event->type() == kFirst;
    });
    EXPECT_EQ(filter->parent(), &watched);

    send(&watched, kFirst);
    send(&watched, kSecond);

    EXPECT_EQ(seen, (QList<int>{kFirst, kSecond}));
    EXPECT_EQ(watched.handled, QList<int>{kSecond});
}

TEST(EventFilter, PassingOnLetsTheWatchedObjectHandleTheEventFirstAndOnce)
{
    Watched watched;
    QStringList order;
    auto* filter = new EventFilter(&watched);
    // The function is set afterwards because it needs filter itself.
    filter->setFunction([&](QObject* object, QEvent* event) {
        if (event->type() != kFirst)
            return false;
        order.append(QStringLiteral("filter"));
        filter->passOn(object, event);
        // handled already holds one entry, so the object dealt with the event inside passOn. The
        // function is not called again for it, or order would hold a second "filter".
        order.append(QStringLiteral("after %1").arg(watched.handled.size()));
        return true;
    });

    send(&watched, kFirst);

    EXPECT_EQ(order, (QStringList{"filter", "after 1"}));
    EXPECT_EQ(watched.handled, QList<int>{kFirst});
    // The filter is in place again for the next event.
    send(&watched, kFirst);
    EXPECT_EQ(order.size(), 4);
    EXPECT_EQ(watched.handled.size(), 2);
}

TEST(EventFilter, AnOwnerEndsTheFilterWithItself)
{
    Watched watched;
    int calls = 0;
    auto owner = std::make_unique<QObject>();
    // The function consumes everything, so whatever watched handles came after the filter's end:
    // only the second kFirst.
    auto* filter = new EventFilter(&watched, [&](QObject*, QEvent* event) {
        calls += event->type() == kFirst;
        return true;
    }, owner.get());
    EXPECT_EQ(filter->parent(), owner.get());

    send(&watched, kFirst);
    owner.reset();
    send(&watched, kFirst);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(watched.handled, QList<int>{kFirst});
}
