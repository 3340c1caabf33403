#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace est03::db {

class Query;

// One event of a query (before open, after open, after close) with any number of
// listeners, called in the order they connected. A listener that throws stops the
// event there: the query's own operation fails with it, as with a single handler.
class QueryEvent
{
public:
    using Handler = std::function<void(Query &)>;

private:
    struct Listener
    {
        int id;
        Handler handler;
    };
    using Listeners = std::vector<Listener>;

public:

    // Disconnects its listener when destroyed; outliving the query is harmless.
    class Connection
    {
    public:
        Connection() = default;
        Connection(Connection &&other) noexcept = default;
        Connection &operator=(Connection &&other) noexcept
        {
            if (this != &other) {
                disconnect();
                m_listeners = std::move(other.m_listeners);
                m_id = other.m_id;
            }
            return *this;
        }
        Connection(const Connection &) = delete;
        Connection &operator=(const Connection &) = delete;
        ~Connection() { disconnect(); }

        void disconnect()
        {
            if (auto list = m_listeners.lock()) {
                std::erase_if(*list, [this](const Listener &l) { return l.id == m_id; });
            }
            m_listeners.reset();
        }
        bool connected() const { return !m_listeners.expired(); }

    private:
        friend class QueryEvent;
        std::weak_ptr<Listeners> m_listeners;
        int m_id = 0;
    };

    QueryEvent() = default;
    QueryEvent(const QueryEvent &) = delete;
    QueryEvent &operator=(const QueryEvent &) = delete;

    // The listener stays for the life of the query.
    void connect(Handler handler) { add(std::move(handler)); }
    // The listener stays while the returned connection lives.
    [[nodiscard]] Connection connectScoped(Handler handler)
    {
        Connection c;
        c.m_id = add(std::move(handler));
        c.m_listeners = m_listeners;
        return c;
    }

    bool empty() const { return m_listeners->empty(); }

    // Calls the listeners connected when the event began, but none that an earlier one
    // disconnected meanwhile (its owner may be gone).
    void operator()(Query &query) const
    {
        if (m_listeners->empty())
            return;
        const std::shared_ptr<Listeners> live = m_listeners;   // the query may die in a listener
        const Listeners now = *live;
        for (const Listener &l : now) {
            const bool still = std::any_of(live->begin(), live->end(), [&](const Listener &x) { return x.id == l.id; });
            if (still)
                l.handler(query);
        }
    }

private:
    int add(Handler handler)
    {
        const int id = ++m_lastId;
        m_listeners->push_back({id, std::move(handler)});
        return id;
    }

    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
    int m_lastId = 0;
};

} // namespace est03::db
