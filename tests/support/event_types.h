// Counts the events of each type that reach the objects it watches (as an
// event filter), and among them those that only a post brings.
#pragma once

#include <QEvent>
#include <QObject>

#include <map>

namespace test_support {

class EventTypes : public QObject {
public:
    std::map<int, int> count;
    // The events only a post brings: messages, paint requests, queued calls.
    int Posted() const
    {
        int n = 0;
        for (const auto& [type, times] : count)
            n += type >= QEvent::User || type == QEvent::MetaCall ? times : 0;
        return n;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        ++count[int(event->type())];
        return false;
    }
};

} // namespace test_support
