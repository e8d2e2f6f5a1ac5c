#pragma once

#include <QObject>

#include <utility>

namespace ovl {

// A view's list of what it follows, written once: every signal named with on() runs
// the same slot, for as long as the receiver lives. Signals that carry values run it
// without them.
//
//     follow(this, request)
//         .on(state, &AppState::spacesChanged, &AppState::setsChanged)
//         .on(state.prefs(), &Preferences::sortChanged);
template <class Receiver, class Slot> class Follow {
public:
    Follow(Receiver* receiver, Slot slot) : m_receiver(receiver), m_slot(std::move(slot)) {}

    template <class Sender, class... Signals> const Follow& on(const Sender& sender, Signals... changes) const
    {
        (QObject::connect(&sender, changes, m_receiver, m_slot), ...);
        return *this;
    }

private:
    Receiver* m_receiver;
    Slot m_slot;
};

template <class Receiver, class Slot> Follow<Receiver, Slot> follow(Receiver* receiver, Slot slot)
{
    return Follow<Receiver, Slot>(receiver, std::move(slot));
}

} // namespace ovl
