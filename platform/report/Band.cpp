/*
 * Stores a band's elements: adopt takes ownership and sets the back pointer, and find returns the
 * first name match or null.
 */
#include "platform/report/Band.h"

namespace est03::report {

Element *Band::find(const QString &name) const
{
    for (const auto &e : m_elements) {
        if (e->name() == name)
            return e.get();
    }
    return nullptr;
}

void Band::adopt(std::unique_ptr<Element> element)
{
    element->m_band = this;
    m_elements.push_back(std::move(element));
}

} // namespace est03::report
