#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace platform {

// Runs an event handler the way the event loop would: an escaping error is shown in the
// default error box instead of tearing the program down. Returns false when one escaped.
// Event overrides call it directly; signals reach their handlers through connectHandler.
bool runGuarded(const std::function<void()>& handler);

namespace guard_detail {

template <typename Signal> struct SignalTraits;

template <typename Sender, typename... Args> struct SignalTraits<void (Sender::*)(Args...)> {
    using Arguments = std::tuple<Args...>;
};

template <typename Call, typename Tuple, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>) {
    return std::is_invocable_v<Call, std::tuple_element_t<I, Tuple>...>;
}

// How many of the signal's leading arguments the handler takes, as Qt counts them for a slot.
template <typename Call, typename Tuple, std::size_t Count = std::tuple_size_v<Tuple>>
constexpr std::size_t leadingCount() {
    if constexpr (takesLeading<Call, Tuple>(std::make_index_sequence<Count>{}))
        return Count;
    else {
        static_assert(Count > 0, "the handler does not take the signal's arguments");
        return leadingCount<Call, Tuple, Count - 1>();
    }
}

template <typename Receiver, typename Handler, typename... Args> class Guarded {
public:
    Guarded(Receiver* receiver, Handler handler)
        : m_receiver(receiver), m_handler(std::move(handler)) {}

    void operator()(Args... args) {
        runGuarded(
            [&] { call(std::make_index_sequence<Taken>{}, std::forward_as_tuple(args...)); });
    }

private:
    static constexpr bool IsMember = std::is_member_function_pointer_v<Handler>;
    using Call = std::conditional_t<IsMember, Handler, Handler&>;
    using Passed =
        std::conditional_t<IsMember, std::tuple<Receiver*, Args&...>, std::tuple<Args&...>>;
    static constexpr std::size_t Taken = leadingCount<Call, Passed>() - (IsMember ? 1 : 0);

    template <std::size_t... I>
    void call(std::index_sequence<I...>, [[maybe_unused]] std::tuple<Args&...> args) {
        if constexpr (IsMember)
            (m_receiver->*m_handler)(std::get<I>(args)...);
        else
            m_handler(std::get<I>(args)...);
    }

    Receiver* m_receiver;
    Handler m_handler;
};

template <typename Receiver, typename Handler, typename Tuple> struct GuardedFor;

template <typename Receiver, typename Handler, typename... Args>
struct GuardedFor<Receiver, Handler, std::tuple<Args...>> {
    using Type = Guarded<Receiver, Handler, Args...>;
};

} // namespace guard_detail

// Connects a signal to an event handler of `receiver`: a member function of it or a callable.
// The handler takes the signal's leading arguments, as many as it declares. It runs the way
// the event loop runs a handler: an error escaping it ends it and reaches the default error
// box, and the next handler still runs. As with any Qt connection, the handler never runs
// once `receiver` is gone.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
QMetaObject::Connection connectHandler(const Sender* sender, Signal signal, Receiver* receiver,
                                       Handler handler,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    using Arguments = typename guard_detail::SignalTraits<Signal>::Arguments;
    using Slot = typename guard_detail::GuardedFor<Receiver, Handler, Arguments>::Type;
    return QObject::connect(sender, signal, receiver, Slot(receiver, std::move(handler)), type);
}

} // namespace platform
