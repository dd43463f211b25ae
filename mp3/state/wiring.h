// Connects the controls' signals to the form's operations. Each operation runs under the
// error guard (error.h): an error it throws is shown and the program goes on.
#pragma once

#include "error.h"

#include <QObject>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

// `function` as a function that runs it under the error guard. One that has a result gives
// the result's default value when it throws (for an event: not consumed).
template <class F>
    requires(!std::is_member_function_pointer_v<F>)
auto underGuard(F function)
{
    // The result type names the arguments it takes: connect passes no more signal arguments.
    return [function = std::move(function)]<class... Args>(Args&&... args) -> std::invoke_result_t<const F&, Args...> {
        using Result = std::invoke_result_t<const F&, Args...>;
        if constexpr (std::is_void_v<Result>) {
            guarded([&] { std::invoke(function, std::forward<Args>(args)...); });
        } else {
            Result result{};
            guarded([&] { result = std::invoke(function, std::forward<Args>(args)...); });
            return result;
        }
    };
}

// A form operation as a function that runs it under the error guard.
template <class Form, class Result, class... Parameters>
auto underGuard(Form* form, Result (Form::*operation)(Parameters...))
{
    return underGuard(std::bind_front(operation, form));
}

// Connects a signal to a form operation, which takes as many of the signal's arguments as
// it has parameters.
template <class Sender, class Signal, class Form, class Result, class... Parameters>
void wire(Sender* sender, Signal signal, Form* form, Result (Form::*operation)(Parameters...))
{
    QObject::connect(sender, signal, form, underGuard(form, operation));
}

// The class that declares a signal.
template <class Signal>
struct SignalSender;
template <class C, class R, class... A>
struct SignalSender<R (C::*)(A...)> {
    using type = C;
};

// Connects the same signal of several senders, each to its own form operation.
template <class Signal, class Form>
void wireEach(Signal signal, Form* form,
              std::initializer_list<std::pair<typename SignalSender<Signal>::type*, void (Form::*)()>> connections)
{
    for (const auto& [sender, operation] : connections)
        wire(sender, signal, form, operation);
}

// Connects a signal to a function, run in the thread of `context` while that exists.
template <class Sender, class Signal, class F>
    requires(!std::is_member_function_pointer_v<F>)
void wire(Sender* sender, Signal signal, const QObject* context, F function)
{
    QObject::connect(sender, signal, context, underGuard(std::move(function)));
}
