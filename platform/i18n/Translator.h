#pragma once

#include "LanguageDispatcher.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace est03::i18n {

// The texts of one element in the three languages; language 1 is the design text.
using Texts = std::array<QString, LanguageCount>;

// A window's translator: it knows the captions and hints of the window's elements in
// every language and rewrites them whenever the dispatcher's language changes.
// Make it a child of the window; it stops following the dispatcher when destroyed.
class Translator : public QObject
{
    Q_OBJECT
public:
    explicit Translator(QObject *parent, LanguageDispatcher &dispatcher = mainDispatcher());

    // Caption: a window's title, a button's, label's or action's text, a group box's
    // or menu's title, otherwise the "text" property.
    void addCaption(QObject *target, const Texts &texts);
    // Hint: the tool tip of a widget or an action.
    void addHint(QObject *target, const Texts &texts);
    // Anything else that has a text per language (message box captions, for one).
    void addText(std::function<void(const QString &)> apply, const Texts &texts);

    int language() const { return m_language; }
    // The text of an entry for a language; an empty translation falls back to the design text.
    static QString textFor(const Texts &texts, int language);

    void translate(int language);

private:
    struct Entry
    {
        QPointer<QObject> target;   // guards entries whose element was deleted first
        bool hasTarget = false;
        std::function<void(const QString &)> apply;
        Texts texts;
    };
    void add(Entry entry);

    LanguageDispatcher &m_dispatcher;
    int m_language;
    std::vector<Entry> m_entries;
};

void setCaption(QObject *target, const QString &text);
void setHint(QObject *target, const QString &text);

} // namespace est03::i18n
