#pragma once

#include <span>

// The state a command's update handler sets before a menu opens or after a command ran.
struct CommandState {
    bool enabled = true;
    bool checked = false;
};

// One class's share of command routing: it handles a command, or says it does not.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    // Runs the handler for id; false when this class has none.
    virtual bool OnCommand(int id) = 0;
    // Sets the state for id; false when this class has no handler for it.
    virtual bool OnUpdateCommand(int id, CommandState& state) = 0;
};

// A message-map entry of a class T: the handler and an optional update handler.
template <class T>
struct CommandEntry {
    int id;
    void (T::*handler)();
    void (T::*update)(CommandState&);
};

// Looks id up in a class's entries and runs it on target.
template <class T>
bool DispatchCommand(std::span<const CommandEntry<T>> map, T& target, int id) {
    for (const auto& e : map) {
        if (e.id == id && e.handler) {
            (target.*e.handler)();
            return true;
        }
    }
    return false;
}

template <class T>
bool DispatchUpdate(std::span<const CommandEntry<T>> map, T& target, int id, CommandState& state) {
    for (const auto& e : map) {
        if (e.id == id && e.handler) {
            state.enabled = true;
            if (e.update) (target.*e.update)(state);
            return true;
        }
    }
    return false;
}
