#pragma once

#include <QDialog>
#include <QPointer>

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace est03::ui {
class SpeedButton;
}

// The error window: every error that escapes an event handler of the library arrives at
// Translate, which asks the database for the user's message and shows it. Errors of the
// host's on-line accounting checks ("CTB_ONLINE") list the recorded inconsistencies instead.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The application's exception handler (installed by DBSync). It may raise: a failure on
    // the inconsistency path passes on after the recorded rows are cleared.
    void Translate(QObject *Sender, std::exception_ptr E);
    void Translate(QObject *Sender, const QString &mensagem);

    QString mensagemTecnica() const { return sMensagemTecnica; }
    QString mensagemExibida() const;

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    est03::ui::SpeedButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // The text that "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;

protected:
    void Copiarinformaestcnicas1Click();
    void showEvent(QShowEvent *event) override;

private:
    void mostraMensagem(const QString &mensagem);
    void processaInconsistencias();

    QString sMensagemTecnica;
};

// Created at library load, freed by LibExit.
extern QPointer<TF_Erro> F_Erro;
