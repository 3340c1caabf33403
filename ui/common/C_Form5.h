#pragma once

#include "C_Global_Form5.h"

class QAction;
class QMenu;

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

protected:
    virtual void B_SairClick(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    bool FormKeyPress(QKeyEvent *Key) override;

    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormCreate();
};
