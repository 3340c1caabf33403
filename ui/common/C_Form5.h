#pragma once

#include "C_Global_Form5.h"

#include <QIcon>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;

namespace est03::ui {
class KeyPreview;
class SpeedButton;
} // namespace est03::ui

// The close button and the keyboard of the library's ordinary windows: Esc closes the
// window through B_Sair, Enter moves to the next field.
//
// Derived windows that handle FormShow or FormKeyPress call the base handler first.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    est03::ui::SpeedButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Adds a speed button at the end of the tool bar and runs its handler guarded.
    est03::ui::SpeedButton *addSpeedButton(const QString &name, const QString &caption, const QString &hint,
                                           const QIcon &picture, std::function<void(QObject *)> onClick = {});

protected:
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    virtual void FormShow();
    // Returns true when the key is swallowed.
    virtual bool FormKeyPress(QKeyEvent *Key);

    void showEvent(QShowEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormCreate();

    est03::ui::KeyPreview *m_keyPreview = nullptr;
};
