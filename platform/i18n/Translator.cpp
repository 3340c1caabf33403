/*
 * Keeps a list of targets with their texts per language and reapplies them when the dispatcher
 * reports a change. addCaption(), addHint() and addText() each supply an apply function, and add()
 * stores it. translate() then walks the list, with textFor() choosing the wording. The language
 * starts as the dispatcher's and follows its signal.
 */
#include "Translator.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace est03::i18n {

void setCaption(QObject *target, const QString &text)
{
    // Windows come first, so a label or button shown as a top-level window gets a title. A menu is
    // itself a window, yet falls through to setTitle.
    if (auto *w = qobject_cast<QWidget *>(target); w && w->isWindow() && !qobject_cast<QMenu *>(w))
        w->setWindowTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(target))
        b->setText(text);
    else if (auto *l = qobject_cast<QLabel *>(target))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(target))
        g->setTitle(text);
    else if (auto *m = qobject_cast<QMenu *>(target))
        m->setTitle(text);
    else if (auto *a = qobject_cast<QAction *>(target))
        a->setText(text);
    else
        target->setProperty("text", text);
}

void setHint(QObject *target, const QString &text)
{
    if (auto *w = qobject_cast<QWidget *>(target))
        w->setToolTip(text);
    else if (auto *a = qobject_cast<QAction *>(target))
        a->setToolTip(text);
    else
        target->setProperty("toolTip", text);
}

Translator::Translator(QObject *parent, LanguageDispatcher &dispatcher)
    : QObject(parent)
    , m_dispatcher(dispatcher)
    , m_language(dispatcher.activeLanguage())
{
    connect(&dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &Translator::translate);
}

QString Translator::textFor(const Texts &texts, int language)
{
    if (language < 1 || language > LanguageCount)
        language = Portuguese;
    const QString &text = texts[language - 1];
    // Language 3 reads texts[2]; when that is empty, the Portuguese text at index 0 stands in.
    return text.isEmpty() ? texts[0] : text;
}

void Translator::addCaption(QObject *target, const Texts &texts)
{
    Entry e;
    e.target = target;
    e.hasTarget = true;
    e.apply = [target](const QString &t) { setCaption(target, t); };
    e.texts = texts;
    add(std::move(e));
}

void Translator::addHint(QObject *target, const Texts &texts)
{
    Entry e;
    e.target = target;
    e.hasTarget = true;
    e.apply = [target](const QString &t) { setHint(target, t); };
    e.texts = texts;
    add(std::move(e));
}

void Translator::addText(std::function<void(const QString &)> apply, const Texts &texts)
{
    Entry e;
    e.apply = std::move(apply);
    e.texts = texts;
    add(std::move(e));
}

// Nothing is applied while Portuguese is active: the target keeps the text it already has.
void Translator::add(Entry entry)
{
    // A window created while another language is active starts out translated.
    if (m_language != Portuguese)
        entry.apply(textFor(entry.texts, m_language));
    m_entries.push_back(std::move(entry));
}

void Translator::translate(int language)
{
    m_language = language;
    for (const Entry &e : m_entries) {
        // An entry whose target is now null is skipped, as its apply function holds the raw
        // pointer; addText() entries have no target and always run.
        if (e.hasTarget && !e.target)
            continue;
        e.apply(textFor(e.texts, language));
    }
}

} // namespace est03::i18n
