#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <type_traits>

namespace est03::plugin {

// One global object of the library: how it is made at load, and how LibExit frees it.
struct GlobalSlot
{
    QString name;
    std::function<void(QObject *owner)> create;   // stores the new object in the reference
    std::function<void()> release;                // clears the reference, then frees the object
    std::function<QObject *()> object;            // what the reference holds now
};

// A slot for the global reference `reference` (a plain or a guarded pointer), filled by
// `factory(owner)`.
template<typename Reference, typename Factory>
GlobalSlot globalSlot(const QString &name, Reference &reference, Factory factory)
{
    GlobalSlot slot;
    slot.name = name;
    slot.create = [&reference, factory](QObject *owner) { reference = factory(owner); };
    slot.release = [&reference] {
        QObject *object = reference;
        reference = nullptr;
        delete object;
    };
    slot.object = [&reference]() -> QObject * { return reference; };
    return slot;
}

// The usual factory: windows are top-level (a widget cannot have the application object
// as parent; the owner frees them), anything else becomes the owner's child.
template<typename T>
T *createGlobal(QObject *owner)
{
    if constexpr (std::is_base_of_v<QWidget, T>) {
        Q_UNUSED(owner);
        return new T();
    } else {
        return new T(owner);
    }
}

template<typename T>
GlobalSlot globalSlot(const QString &name, T *&reference)
{
    return globalSlot(name, reference, createGlobal<T>);
}

template<typename T>
GlobalSlot globalSlot(const QString &name, QPointer<T> &reference)
{
    return globalSlot(name, reference, createGlobal<T>);
}

} // namespace est03::plugin
